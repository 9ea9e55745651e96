// Sections: reflection · creation and opening · rows · choosing · each frame · closing
#include "game/garage/GarageVehiclesPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageShared.h"
#include "game/garage/GarageVehicle.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"

namespace kal {

// ---- reflection ---------------------------------------------------------------------------------

void GarageVehiclesPanel::Describe(TypeBuilder<GarageVehiclesPanel>& t) {
    t.Field("content", &GarageVehiclesPanel::content)
        .Field("item", &GarageVehiclesPanel::item)
        .Field("vehiclesImages", &GarageVehiclesPanel::vehiclesImages)
        .Method("Refresh", &GarageVehiclesPanel::Refresh)
        .Method("SelectedRefresh", &GarageVehiclesPanel::SelectedRefresh)
        .Method("SelectNextVehicle", &GarageVehiclesPanel::SelectNextVehicle)
        .Method("SelectPreviousVehicle", &GarageVehiclesPanel::SelectPreviousVehicle)
        .Method("Exit", &GarageVehiclesPanel::Exit);
}

// ---- creation and opening --------------------------------------------------------------------

void GarageVehiclesPanel::Awake() {
    // OnEnable depends on what is gathered here: SetPlayerControl needs the player, and the
    // highlight needs the stand. If several stands are named "Vehicle", the last one found is
    // kept.
    const Color c1 = Constants::C1(), c2 = Constants::C2();
    garage::Colour(*transform, "Panel", c1);
    for (const char* path : {"Panel/Panel", "Panel/Panel/Scroll", "Panel/Exit"}) garage::Colour(*transform, path, c2);
    // The stand is the object "Vehicle" with a GarageVehicle (other objects, an advert's picture
    // among them, may bear that name too).
    for (GarageVehicle* stand : gameObject->world->FindObjectsOfType<GarageVehicle>())
        if (stand->Name() == "Vehicle") garageVehicle = stand;
    if (GameObject* p = GameObject::Find("Player")) player = p->GetComponent<Player>();
    if (GameObject* im = GameObject::Find("InputManager")) inputManager = im->GetComponent<InputManager>();
    ShowHint();
}

// The template's hint is the touch one; keys and controllers name their own controls.
void GarageVehiclesPanel::ShowHint() {
    const InputManager* input = inputManager.Get();
    Text* hint = garage::TextAt(*transform, "Panel/Hint");
    // With touch input, or while the kind of input is still unknown, the template's text stays.
    // The pointer is tested before it is read.
    if (!input || !input->inputType || *input->inputType == InputManager::kTouch || !hint) return;
    const std::string previous = input->ButtonName(13), next = input->ButtonName(14);
    const std::string take = input->ButtonName(8), close = input->ButtonName(1);
    // A single missing name keeps the template's hint whole, rather than showing a sentence with
    // gaps.
    if (previous.empty() || next.empty() || take.empty() || close.empty()) return;
    // With the names Q, E, F and Esc this reads "Q e E escolhem o veículo, F sai com ele, Esc
    // fecha."
    hint->text = previous + " e " + next + " escolhem o veículo, " + take + " sai com ele, " + close + " fecha.";
}

// OnDisable gives back the player's control and the cursor. The touch controls hidden here are not
// part of that; Exit sends the matching "ShowAll".
void GarageVehiclesPanel::OnEnable() {
    SetPlayerControl(false);
    Refresh();
    garage::SendToTouch("HideAll");
}

void GarageVehiclesPanel::OnDisable() {
    SetPlayerControl(true);
    garage::RestoreCursor();
}

// Does nothing without a player, so the list still opens and closes when none was found.
void GarageVehiclesPanel::SetPlayerControl(bool on) {
    if (Player* p = player.Get()) p->control = on;
}

// ---- rows ------------------------------------------------------------------------------------

void GarageVehiclesPanel::Refresh() {
    GameObject* box = content.Get();
    if (!box) return;
    // The rows are rebuilt from scratch. Destroyed ones may still be among the children when
    // SelectedRefresh runs at the end, which is why it skips objects that are not alive.
    for (Transform* row : box->transform.Children()) Destroy(row->gameObject);
    const Data& data = Database::data;
    for (size_t i = 0; i < data.userMotorbikes.size(); ++i) {
        if (!item.get) break;
        GameObject* row = gameObject->world->Instantiate(*item.get, &box->transform);
        if (!row) continue;
        // GarageVehiclesPanelItem::Function parses this name back into the owned index, so it must
        // stay a bare decimal number: the third vehicle's row is "2". A row that fails to
        // instantiate does not shift the numbers after it.
        row->name = std::to_string(i);
        const MotorbikeData& record = data.userMotorbikes[i];
        if (Text* label = garage::TextAt(row->transform, "Text")) label->text = record.name;
        // Pictures go by stock index, not by owned index: the first owned vehicle, if it is stock
        // entry 3, shows vehiclesImages[3]. A vehicle without a stock entry or picture keeps the
        // row as the template has it.
        const int stock = garage::IndexByName(record, data.stockMotorbikes);
        if (stock >= 0 && stock < static_cast<int>(vehiclesImages.size()))
            garage::ShowPicture(row->transform, "Picture", vehiclesImages[static_cast<size_t>(stock)]);
    }
    SelectedRefresh();
}

void GarageVehiclesPanel::SelectedRefresh() {
    GameObject* box = content.Get();
    if (!box) return;
    const std::string shown = DisplayedName();
    for (Transform* row : box->transform.Children()) {
        if (!row->gameObject->IsAlive()) continue;
        const Text* label = garage::TextAt(*row, "Text");
        // Rows are matched by label text, so owned vehicles that share a name are highlighted
        // together.
        const bool selected = label && label->text == shown;
        // An alpha of 0 makes the row's background invisible, which removes an earlier highlight.
        garage::Colour(*row, ".", selected ? Constants::C1() : Color(1, 1, 1, 0));
    }
}

std::string GarageVehiclesPanel::DisplayedName() const {
    const GarageVehicle* stand = garageVehicle.Get();
    const GameObject* shown = stand ? stand->currentMotorbike.Get() : nullptr;
    return shown ? garage::WithoutClone(shown->name) : std::string();
}

// ---- choosing --------------------------------------------------------------------------------

int GarageVehiclesPanel::DisplayedIndex() const {
    const std::string shown = DisplayedName();
    const auto& owned = Database::data.userMotorbikes;
    // Searches from the end, so the last of several equal names wins: with A, B, A owned and A on
    // display the result is 2. Without a match it is 0, at which SelectPreviousVehicle does
    // nothing.
    for (int i = static_cast<int>(owned.size()) - 1; i >= 0; --i)
        if (owned[static_cast<size_t>(i)].name == shown) return i;
    return 0;
}

void GarageVehiclesPanel::SelectVehicle(int vehicleToSelect) {
    // The stand changes first, because SelectedRefresh reads the name to highlight from the
    // vehicle on it.
    if (GarageVehicle* stand = garageVehicle.Get()) stand->SetCurrentMotorbike(vehicleToSelect);
    SelectedRefresh();
}

void GarageVehiclesPanel::SelectPreviousVehicle() {
    const int a = DisplayedIndex();
    // Stops at the first vehicle instead of wrapping round to the last.
    if (a > 0) SelectVehicle(a - 1);
}

void GarageVehiclesPanel::SelectNextVehicle() {
    const int a = DisplayedIndex();
    // The size is cast before 1 is subtracted, so an empty list gives -1 and the test fails;
    // unsigned arithmetic would wrap to a huge number. With three vehicles, index 2 is the end: 2
    // < 2 is false.
    if (a < static_cast<int>(Database::data.userMotorbikes.size()) - 1) SelectVehicle(a + 1);
}

// ---- each frame ------------------------------------------------------------------------------

void GarageVehiclesPanel::Update() {
    const float dt = Time::deltaTime;
    GarageVehicle* stand = garageVehicle.Get();
    Player* p = player.Get();
    // The player turns only while a vehicle is on display; an empty stand leaves the direction
    // alone.
    if (stand && p)
        if (GameObject* shown = stand->currentMotorbike.Get()) garage::TurnTowards(*p, shown->transform.Position(), dt);
    InputManager* input = inputManager.Get();
    if (!input) return;
    // At most one step per frame; if both buttons go down together, the previous vehicle wins.
    if (input->button13Down) SelectPreviousVehicle();
    else if (input->button14Down) SelectNextVehicle();
    // Goes through the stand's Exit rather than this class's own, which would also send the two
    // touch messages.
    if (input->button1Down && stand) stand->Exit();
}

// Repeated every frame, so a cursor that other code captures while the list is open is freed
// again.
void GarageVehiclesPanel::LateUpdate() { garage::FreeCursor(); }

// ---- closing ---------------------------------------------------------------------------------

void GarageVehiclesPanel::Exit() {
    // The stand destroys the panel by looking it up below SystemManager; without a stand the panel
    // destroys itself. The messages that follow use nothing of this object.
    if (GarageVehicle* stand = garageVehicle.Get()) stand->Exit();
    else Destroy(gameObject);
    garage::SendToTouch("ShowAll");
    garage::SendToTouch("ShowButton8");
}

}  // namespace kal
