// Sections: reflection · opening · every frame · closing · figures · control of the player and the ridden vehicle
#include "game/shell/ProfilePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/common/Vehicle.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/shell/Panels.h"
#include "game/shell/SystemManager.h"
#include "game/vehicles/Player.h"

namespace kal {

// ---- reflection ---------------------------------------------------------------------------------

void ProfilePanel::Describe(TypeBuilder<ProfilePanel>& t) {
    // Continue schedules InvokeContinue by its string name, so the name given here and the one
    // there must stay equal.
    t.Field("player", &ProfilePanel::player)
        .Field("moneyText", &ProfilePanel::moneyText)
        .Field("vehiclesText", &ProfilePanel::vehiclesText)
        .Field("patrimonyText", &ProfilePanel::patrimonyText)
        .Field("menuPanel", &ProfilePanel::menuPanel)
        .Field("dontExitImediatly", &ProfilePanel::dontExitImediatly)
        .Field("invokeContinue", &ProfilePanel::invokeContinue)
        .Method("Continue", &ProfilePanel::Continue)
        .Method("InvokeContinue", &ProfilePanel::InvokeContinue)
        .Method("Quit", &ProfilePanel::Quit)
        .Method("Menu", &ProfilePanel::Menu);
}

// ---- opening ------------------------------------------------------------------------------------

void ProfilePanel::Awake() {
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    panels::Colour(*transform, "Panel", c1);
    for (const char* path : {"Panel/Panel", "Panel/Buttons1/Quit", "Panel/Buttons1/Continue", "Panel/Buttons2/Menu"})
        panels::Colour(*transform, path, c2);
    panels::Colour(*transform, "Panel/Panel/Panel/Patrimony/Panel/Image", c1);
    panels::Colour(*transform, "Panel/Panel/Panel/Patrimony/Panel (1)/Image (1)", c1);

    // Stays null when the parent carries no SystemManager; InvokeContinue and Menu both allow for
    // that.
    if (Transform* parent = transform->Parent()) systemManager = parent->gameObject->GetComponent<SystemManager>();
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    if (GameObject* root = GameObject::Find("SystemManager"))
        if (Transform* view = root->transform.Find("DeliveryPanel/DeliveryAdress"))
            deliveryAdressPanel = view->gameObject;
    // A label that is missing gives null, and OnEnable then leaves out just that figure.
    auto label = [this](const char* path) -> Text* {
        Transform* t = transform->Find(path);
        return t ? t->gameObject->GetComponent<Text>() : nullptr;
    };
    moneyText = label("Panel/Panel/Panel/Money/Panel (1)/Text (1)");
    vehiclesText = label("Panel/Panel/Panel/Vehicles/Panel (1)/Text (1)");
    patrimonyText = label("Panel/Panel/Panel/Patrimony/Panel (1)/Text (1)");

    if (!player) FindPlayer();
    // Decided once, on opening. It picks the button set, and Continue refuses to work without it.
    gameVariant_ = player.Get() != nullptr;
    panels::SetActive(*transform, gameVariant_ ? "Panel/Buttons1" : "Panel/Buttons2", true);
}

// Looks first for an object named "Player", then for the rider of the vehicle being ridden. The
// first ends the search even if it has no Player component. If neither is found the panel takes
// its main menu form.
void ProfilePanel::FindPlayer() {
    if (GameObject* onFoot = GameObject::Find("Player")) {
        player = onFoot->GetComponent<Player>();
        return;
    }
    if (Vehicle* v = Vehicle::Ridden())
        if (GameObject* rider = v->Rider())
            if (auto* p = rider->GetComponent<Player>()) player = p;
}

// Needs the references Awake collects. What is taken away here (control, the delivery view, the
// touch controls) is given back by InvokeContinue. The figures are worked out once and do not
// change while the panel stays open.
void ProfilePanel::OnEnable() {
    SetControl(false);
    if (GameObject* view = deliveryAdressPanel.Get()) view->SetActive(false);
    const Figures f = Compute(Database::data);
    if (Text* t = moneyText.Get()) t->text = std::to_string(f.money);
    if (Text* t = vehiclesText.Get()) t->text = std::to_string(f.vehicles);
    if (Text* t = patrimonyText.Get()) t->text = "$" + std::to_string(f.patrimony);
    // Time stops in both variants, so each way out, Continue, Quit and Menu, has to set the scale
    // back to 1.
    Time::timeScale = 0;
    panels::SendToTouch("HideAll");
}

// ---- every frame --------------------------------------------------------------------------------
// In real time: the game's clock stands still meanwhile.

void ProfilePanel::Update() {
    // Until this reaches 1, releasing button 2 on the keyboard does not close the panel. At 0.02 s
    // a frame that takes about 50 frames. Buttons 1 and 8 do not wait for it.
    if (dontExitImediatly < 1) dontExitImediatly += Time::unscaledDeltaTime;
    InputManager* input = inputManager.Get();
    if (!input) return;
    if (input->button2Up && input->inputType == InputManager::kKeyboard && dontExitImediatly >= 1) Continue();
    if (input->button1Down) Quit();
    if (input->button8Down) Continue();
}

void ProfilePanel::LateUpdate() { panels::FreeCursor(); }

// ---- closing ------------------------------------------------------------------------------------

void ProfilePanel::Continue() {
    if (!gameVariant_) return;
    // Time starts again before the call is scheduled, since a delay counted in game time would not
    // run out at scale 0.
    Time::timeScale = 1;
    // Update can call Continue twice in one frame, for button 2 and for button 8. The flag lets
    // only the first call schedule the closing.
    if (invokeContinue) return;
    Invoke("InvokeContinue", 0.01f);
    invokeContinue = true;
}

void ProfilePanel::InvokeContinue() {
    // Drops a pending EnableProfilePanel call, which could otherwise still run after the panel has
    // closed.
    if (SystemManager* manager = systemManager.Get()) manager->CancelInvoke("EnableProfilePanel");
    SetControl(true);
    if (GameObject* view = deliveryAdressPanel.Get()) view->SetActive(true);
    invokeContinue = false;
    dontExitImediatly = 0;
    // Switched off before RestoreCursor, so that LateUpdate does not run again and free the
    // pointer that was just locked.
    gameObject->SetActive(false);
    panels::SendToTouch("ShowAll");
    panels::RestoreCursor();
    Destroy(gameObject);
}

void ProfilePanel::Quit() {
    // The time scale is static and outlives this panel, so without the reset the next scene would
    // start with its clock stopped.
    Time::timeScale = 1;
    SceneManager::LoadScene("System");
}

void ProfilePanel::Menu() {
    Time::timeScale = 1;
    // Without a manager the menu goes below the topmost object of this hierarchy.
    Transform* parent = systemManager ? systemManager->transform : transform->Root();
    panels::CreateUnlessExists("MenuPanel", panels::Resolve(menuPanel, "MenuPanel"), parent);
    Destroy(gameObject);
}

// ---- figures ------------------------------------------------------------------------------------

int ProfilePanel::GetIndex(const MotorbikeData& record, const std::vector<MotorbikeData>& list) {
    // Searches from the end, so the last of several equal names wins: for A, B, A the record A
    // gives 2. The index is signed so that the loop can end at -1, which is also where it starts
    // for an empty list.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (list[static_cast<size_t>(i)].name == record.name) return i;
    return -1;
}

// Prices come from the stock list, not from the owned record, and each owned record counts, even
// with a repeated name. With money 500, an owned A listed at 2000 and an owned B not listed,
// vehicles is 2000 and patrimony 2500.
ProfilePanel::Figures ProfilePanel::Compute(const Data& data) {
    Figures f;
    f.money = data.money;
    for (const MotorbikeData& owned : data.userMotorbikes) {
        // A vehicle that the stock does not list adds nothing rather than reading past the list.
        const int i = GetIndex(owned, data.stockMotorbikes);
        if (i >= 0) f.vehicles += data.stockMotorbikes[static_cast<size_t>(i)].price;
    }
    f.patrimony = f.money + f.vehicles;
    return f;
}

// ---- control of the player and the ridden vehicle -----------------------------------------------

void ProfilePanel::SetControl(bool control) {
    Player* p = player.Get();
    if (!p) return;
    // A player without a parent is on foot and is switched directly. Otherwise the parent is taken
    // for the vehicle: its control and engine sounds change together, while the player's own flag
    // is left alone. A parent that is no vehicle changes nothing.
    Transform* parent = p->transform->Parent();
    if (!parent) {
        p->control = control;
        return;
    }
    if (Vehicle* vehicle = Vehicle::Of(parent->gameObject)) {
        vehicle->SetControl(control);
        vehicle->SetEngineSounds(control);
    }
}

}  // namespace kal
