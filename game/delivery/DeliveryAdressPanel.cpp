// Sections: description and lookups · the four cases · guidance
#include "game/delivery/DeliveryAdressPanel.h"

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryMarker.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/delivery/DeliveryText.h"
#include "game/input/InputManager.h"

namespace kal {

namespace {

// Gives null both when the path leads nowhere and when the object there has no T, so a card built
// without some child loses only that part. Callers must test the result.
template <class T>
T* At(Transform& root, const char* path) {
    Transform* t = root.Find(path);
    return t ? t->gameObject->GetComponent<T>() : nullptr;
}

GameObject* ObjectAt(Transform& root, const char* path) {
    Transform* t = root.Find(path);
    return t ? t->gameObject : nullptr;
}

// The cases below run once per frame, so the text is assigned only when it differs. A missing
// label is ignored.
void SetText(Text* label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

// The object is looked up by name on every call; without a "Touch" object in the scene the message
// is simply dropped.
void SendToTouch(const char* message) {
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage(message);
}

}  // namespace

// ---- description and lookups -----------------------------------------------------------------

void DeliveryAdressPanel::Describe(TypeBuilder<DeliveryAdressPanel>& t) {
    t.Field("withoutDeliveryToggle", &DeliveryAdressPanel::withoutDeliveryToggle)
        .Field("marker", &DeliveryAdressPanel::marker);
}

// The panel must be the direct parent of the card. A child that is not found leaves its reference
// null, and the methods below test each of these before use.
void DeliveryAdressPanel::Awake() {
    if (Transform* parent = transform->Parent()) deliveryPanel = parent->gameObject->GetComponent<DeliveryPanel>();
    adressText = At<Text>(*transform, "Panel/Panel (1)/Text");
    currentDeliveryText = At<Text>(*transform, "Panel/Panel/Panel/Panel/Text");
    deliveryTimeText = At<Text>(*transform, "Panel/Panel/Panel/Panel (1)/Text (1)");
    slider = At<Slider>(*transform, "Panel/Panel/Slider");
    guide = ObjectAt(*transform, "Panel/Guide");
    arrowText = At<Text>(*transform, "Panel/Guide/Dial/Arrow");
    needle = At<RectTransform>(*transform, "Panel/Guide/Dial/Needle");
    distanceText = At<Text>(*transform, "Panel/Guide/Distance");
    prompt = ObjectAt(*transform, "Prompt");
    promptText = At<Text>(*transform, "Prompt/Text");
}

// Arms NoJobs again, so a card that was hidden and is shown again cuts the control and hides the
// touch buttons anew.
void DeliveryAdressPanel::OnEnable() { withoutDeliveryToggle = false; }

// The marker stands in the world and not below the card, so it would stay over the address after
// the card is gone. The next call of Marker that shows it makes a new one.
void DeliveryAdressPanel::OnDisable() {
    if (GameObject* m = markerObject.Get()) Destroy(m);
    markerObject.Reset();
}

// ---- the four cases ----------------------------------------------------------------------------

void DeliveryAdressPanel::Update() {
    DeliveryPanel* panel = deliveryPanel.Get();
    // The pause panel and the touch controls show the card again by its path when they close,
    // also while the statement or the countdown is the panel's view: one view at a time.
    if (panel && !panel->ShowsAdress()) {
        gameObject->SetActive(false);
        // Going on from here could put the marker back up for a card that is no longer shown.
        return;
    }
    const Delivery* d = panel ? panel->delivery.Get() : nullptr;
    if (!d) return;
    // The empty tour is tested first because the other cases describe a job. Waiting comes before
    // concluding, and driving is what remains when neither flag is set.
    if (d->deliveries.empty()) {
        NoJobs();
    } else if (d->waitFinishDelivery) {
        const float need = d->completeWaitFinishDeliveryTime;
        // The bar is the share of the standing time reached: 0.5 of 2 seconds gives 0.25. A needed
        // time of zero or less shows a full bar instead of dividing by it.
        Status("Concluindo entrega...", need > 0 ? d->waitFinishDeliveryTime / need : 1.0f);
        const float v = d->GetCurrentVehicleVelocity();
        // The velocity is signed, so rolling backwards counts as moving too: -0.5 and 0.5 both ask
        // the rider to stop, 0.4 does not.
        Prompt(v <= -Delivery::kStandingSpeed || v >= Delivery::kStandingSpeed ? "Pare para entregar" : "");
    } else if (d->concludingDelivery) {
        Status("Entrega concluida!", 1);
        Prompt("");
    } else {
        Driving();
    }
}

void DeliveryAdressPanel::SetAdress(const std::string& text, TextAnchor alignment) {
    Text* label = adressText.Get();
    if (!label) return;
    SetText(label, text);
    if (label->alignment != alignment) label->alignment = alignment;
}

// The toggle is set at the end and later calls return at once. Control given back by other code is
// therefore not cut again until the card is next enabled.
void DeliveryAdressPanel::NoJobs() {
    if (withoutDeliveryToggle) return;
    SetAdress("Sem entregas!", TextAnchor::MiddleCenter);
    SetText(currentDeliveryText.Get(), "");
    SetText(deliveryTimeText.Get(), "");
    if (Slider* bar = slider.Get()) bar->value = 1;
    Guide(false);
    Marker(false, {});
    if (DeliveryPanel* panel = deliveryPanel.Get())
        if (Delivery* d = panel->delivery.Get()) {
            d->SetCurrentVehicleControl(false);
            const std::string key = delivery::ButtonName(8, d->inputManager.Get());
            // Without a name for the key the prompt is hidden, as the text would otherwise begin
            // with a bare colon.
            Prompt(key.empty() ? "" : key + ": devolver o veículo");
        }
    SendToTouch("HideButton1");
    SendToTouch("HideButton2");
    SendToTouch("HideButton9");
    withoutDeliveryToggle = true;
}

// Clears what Driving may have left behind: counter, time, guide and marker. The prompt is not
// touched, so the caller has to set it after this.
void DeliveryAdressPanel::Status(const char* text, float bar) {
    SetAdress(text, TextAnchor::MiddleCenter);
    SetText(currentDeliveryText.Get(), "");
    SetText(deliveryTimeText.Get(), "");
    if (Slider* s = slider.Get()) s->value = bar;
    Guide(false);
    Marker(false, {});
}

// Update has already checked the panel and its delivery, so both are used here untested. Call it
// only from there.
void DeliveryAdressPanel::Driving() {
    const Delivery* d = deliveryPanel->delivery.Get();
    const DeliveryClass* job = d->CurrentJob();
    SetAdress(job && job->adress ? delivery::AdressLine(job->adress->name) : "", TextAnchor::UpperLeft);
    // The index is printed as it stands, without adding one: at `currentDelivery` 2 in a tour of
    // five it reads "(2/5)".
    SetText(currentDeliveryText.Get(),
            "(" + std::to_string(d->currentDelivery) + "/" + std::to_string(d->deliveries.size()) + ")");
    SetText(deliveryTimeText.Get(), delivery::TimeText(d->deliveryTime));
    if (Slider* s = slider.Get()) s->value = 1;

    Vec3 point;
    float distance = 0;
    // Without a point to aim at, the guidance of an earlier frame must go, or it would keep
    // pointing at an old address.
    if (!d->NearestPoint(point, distance)) {
        Guide(false);
        Marker(false, {});
        Prompt("");
        return;
    }
    const Transform& vehicle = *d->transform;
    const Vec3 local = vehicle.InverseTransformDirection(point - vehicle.Position());
    // With x first and z second, 0 degrees is straight ahead and positive angles turn towards the
    // vehicle's local x. A local direction of (3, 0, 3) gives 45.
    const float degrees = std::atan2(local.x, local.z) * math::kRad2Deg;
    // The distance shown leaves out height, so an offset of (3, 10, 4) reads as 5 units. The
    // prompt below goes by `distance` from NearestPoint instead.
    const Vec3 flat(point.x - vehicle.Position().x, 0, point.z - vehicle.Position().z);
    Guide(true);
    SetText(arrowText.Get(), delivery::DirectionArrow(degrees));
    // Sine goes to x and cosine to y because the angle is counted from the top of the dial: 0
    // degrees puts the needle at (0, 15), 90 degrees at (15, 0).
    if (RectTransform* n = needle.Get())
        n->anchoredPosition =
            Vec2(std::sin(degrees * math::kDeg2Rad), std::cos(degrees * math::kDeg2Rad)) * kDialRadius;
    SetText(distanceText.Get(), delivery::DistanceText(glm::length(flat)));
    Marker(true, point);
    Prompt(distance <= Delivery::kHandOverReach ? delivery::HandOverPrompt(d->inputManager.Get()) : "");
}

// ---- guidance ----------------------------------------------------------------------------------

void DeliveryAdressPanel::Guide(bool shown) {
    // Compared first, so that the per-frame calls switch the object only when its state changes.
    if (GameObject* g = guide.Get(); g && g->ActiveSelf() != shown) g->SetActive(shown);
}

// An empty text hides the prompt but leaves the old words in the label. When the same words come
// back, the label and the width still fit and are not worked out again.
void DeliveryAdressPanel::Prompt(const std::string& text) {
    GameObject* p = prompt.Get();
    if (!p) return;
    if (!text.empty() && promptText && promptText->text != text) {
        promptText->text = text;
        // The pill fits its text.
        if (auto* r = p->GetComponent<RectTransform>()) {
            // Measured after the new text is set, with 24 units added for the margin: a text 100
            // wide gives 124. A width of 0 keeps the old size.
            const float width = promptText->PreferredWidth();
            if (width > 0) r->sizeDelta.x = width + 24;
        }
    }
    if (p->ActiveSelf() != !text.empty()) p->SetActive(!text.empty());
}

// The marker is made on the first showing. Hiding it here only deactivates it, so that it can be
// used again; OnDisable is what destroys it.
void DeliveryAdressPanel::Marker(bool shown, const Vec3& at) {
    GameObject* m = markerObject.Get();
    if (!shown) {
        if (m && m->ActiveSelf()) m->SetActive(false);
        return;
    }
    if (!m) {
        World* world = gameObject->world;
        // The template held by the field goes first, then a lookup by its name, or by
        // "DeliveryMarker" when the name is empty. If none is found the card works without a
        // marker and the lookup is repeated on the next call.
        const Template* t = marker.get;
        if (!t && world->GetAssets())
            t = world->GetAssets()->FindTemplate(marker.name.empty() ? "DeliveryMarker" : marker.name);
        if (!t) return;
        m = world->Instantiate(*t, at, math::Identity());
        if (!m) return;
        m->name = "DeliveryMarker";
        markerObject = m;
    }
    if (!m->ActiveSelf()) m->SetActive(true);
    // Set on every call, also for an existing marker, since another point of the same address can
    // become the nearest while the vehicle moves.
    if (auto* mark = m->GetComponent<DeliveryMarker>()) mark->target = at;
}

}  // namespace kal
