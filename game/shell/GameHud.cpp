/*
 * Shows at most one hint per frame: nothing, the speed, or a prompt. LateUpdate makes that choice
 * and hands the text to ShowPrompt and ShowSpeed, where an empty text hides the object. PromptFor
 * works from the lists that FindStands refills on a timer, so a new stand can take up to half a
 * second to be noticed, while the trigger flags on known stands are read live. Start must have
 * looked up the child objects before anything can be shown.
 */
#include "game/shell/GameHud.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/common/Vehicle.h"
#include "game/delivery/DeliveryPanel.h"
#include "game/garage/GarageShared.h"
#include "game/garage/GarageVehicle.h"
#include "game/garage/ShopVehicle.h"
#include "game/input/InputManager.h"
#include "game/save/Database.h"
#include "game/vehicles/Door.h"
#include "game/vehicles/DoorTrigger.h"
#include "game/vehicles/Player.h"
#include "game/world/Tv.h"

namespace kal {

namespace {
// Panels below "SystemManager" that take the screen and bring their own hints.
const char* const kScreenPanels[] = {"ProfilePanel", "GarageVehiclesPanel", "ShopVehiclePanel", "WellcomePanel",
                                     "MenuPanel",    "LoadPanel",           "HouseAdvert"};
// Room left and right of the text inside a pill.
constexpr float kPillPadding = 24;

// Null when the path or the Text on it is missing, so a template without that label still works.
Text* TextAt(Transform& root, const char* path) {
    Transform* t = root.Find(path);
    return t ? t->gameObject->GetComponent<Text>() : nullptr;
}

// Called with the same value frame after frame, so the state is compared first and SetActive runs
// only on a change.
void SetShown(GameObject* go, bool shown) {
    if (go && go->ActiveSelf() != shown) go->SetActive(shown);
}

// The pill around `label` fits its text.
void FitPill(GameObject* pill, Text* label) {
    // A label 120 wide gives a pill 144 wide. A width of zero leaves the pill as it was, since it
    // would otherwise shrink to bare padding.
    if (!pill || !label) return;
    if (auto* r = pill->GetComponent<RectTransform>()) {
        const float width = label->PreferredWidth();
        if (width > 0) r->sizeDelta.x = width + kPillPadding;
    }
}
}  // namespace

void GameHud::Describe(TypeBuilder<GameHud>& t) {
    t.Field("inputManager", &GameHud::inputManager).Method("FindStands", &GameHud::FindStands);
}

void GameHud::Start() {
    // A manager already assigned through the field is kept; the lookup by name is the fallback.
    if (!inputManager)
        if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (Transform* p = transform->Find(kPrompt)) prompt_ = p->gameObject;
    if (Transform* s = transform->Find(kSpeedometer)) speedometer_ = s->gameObject;
    promptText_ = TextAt(*transform, kPromptText);
    speedText_ = TextAt(*transform, kSpeedText);
    // Both objects start hidden, which matches the empty promptShown_ and speedShown_.
    SetShown(prompt_.Get(), false);
    SetShown(speedometer_.Get(), false);
    FindStands();
    // The name must stay the one registered in Describe. The direct call above fills the lists for
    // the first half second.
    InvokeRepeating("FindStands", 0.5f, 0.5f);
}

void GameHud::FindStands() {
    World* world = World::Current();
    // Without a world the old lists stay as they are. Their entries are Refs, which PromptFor
    // checks for null before use.
    if (!world) return;
    garageStands_.clear();
    shopStands_.clear();
    televisions_.clear();
    doors_.clear();
    for (GarageVehicle* g : world->FindObjectsOfType<GarageVehicle>()) garageStands_.emplace_back(g);
    for (ShopVehicle* s : world->FindObjectsOfType<ShopVehicle>()) shopStands_.emplace_back(s);
    for (Tv* tv : world->FindObjectsOfType<Tv>()) televisions_.emplace_back(tv);
    // The trigger's object is stored rather than the trigger, because PromptFor reads the Door
    // component on that same object.
    for (DoorTrigger* d : world->FindObjectsOfType<DoorTrigger>()) doors_.emplace_back(d->gameObject);
}

std::string GameHud::SpeedText(float metresPerSecond) {
    // The sign is dropped so that reversing shows a positive speed: -5 m/s gives 18 km/h.
    const float kmh = std::fabs(metresPerSecond) * 3.6f;
    return std::to_string(static_cast<int>(std::lround(kmh))) + " km/h";
}

bool GameHud::ScreenTaken() const {
    if (Time::timeScale == 0) return true;
    // The panels are looked up as siblings of this object, and one that exists but is inactive
    // does not count.
    if (Transform* parent = transform->Parent())
        for (const char* name : kScreenPanels)
            if (Transform* panel = parent->Find(name); panel && panel->gameObject->ActiveSelf()) return true;
    return false;
}

// The first match wins: a vehicle to mount, then garage stands, shop stands, televisions and
// doors. Changing the order changes which prompt shows where two triggers overlap.
std::string GameHud::PromptFor(const std::string& key) const {
    if (key.empty()) return "";
    const Player* player = garage::FindPlayer();
    if (!player || !player->gameObject->ActiveInHierarchy()) return "";
    // getMotorbike holds an object's name. If no such object is found, the search goes on with the
    // stands.
    if (!player->getMotorbike.empty())
        if (GameObject* vehicle = GameObject::Find(player->getMotorbike)) {
            if (vehicle->tag.find("Car") != std::string::npos) return key + ": pegar o carro";
            return key + ": pegar a moto";
        }
    for (const Ref<GarageVehicle>& ref : garageStands_)
        if (const GarageVehicle* g = ref.Get(); g && g->trigger) return key + ": escolher um veículo";
    // A shop stand whose finish flag is set gives no prompt, even with the player in its trigger.
    for (const Ref<ShopVehicle>& ref : shopStands_)
        if (const ShopVehicle* s = ref.Get(); s && s->trigger && !s->finish) return key + ": ver o veículo";
    for (const Ref<Tv>& ref : televisions_)
        if (const Tv* tv = ref.Get(); tv && tv->trigger) return key + ": ver o anúncio";
    // Until the enter button has opened a door once, a door in reach waits for it.
    if (!Database::data.doorButton)
        for (const Ref<GameObject>& ref : doors_)
            if (GameObject* go = ref.Get())
                // The trigger adds the leaf's motion when the player walks in.
                if (const Door* d = go->GetComponent<Door>(); d && d->open && !d->start) return key + ": abrir a porta";
    return "";
}

void GameHud::LateUpdate() {
    const InputManager* input = inputManager.Get();
    // A missing manager or an unset input type counts as no keys, so the display stays hidden
    // until the input source is known.
    const bool keys = input && input->inputType && *input->inputType != InputManager::kTouch;
    if (!keys || ScreenTaken()) {
        ShowPrompt("");
        ShowSpeed("");
        return;
    }
    if (Vehicle* ridden = Vehicle::Ridden()) {
        // The delivery card's statement and countdown take the screen; its address card keeps
        // its own prompts ("Shift: entregar"), so ours stays away while riding.
        bool card = true;
        if (GameObject* dp = GameObject::Find("DeliveryPanel"))
            if (auto* panel = dp->GetComponent<DeliveryPanel>()) card = panel->ShowsAdress() || !dp->ActiveSelf();
        ShowPrompt("");
        ShowSpeed(card ? SpeedText(ridden->ForwardVelocity()) : "");
        return;
    }
    ShowSpeed("");
    // The input pointer cannot be null here, because keys was true.
    ShowPrompt(PromptFor(input->ButtonName(8)));
}

void GameHud::ShowPrompt(const std::string& text) {
    // The empty text is remembered too, so a prompt that returns after being hidden is written and
    // fitted again. Visibility is set outside this test, on every call.
    if (text != promptShown_) {
        promptShown_ = text;
        if (Text* label = promptText_.Get(); label && !text.empty()) {
            label->text = text;
            FitPill(prompt_.Get(), label);
        }
    }
    SetShown(prompt_.Get(), !text.empty());
}

void GameHud::ShowSpeed(const std::string& text) {
    if (text != speedShown_) {
        speedShown_ = text;
        if (Text* label = speedText_.Get(); label && !text.empty()) label->text = text;
    }
    SetShown(speedometer_.Get(), !text.empty());
}

}  // namespace kal
