/*
 * Turns the jobs of an ended tour into a list of rows and settles the tour while doing so. Awake
 * finds the database, the input and the parent panel, and OnEnable needs that panel to reach the
 * tour. Enabling the statement is itself the payment, so it must happen once per tour. After that
 * Update only scrolls the list and waits for the choice: continuing moves the panel on to its
 * restart view, stopping cancels the tour.
 */
#include "game/delivery/DeliveryFinishPanel.h"

#include "engine/audio/Sound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/delivery/Delivery.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/delivery/DeliveryText.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"

namespace kal {

namespace {

// The colour of an amount that pays nothing, so a failed job stands out in the list.
constexpr Color kNothing{0.62f, 0.12f, 0.08f, 1};

// A path or a Text that is missing is passed over, so a row template may lack parts.
void SetLabel(Transform& root, const char* path, const std::string& text) {
    if (Transform* t = root.Find(path))
        if (auto* label = t->gameObject->GetComponent<Text>()) label->text = text;
}

void Colour(Transform& root, const char* path, const Color& c) {
    if (Transform* t = root.Find(path))
        if (auto* image = t->gameObject->GetComponent<Image>()) image->color = c;
}

}  // namespace

void DeliveryFinishPanel::Describe(TypeBuilder<DeliveryFinishPanel>& t) {
    t.Field("content", &DeliveryFinishPanel::content)
        .Field("item", &DeliveryFinishPanel::item)
        .Field("item2", &DeliveryFinishPanel::item2)
        .Field("scrollbar", &DeliveryFinishPanel::scrollbar)
        .Method("Continue", &DeliveryFinishPanel::Continue)
        .Method("Cancel", &DeliveryFinishPanel::Cancel)
        .Method("ScrollDown", &DeliveryFinishPanel::ScrollDown);
}

void DeliveryFinishPanel::Awake() {
    // Without a "Database" object the pay is still added to the money in memory, but OnEnable has
    // nothing to save it with.
    if (GameObject* db = GameObject::Find("Database")) database = db->GetComponent<Database>();
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (Transform* parent = transform->Parent()) deliveryPanel = parent->gameObject->GetComponent<DeliveryPanel>();
}

// Returns null when there is no template or no list. The caller works out the sum apart from the
// rows, so a row that could not be made does not change the pay. `nothing` recolours only the
// amount, not the address.
GameObject* DeliveryFinishPanel::AddRow(const TemplateRef& row, const std::string& what, const std::string& amount,
                                        bool nothing) {
    RectTransform* list = content.Get();
    if (!row || !list) return nullptr;
    GameObject* go = gameObject->world->Instantiate(*row.get, list->transform);
    if (!go) return nullptr;
    const Color c1 = Constants::C1();
    Colour(go->transform, "Panel/Panel", c1);
    Colour(go->transform, "Panel (1)/Panel (1)", c1);
    SetLabel(go->transform, "Panel/Text", what);
    SetLabel(go->transform, "Panel (1)/Text (1)", amount);
    if (nothing)
        if (Transform* t = go->transform.Find("Panel (1)/Text (1)"))
            if (auto* label = t->gameObject->GetComponent<Text>()) label->color = kNothing;
    return go;
}

// Each showing settles the tour it shows; the panel is made anew for every tour.
void DeliveryFinishPanel::OnEnable() {
    DeliveryPanel* panel = deliveryPanel.Get();
    Delivery* tour = panel ? panel->delivery.Get() : nullptr;
    if (!tour) return;
    // Button 8 and the stick serve the statement from now on, so the vehicle must not answer to
    // the rider.
    tour->SetCurrentVehicleControl(false);

    // Rows already below the list are removed first, or they would stand among the new ones.
    if (RectTransform* list = content.Get())
        for (Transform* row : list->transform->Children()) Destroy(row->gameObject);
    float sum = 0;
    size_t done = 0;
    for (const DeliveryClass& job : tour->deliveries) {
        std::string amount = "Falha";
        // A value of 0 is the only mark of a failed job, so such a job neither counts as done nor
        // adds to the sum.
        if (job.value != 0) {
            ++done;
            sum += job.value;
            amount = delivery::ValueText(job.value);
        }
        AddRow(item, job.adress ? delivery::AdressLine(job.adress->name) : "", amount, job.value == 0);
    }

    // One failure is enough to lose everything: with three jobs of 25 and one failed, `done` is 2
    // of 3 and the total is 0; with all three done it is 75.
    const bool paid = done == tour->deliveries.size();
    // The fraction is cut once, from the whole sum: two jobs of 25.5 pay 51, where cutting each
    // job first would give 50.
    const int32_t total = paid ? delivery::PayOf(sum) : 0;
    AddRow(item2, "Ganhos", "$" + std::to_string(total), !paid);
    SetLabel(*transform, "Panel/Text", paid ? "Tarefa concluída!" : "Tarefa não concluída!");
    sound::PlayUi(paid ? "TourSuccess" : "TourFailure");
    if (paid) {
        // Money and file change in one step: a paid tour is on disk before anything else happens.
        Database::data.money = delivery::AddMoney(Database::data.money, total);
        if (Database* db = database.Get()) db->Save();
    }
    ShowHint();
    // The method is named by a string, so a new name for it has to be changed here and in Describe
    // alike.
    Invoke("ScrollDown", kScrollDownDelay);
    if (GameObject* touch = GameObject::Find("Touch")) touch->SendMessage("HideAll");
}

void DeliveryFinishPanel::ShowHint() {
    Transform* hint = transform->Find("Panel/Hint");
    if (!hint) return;
    const InputManager* in = inputManager.Get();
    // An input type that is not set yet counts as no keys, so the hint stays hidden then as it
    // does with touch.
    const bool keys = in && in->inputType && *in->inputType != InputManager::kTouch;
    hint->gameObject->SetActive(keys);
    if (keys)
        SetLabel(*hint, ".",
                 delivery::ButtonName(8, in) + ": continuar      " + delivery::ButtonName(1, in) + ": parar");
}

void DeliveryFinishPanel::Update() {
    InputManager* in = inputManager.Get();
    if (!in) return;
    // The bar's value is 1 at the top of the list and 0 at its end. Adding the frame time moves it
    // by 1 per second whatever the frame rate; how far the stick is pushed makes no difference.
    if (Scrollbar* bar = scrollbar.Get()) {
        if (in->axis2 > 0 && bar->value < 1) bar->SetValue(bar->value + Time::deltaTime);
        else if (in->axis2 < 0 && bar->value > 0) bar->SetValue(bar->value - Time::deltaTime);
    }
    // When both buttons act in the same frame, continuing wins over stopping.
    if (in->button8Up) Continue();
    else if (in->button1Down) Cancel();
}

void DeliveryFinishPanel::Continue() {
    if (DeliveryPanel* panel = deliveryPanel.Get()) panel->SetDeliveryRestartPanel();
}

// The tour itself does the cancelling; without a panel or a tour the choice has no effect.
void DeliveryFinishPanel::Cancel() {
    if (DeliveryPanel* panel = deliveryPanel.Get())
        if (Delivery* tour = panel->delivery.Get()) tour->CancelDelivery();
}

void DeliveryFinishPanel::ScrollDown() {
    if (Scrollbar* bar = scrollbar.Get()) bar->SetValue(0);
}

}  // namespace kal
