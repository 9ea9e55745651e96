// Sections: lookups and colours · buttons · physics step · highlights · ShowAll / HideAll · info overlay · fading ·
// registration
#include "game/input/TouchControls.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/common/DeliveryPause.h"
#include "game/common/Vehicle.h"
#include "game/input/BlinkButton.h"
#include "game/input/InputManager.h"
#include "game/input/TouchAxis.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"

namespace kal {

// ---- lookups and colours ------------------------------------------------------------------------

namespace {

// Highlights are hidden by giving them zero alpha; their objects stay active, so showing one again
// only needs a colour.
constexpr Color kHidden{1, 1, 1, 0};

Color C1(float alpha) { return {Constants::c1Red, Constants::c1Green, Constants::c1Blue, alpha}; }
Color C2(float alpha) { return {Constants::c2Red, Constants::c2Green, Constants::c2Blue, alpha}; }

// Any number other than 1, 2 or 8 falls through to button 9, so a new highlighted button needs its
// own case here.
const char* HighlightPath(int button) {
    switch (button) {
        case 1: return "Button1/Button";
        case 2: return "Button2/Button";
        case 8: return "Button8/Button";
        default: return "Button9/Button";
    }
}

// The layout's drawing order without the overlay, which stays last.
constexpr const char* kDrawingOrder[] = {
    "Button10", "Button11", "LeftAxis", "RightAxis", "Button1", "Button2", "Button3",
    "Button4",  "Button5",  "Button6",  "Button7",   "Button8", "Button9",
};

}  // namespace

// A missing child or one without a Graphic is skipped silently, so a mistyped path shows up only
// as a colour that does not change.
void TouchControls::SetColor(const char* path, const Color& color) {
    Transform* t = transform->Find(path);
    if (!t) return;
    if (Graphic* g = t->gameObject->GetComponent<Graphic>()) g->color = color;
}

void TouchControls::SetHighlight(int button, const Color& color) { SetColor(HighlightPath(button), color); }

void TouchControls::Save() {
    if (GameObject* go = GameObject::Find("Database"))
        if (Database* db = go->GetComponent<Database>()) db->Save();
}

void TouchControls::OnEnable() {
    if (Transform* parent = transform->Parent()) inputManager_ = parent->gameObject->GetComponent<InputManager>();
}

// ---- buttons ------------------------------------------------------------------------------------

void TouchControls::ButtonDown(int n) {
    if (!inputManager_ || n < 1 || n > 16) return;
    InputManager::ButtonFlags b = inputManager_->Button(n);
    b.down = true;
    b.stay = true;
    // The frame stamp lets FixedUpdate tell a fresh press from one that the frame's readers have
    // already had the chance to see.
    downFrame_[static_cast<size_t>(n)] = Time::frameCount;
}

void TouchControls::ButtonUp(int n) {
    if (!inputManager_ || n < 1 || n > 16) return;
    InputManager::ButtonFlags b = inputManager_->Button(n);
    b.up = true;
    b.stay = false;
    upFrame_[static_cast<size_t>(n)] = Time::frameCount;
}

// ---- physics step -------------------------------------------------------------------------------

void TouchControls::FixedUpdate() {
    if (!inputManager_) return;
    // Pointer events arrive at the start of the frame, before its physics steps: a flag set in
    // this frame is kept until a physics step of a later frame, or the frame's own readers would
    // never see a press.
    for (int n = 1; n <= 11; ++n) {
        InputManager::ButtonFlags b = inputManager_->Button(n);
        // A press in frame 100 survives the physics steps of frame 100, since 100 < 100 is false;
        // the first step of frame 101 or later clears it. The stay flag is not touched here and
        // lasts until ButtonUp.
        if (downFrame_[static_cast<size_t>(n)] < Time::frameCount) b.down = false;
        if (upFrame_[static_cast<size_t>(n)] < Time::frameCount) b.up = false;
    }
    if (TouchAxis* l = leftAxis.Get()) {
        inputManager_->axis1 = l->value.x;
        inputManager_->axis2 = l->value.y;
    }
    if (TouchAxis* r = rightAxis.Get()) {
        inputManager_->axis3 = r->value.x;
        inputManager_->axis4 = r->value.y;
    }
    const InputManager& im = *inputManager_;
    // Holding any of the four explained buttons closes the overlay. This runs in each physics step
    // of the hold, so ButtonInfoHide has to return early once the panel is closed.
    if (im.button1Stay || im.button2Stay || im.button8Stay || im.button9Stay) ButtonInfoHide();
}

// ---- highlights ---------------------------------------------------------------------------------

void TouchControls::ShowHighlight(int button, float& fade, const char* info) {
    Invoke(info, 1.0f);
    // The stored fade has three states: 0 is not shown yet and starts at 1, a positive value is
    // the current alpha, and -1 is a finished fade. Only 0 is reset, so a finished highlight does
    // not come back at full strength.
    if (fade == 0) fade = 1;
    SetHighlight(button, C1(fade));
}

void TouchControls::ShowButton1() { ShowHighlight(1, Database::data.showButton1Count, "Button1Info"); }
void TouchControls::ShowButton2() { ShowHighlight(2, Database::data.showButton2Count, "Button2Info"); }
void TouchControls::ShowButton9() { ShowHighlight(9, Database::data.showButton9Count, "Button9Info"); }

void TouchControls::ShowButton8() {
    // The overlay is opened directly here, not through Invoke. ShowInfo hides all highlights and
    // sets this one to full alpha, so the stored fade must be applied after it.
    Button8Info();
    float& fade = Database::data.showButton8Count;
    if (fade == 0) fade = 1;
    SetHighlight(8, C1(fade));
}

void TouchControls::HideButton1() { SetHighlight(1, kHidden); }
void TouchControls::HideButton2() { SetHighlight(2, kHidden); }
void TouchControls::HideButton9() { SetHighlight(9, kHidden); }

void TouchControls::HideButton8() {
    if (Transform* t = transform->Find(HighlightPath(8)))
        for (BlinkButton* blink : t->gameObject->GetComponents<BlinkButton>()) blink->Remove();
    SetHighlight(8, kHidden);
}

void TouchControls::BlinkButton8() {
    Transform* t = transform->Find(HighlightPath(8));
    if (!t) return;
    // A blink that is still running makes a repeated call do nothing, so blinks do not stack. One
    // already marked removed is ignored, so blinking can start again after HideButton8 even while
    // the old component is still attached.
    for (BlinkButton* blink : t->gameObject->GetComponents<BlinkButton>())
        if (!blink->Removed()) return;
    t->gameObject->AddComponent<BlinkButton>();
}

// ---- ShowAll / HideAll --------------------------------------------------------------------------

void TouchControls::HideAll() {
    for (int button : {1, 2, 8, 9}) SetHighlight(button, kHidden);
    for (TouchAxis* stick : {leftAxis.Get(), rightAxis.Get()})
        if (stick && stick->joyRadius) stick->joyRadius->gameObject->SetActive(false);
}

void TouchControls::ShowAll() {
    const Data& data = Database::data;
    // Either condition is enough: with the flag unset, 500 money shows the highlight and 499 does
    // not.
    if (data.showButton2 || data.money >= 500) ShowButton2();
    // On foot the player object is active; riding, it is kept inactive inside the vehicle.
    const bool riding = !GameObject::Find("Player");
    SetButtonShown("Button4", riding);
    if (riding) {
        // Button 1 is highlighted while button 9's fade is below one half. That includes 0, before
        // button 9 was ever shown, and -1, after its fade has finished.
        if (data.showButton9Count < 0.5f) ShowButton1();
        // The stored value is used as it is: 0 leaves button 8 transparent until ShowButton8
        // raises it to 1.
        SetHighlight(8, C1(data.showButton8Count));
        Vehicle* ridden = Vehicle::Ridden();
        if (ridden && ridden->Rider()) SetHighlight(9, C1(data.showButton9Count));
    }
    // 0 means that no stick has been pressed yet, so both rings are shown as a hint. The first
    // press makes the count nonzero in SaveTouchAxisTransparence, and from then on a ring appears
    // only under a finger.
    if (data.touchJoystickCount == 0) {
        for (TouchAxis* stick : {leftAxis.Get(), rightAxis.Get()})
            if (stick && stick->joyRadius) stick->joyRadius->gameObject->SetActive(true);
        ColourSticks(1);
    }
}

void TouchControls::ShowViewButton() { SetButtonShown("Button4", true); }
void TouchControls::HideViewButton() { SetButtonShown("Button4", false); }

void TouchControls::SetButtonShown(const char* path, bool shown) {
    if (Transform* t = transform->Find(path)) t->gameObject->SetActive(shown);
}

void TouchControls::ColourSticks(float alpha) {
    SetColor("LeftAxis/Radius", C1(alpha));
    SetColor("LeftAxis/Radius/Point", C2(alpha));
    SetColor("RightAxis/Radius", C1(alpha));
    SetColor("RightAxis/Radius/Point", C2(alpha));
}

// ---- info overlay -------------------------------------------------------------------------------

struct TouchControls::InfoRow {
    // Points to the member of Database::data that records this overlay as shown, so that one
    // ShowInfo can serve all four buttons.
    bool Data::*flag;
    const char* text;
    const char* image;
    int button;
    const char* buttonObject;
};

namespace {
// The order must match the indexes used below: 0 is button 1, 1 is button 2, 2 is button 8 and 3
// is button 9.
constexpr bool Data::*kInfoFlags[] = {&Data::button1Info, &Data::button2Info, &Data::button8Info, &Data::button9Info};
}

void TouchControls::Button1Info() { ShowInfo({kInfoFlags[0], "Panel/Text1", "Panel/Image1", 1, "Button1"}); }
void TouchControls::Button2Info() { ShowInfo({kInfoFlags[1], "Panel/Text2", "Panel/Image2", 2, "Button2"}); }
void TouchControls::Button8Info() { ShowInfo({kInfoFlags[2], "Panel/Text8", "Panel/Image8", 8, "Button8"}); }
void TouchControls::Button9Info() { ShowInfo({kInfoFlags[3], "Panel/Text9", "Panel/Image9", 9, "Button9"}); }

void TouchControls::SetSticksEnabled(bool enabled) {
    for (TouchAxis* stick : {leftAxis.Get(), rightAxis.Get()}) {
        if (!stick) continue;
        stick->SetEnabled(enabled);
        // FixedUpdate goes on copying value to the axes while the sticks are disabled, so a
        // leftover deflection would keep acting on the game behind the overlay.
        if (!enabled) stick->value = {0, 0};
    }
}

void TouchControls::ShowInfo(const InfoRow& row) {
    Data& data = Database::data;
    // Each overlay opens once per set of saved data; later calls leave before anything is hidden
    // or paused.
    if (data.*row.flag) return;
    // Must come before the highlight below, because it clears the highlights of all four buttons,
    // including the one being explained.
    HideAll();
    SetSticksEnabled(false);
    Transform* panel = transform->Find("Panel");
    if (panel) panel->gameObject->SetActive(true);
    const Color c1 = Constants::C1();
    for (const char* path : {row.text, row.image}) {
        SetColor(path, c1);
        if (Transform* t = transform->Find(path)) t->gameObject->SetActive(true);
    }
    SetHighlight(row.button, C1(1));
    // Later siblings are drawn on top, so the explained button is moved past the panel to stay
    // visible over it. RestoreDrawingOrder puts it back when the overlay closes.
    if (panel)
        if (Transform* b = transform->Find(row.buttonObject)) b->SetSiblingIndex(panel->GetSiblingIndex() + 1);
    if (row.button == 9) {
        SetDeliveryPaused(true);
        if (GameObject* sm = GameObject::Find("SystemManager"))
            if (Transform* adress = sm->transform.Find("DeliveryPanel/DeliveryAdress"))
                adress->gameObject->SetActive(false);
    }
    // Written with the next save by anybody, not saved here.
    data.*row.flag = true;
}

// Does nothing if the system manager, its delivery panel or the DeliveryPause component is absent.
void TouchControls::SetDeliveryPaused(bool paused) {
    GameObject* sm = GameObject::Find("SystemManager");
    Transform* panel = sm ? sm->transform.Find("DeliveryPanel") : nullptr;
    if (auto* tour = panel ? panel->gameObject->GetComponent<DeliveryPause>() : nullptr)
        tour->SetDeliveryPaused(paused);
}

void TouchControls::RestoreDrawingOrder() {
    int index = 0;
    // Placing the named children from index 0 upwards pushes the overlay panel behind them to the
    // end. The index advances only for children that exist, so a missing one leaves no gap:
    // without "Button11", "LeftAxis" gets index 1.
    for (const char* name : kDrawingOrder)
        if (Transform* t = transform->Find(name)) t->SetSiblingIndex(index++);
}

void TouchControls::ButtonInfoHide() {
    Transform* panel = transform->Find("Panel");
    // Without this exit, holding a button would run ShowAll in every physics step and keep queuing
    // the overlay of button 2.
    if (!panel || !panel->gameObject->ActiveSelf()) return;
    if (GameObject* sm = GameObject::Find("SystemManager")) {
        if (Transform* adress = sm->transform.Find("DeliveryPanel/DeliveryAdress")) {
            SetDeliveryPaused(false);
            adress->gameObject->SetActive(true);
        }
    }
    // All texts and images are switched off, because ShowInfo switches on only its own pair and
    // would otherwise show an earlier pair with it.
    for (Transform* child : panel->Children()) child->gameObject->SetActive(false);
    panel->gameObject->SetActive(false);
    RestoreDrawingOrder();
    SetSticksEnabled(true);
    ShowAll();
}

// ---- fading -------------------------------------------------------------------------------------
// Every value is a single-precision float and every step is done in single precision: the save
// positions of the small steps depend on its rounding.

void TouchControls::FadeButton(int button, float& v, float step, bool& started, float& point, bool recolour) {
    // Covers both 0, not shown yet, and -1, finished.
    if (v <= 0) return;
    if (!started) {
        started = true;
        // point is the value at which the next save is due, 0.1 below the last one. With a step of
        // 0.05, a fade from 1 passes about 0.95 unsaved and saves near 0.9. With a step of 0.1,
        // threshold and new value come from the same subtraction, so every call saves.
        point = v - 0.1f;
    }
    v = v - step;
    if (recolour) SetHighlight(button, C1(v));
    if (v <= 0.1f) {
        // The end is marked with -1 and not 0, because ShowHighlight would take 0 as a fresh start
        // and set it back to 1.
        v = -1;
        if (recolour) SetHighlight(button, C1(-1));
        Save();
    } else if (v <= point) {
        point = v - 0.1f;
        Save();
    }
}

void TouchControls::SaveButton1Transparence() {
    FadeButton(1, Database::data.showButton1Count, 0.1f, button1StartCheckPoint, button1CheckPoint, true);
}

void TouchControls::SaveButton2Transparence() {
    // The highlight is not recoloured here: the stored value falls, and the new alpha is seen when
    // ShowButton2 next applies it.
    FadeButton(2, Database::data.showButton2Count, 0.1f, button2StartCheckPoint, button2CheckPoint, false);
}

void TouchControls::SaveButton9Transparence() {
    FadeButton(9, Database::data.showButton9Count, 0.05f, button9StartCheckPoint, button9CheckPoint, true);
}

void TouchControls::SaveButton8(const std::string& kind) {
    Data& data = Database::data;
    float& v = data.showButton8Count;
    // The first phase fades by 0.01 a call, so a fade from 1 lasts about 90 calls and saves about
    // every tenth. The second phase begins once the value is -1. At 0 neither branch applies and
    // the call changes nothing.
    if (v > 0.1f) {
        if (!startCheckPoint) {
            startCheckPoint = true;
            checkPoint = v - 0.1f;
        }
        v = v - 0.01f;
        if (v <= 0.1f) {
            v = -1;
            Save();
        } else if (v <= checkPoint) {
            checkPoint = v - 0.1f;
            Save();
        }
    } else if (v == -1) {
        // A kind already in the list is neither added again nor saved, so each kind costs one save
        // after the fade.
        if (ArrayCheckItem(kind, data.showButton8List)) return;
        data.showButton8List = AddArrayItem(kind, data.showButton8List);
        Save();
    }
}

void TouchControls::SaveTouchAxisTransparence() {
    float& v = Database::data.touchJoystickCount;
    if (v <= -1) return;
    // The first press on either stick starts the shared fade at 1.
    if (v == 0) v = 1;
    // Drawn before the step is taken, so a press shows the value left by the one before it: the
    // first is drawn at 1 and stores 0.995. At 0.005 a press, the fade lasts about 180 presses and
    // saves about every twentieth.
    ColourSticks(v);
    if (!touchAxisStartCheckPoint) {
        touchAxisStartCheckPoint = true;
        touchAxisCheckPoint = v - 0.1f;
    }
    v = v - 0.005f;
    if (v <= 0.1f) {
        v = -1;
        ColourSticks(-1);
        Save();
    } else if (v <= touchAxisCheckPoint) {
        touchAxisCheckPoint = v - 0.1f;
        Save();
    }
}

bool TouchControls::ArrayCheckItem(const std::string& itemToCheck, const std::vector<std::string>* array) {
    // A null list counts as empty.
    if (!array) return false;
    for (const std::string& item : *array)
        if (item == itemToCheck) return true;
    return false;
}

std::vector<std::string> TouchControls::AddArrayItem(const std::string& itemToAdd,
                                                     const std::vector<std::string>& arrayToReceive) {
    // Builds a new list and leaves the argument unchanged, so the caller has to assign the result
    // back. Duplicates are not checked here; SaveButton8 does that first.
    std::vector<std::string> out;
    out.reserve(arrayToReceive.size() + 1);
    out.insert(out.end(), arrayToReceive.begin(), arrayToReceive.end());
    out.push_back(itemToAdd);
    return out;
}

// ---- registration -------------------------------------------------------------------------------

namespace {
// Method names of the press handlers, kept alive for the registry.
std::string HandlerName(int n, const char* suffix) { return "Button" + std::to_string(n) + suffix; }
}  // namespace

template <int... N>
void TouchControls::DescribeButtons(TypeBuilder<TouchControls>& t, std::integer_sequence<int, N...>) {
    // Static, so that the character pointers passed to Method stay valid after this function
    // returns. N counts from 0 and buttons from 1: N = 7 registers "Button8Down" for
    // ButtonDownN<8>.
    static const std::string downNames[] = {HandlerName(N + 1, "Down")...};
    static const std::string upNames[] = {HandlerName(N + 1, "Up")...};
    (t.Method(downNames[N].c_str(), &TouchControls::ButtonDownN<N + 1>), ...);
    (t.Method(upNames[N].c_str(), &TouchControls::ButtonUpN<N + 1>), ...);
}

void TouchControls::Describe(TypeBuilder<TouchControls>& t) {
    // These names are looked up as strings at run time, for example by the message TouchAxis sends
    // on each press. Renaming one compiles but breaks its callers.
    t.Field("leftAxis", &TouchControls::leftAxis)
        .Field("rightAxis", &TouchControls::rightAxis)
        .Method("ShowAll", &TouchControls::ShowAll)
        .Method("ShowViewButton", &TouchControls::ShowViewButton)
        .Method("HideViewButton", &TouchControls::HideViewButton)
        .Method("HideAll", &TouchControls::HideAll)
        .Method("ShowButton1", &TouchControls::ShowButton1)
        .Method("HideButton1", &TouchControls::HideButton1)
        .Method("ShowButton2", &TouchControls::ShowButton2)
        .Method("HideButton2", &TouchControls::HideButton2)
        .Method("ShowButton8", &TouchControls::ShowButton8)
        .Method("BlinkButton8", &TouchControls::BlinkButton8)
        .Method("HideButton8", &TouchControls::HideButton8)
        .Method("SaveButton8", &TouchControls::SaveButton8)
        .Method("ShowButton9", &TouchControls::ShowButton9)
        .Method("HideButton9", &TouchControls::HideButton9)
        .Method("SaveButton1Transparence", &TouchControls::SaveButton1Transparence)
        .Method("SaveButton2Transparence", &TouchControls::SaveButton2Transparence)
        .Method("SaveButton9Transparence", &TouchControls::SaveButton9Transparence)
        .Method("SaveTouchAxisTransparence", &TouchControls::SaveTouchAxisTransparence)
        .Method("Button1Info", &TouchControls::Button1Info)
        .Method("Button2Info", &TouchControls::Button2Info)
        .Method("Button8Info", &TouchControls::Button8Info)
        .Method("Button9Info", &TouchControls::Button9Info)
        .Method("ButtonInfoHide", &TouchControls::ButtonInfoHide);
    // Yields 0 to 15, hence buttons 1 to 16, the same range that ButtonDown and ButtonUp accept.
    DescribeButtons(t, std::make_integer_sequence<int, 16>{});
}

}  // namespace kal
