// Sections: lookups · frame · stick · navigation and cycling · capture · get-input panel · drawing
#include "game/input/JoystickSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/input/InputManager.h"
#include "game/input/Joystick.h"

namespace kal {

namespace {

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kRed{1, 0, 0, 1};
// See Joystick: sums of frame times reach a whole number of seconds a rounding error late.
constexpr float kRounding = 1e-3f;
// The stick read for all navigation, and how far a push goes.
const char* const kStick = "JoystickAxis1";
// Shared by stick navigation and by capture, where any controller axis at least this far from rest
// counts as chosen.
constexpr float kPush = 0.5f;
// Pitch of the get-input panel's rows, in reference units.
constexpr float kPanelRowHeight = 24;
constexpr float kPanelColumnWidth = 150;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A missing child or a child without a Text is passed over, so callers can hand in the result of
// Find unchecked.
void SetText(Transform* t, const std::string& text) {
    if (!t) return;
    if (auto* label = t->gameObject->GetComponent<Text>()) label->text = text;
}

void SetColour(Transform* t, const Color& c) {
    if (!t) return;
    if (auto* g = t->gameObject->GetComponent<Graphic>()) g->color = c;
}

// The axis values as a player reads them: at most two decimals, a decimal comma, no "-0".
std::string AxisText(float v) {
    if (!std::isfinite(v)) return "0";
    const float rounded = std::round(v * 100) / 100;
    // This also catches negative zero: -0.004 rounds to -0.0, which compares equal to 0 and so
    // gives "0".
    if (rounded == 0) return "0";
    char buffer[16];
    // Two decimals are written, then trailing zeros go, then a bare point: 0.5 passes through
    // "0.50" and "0.5" to "0,5", and 1 through "1.00" and "1." to "1".
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(rounded));
    std::string s = buffer;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

}  // namespace

// ---- lookups -------------------------------------------------------------------------------

const std::vector<std::string>& JoystickSetup::AllJoystickKeys() {
    // The order matters to Cycle, which steps by index: 0 to 19 are the buttons, 20 to 47 the axes
    // as they are, 48 to 75 the same axes with a minus. Inserting an entry would shift the bounds
    // used there.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < 20; ++i) k.push_back("joystick button " + std::to_string(i));
        for (int i = 1; i <= 28; ++i) k.push_back("JoystickAxis" + std::to_string(i));
        for (int i = 1; i <= 28; ++i) k.push_back("-JoystickAxis" + std::to_string(i));
        return k;
    }();
    return keys;
}

void JoystickSetup::OnEnable() {
    // Parents and rows are looked up on the first enabling only. FindRows appends to rows_ without
    // clearing it, so a second run would list each row twice.
    if (!bound_) {
        bound_ = true;
        if (Transform* parent = transform->Parent()) {
            joystick_ = parent->gameObject->GetComponent<Joystick>();
            if (Transform* grand = parent->Parent()) inputManager_ = grand->gameObject->GetComponent<InputManager>();
        }
        for (int i = 0; i < 20; ++i) joystickKeys_.push_back("joystick button " + std::to_string(i));
        FindRows();
    }
    // Shown by holding two buttons, during which the screen is not redrawn: draw it once now.
    Refresh();
}

void JoystickSetup::FindRows() {
    auto text = [](Transform* t) { return t ? t->gameObject->GetComponent<Text>() : nullptr; };
    for (const char* column : {"Values/Panel", "Values/Panel (1)"}) {
        Transform* rows = transform->Find(column);
        if (!rows) continue;
        for (Transform* t : rows->Children()) {
            Row row;
            // The object's name is the link to the binding: a row named "7" shows slot 7,
            // whichever column it sits in. A name that matches no slot number leaves Row's initial
            // slot in place.
            for (int i = 0; i < Joystick::kSlots; ++i)
                if (t->gameObject->name == std::to_string(i)) row.slot = i;
            const char* images[3] = {"Panel", "Panel (1)", "Panel (2)"};
            for (int i = 0; i < 3; ++i)
                if (Transform* image = t->Find(images[i])) row.images[i] = image->gameObject->GetComponent<Graphic>();
            row.value = text(t->Find("Panel (1)/Text"));
            row.binding = text(t->Find("Panel (2)/Text"));
            row.padName = text(t->Find("Panel (2)/Name"));
            rows_.push_back(std::move(row));
        }
    }
    help_ = text(transform->Find("Help"));
}

Transform* JoystickSetup::Content() const {
    GameObject* panel = getInputPanel.Get();
    return panel ? panel->transform.Find("Content") : nullptr;
}

// Rows that are no longer alive are left out, because rows from an earlier opening carry the same
// names "0", "1" and so on and could otherwise be matched as the selected one. The result is a
// separate list, so callers may destroy rows while walking it.
std::vector<Transform*> JoystickSetup::PanelRows() const {
    std::vector<Transform*> rows;
    if (Transform* content = Content())
        for (Transform* row : content->Children())
            if (row->gameObject->IsAlive()) rows.push_back(row);
    return rows;
}

// ---- frame ---------------------------------------------------------------------------------

void JoystickSetup::Update() {
    if (!joystick_ || !inputManager_) return;
    GameObject* panel = getInputPanel.Get();
    // The open panel comes before everything else. While it is up the bindings list is neither
    // navigated nor redrawn, and `getkey` stays set underneath.
    if (panel && panel->ActiveSelf()) {
        GetInputPanelFunction();
        return;
    }
    // Read even when capturing, where the push itself is dropped: the call also clears the
    // triggers as the stick returns, so navigation can respond to a new push afterwards.
    const Push push = ReadStick();
    if (getkey) {
        Capture();
        return;
    }
    Navigate(push);
}

// ---- stick ---------------------------------------------------------------------------------

JoystickSetup::Push JoystickSetup::ReadStick() {
    // This only clears triggers; whoever acts on a push must set the matching one, or the same
    // push is reported again next frame. With that done, 0.6, 0.8, 0.3 and 0.6 give Right, None,
    // None and Right.
    const float v = Input::GetAxisRaw(kStick);
    // A trigger clears only while the stick is on its way back, strictly between the rest and
    // half way: a stick that jumps back to exactly 0 keeps it set.
    if (v > 0 && v < kPush) rightTrigger_ = false;
    if (v < 0 && v > -kPush) leftTrigger_ = false;
    if (v >= kPush && !rightTrigger_) return Push::Right;
    if (v <= -kPush && !leftTrigger_) return Push::Left;
    return Push::None;
}

// ---- navigation and cycling ------------------------------------------------------------------

void JoystickSetup::Navigate(Push push) {
    // The same push has two meanings: with a key held it changes the binding of the selected slot,
    // with none held it moves the selection, which stops at both ends of the list.
    if (Input::AnyKey()) {
        Cycle(push);
    } else if (push == Push::Left) {
        if (selectedInput > 0) --selectedInput;
        leftTrigger_ = true;
        holdButtonTime = 0;
    } else if (push == Push::Right) {
        if (selectedInput < static_cast<int>(joystick_->inputs.size()) - 1) ++selectedInput;
        rightTrigger_ = true;
        holdButtonTime = 0;
    }
    // The combination that hides the screen is not a hold for capture mode.
    if (Input::GetKey("joystick button 0") && Input::GetKey("joystick button 1")) return;
    // The hold is counted over any key, not one particular key, so passing from one button to
    // another without a gap keeps the time running.
    if (!Input::AnyKey()) {
        holdButtonTime = 0;
    } else {
        holdButtonTime += Time::unscaledDeltaTime;
        if (holdButtonTime + kRounding >= kCaptureHold) {
            holdButtonTime = 0;
            // The frame goes on to Refresh, so the selected row turns red as soon as capture
            // begins.
            getkey = true;
        }
    }
    Refresh();
}

void JoystickSetup::Cycle(Push push) {
    if (push == Push::None) return;
    const std::vector<std::string>& all = AllJoystickKeys();
    // This refers to the slot itself, so WriteSlot changes what it reads. The index is therefore
    // found before anything is written.
    const std::string& current = joystick_->inputs[static_cast<size_t>(selectedInput)];
    // Stays -1 for a binding that is not in the list, such as an empty one. Neither direction then
    // writes anything, but the push still counts as used.
    int index = -1;
    for (int i = 0; i < kEntries; ++i)
        if (all[static_cast<size_t>(i)] == current) index = i;
    if (push == Push::Right) {
        // A step right from index 19, "joystick button 19", gives "JoystickAxis1", and one from
        // 47, "JoystickAxis28", gives "-JoystickAxis1". The last entry does not wrap round to the
        // first. For an axis slot, the lower bound of 21 in the other branch lets a step left
        // reach index 20, the first axis, and go no further.
        if (index >= 0 && index <= kEntries - 2) WriteSlot(all[static_cast<size_t>(index + 1)]);
        rightTrigger_ = true;
    } else {
        // An axis slot keeps an axis: it never steps down into the buttons.
        if (index >= 1 && (selectedInput < Joystick::kButtons || index >= 21))
            WriteSlot(all[static_cast<size_t>(index - 1)]);
        leftTrigger_ = true;
    }
    // Cycling needs a key held, so without this reset a player changing a binding would slide into
    // capture mode.
    holdButtonTime = 0;
}

// Each change of a binding on this screen passes through here, because the Refresh called is the
// controller source's, which makes the new text take effect. `selectedInput` must be a valid index
// into `inputs`; the screen's own texts follow at its next redraw.
void JoystickSetup::WriteSlot(const std::string& binding) {
    joystick_->inputs[static_cast<size_t>(selectedInput)] = binding;
    joystick_->Refresh();
}

// ---- capture -------------------------------------------------------------------------------

void JoystickSetup::Capture() {
    // Only buttons that go down count, so the button held to get here is not taken.
    std::vector<std::string> candidates;
    if (Input::AnyKeyDown())
        for (const std::string& key : joystickKeys_)
            if (Input::GetKeyDown(key)) candidates.push_back(key);
    // Axes are judged by position, with the sign put into the name: axis 2 at -0.7 adds
    // "-JoystickAxis2", while at 0.3 it adds nothing.
    for (int n = 1; n <= 28; ++n) {
        const std::string axis = "JoystickAxis" + std::to_string(n);
        const float v = Input::GetAxisRaw(axis);
        if (v == 0) continue;
        if (v >= kPush) candidates.push_back(axis);
        else if (v <= -kPush) candidates.push_back("-" + axis);
    }
    const bool axisSlot = selectedInput >= Joystick::kButtons;
    // A single candidate is bound at once. If it is a button and the slot needs an axis, it is
    // ignored and capture simply goes on.
    if (candidates.size() == 1) {
        if (!axisSlot || Contains(candidates[0], "Axis")) {
            WriteSlot(candidates[0]);
            getkey = false;
        }
    } else if (candidates.size() > 1) {
        selectedInputInGetInputPanel = 0;
        std::vector<std::string> fitting;
        // An axis slot is offered axes only. A button pressed together with one pushed axis still
        // opens the panel, with a single row; several buttons and no axis open nothing, and
        // capture continues.
        for (const std::string& c : candidates)
            if (!axisSlot || Contains(c, "Axis")) fitting.push_back(c);
        if (!fitting.empty()) OpenGetInputPanel(fitting);
    }
    Refresh();
}

// ---- get-input panel -----------------------------------------------------------------------

void JoystickSetup::OpenGetInputPanel(const std::vector<std::string>& candidates) {
    GameObject* panel = getInputPanel.Get();
    Transform* content = Content();
    World* world = gameObject->world;
    // If any piece is missing, nothing is opened and `getkey` remains set, so capture goes on in
    // the next frame.
    if (!panel || !content || !getInputPanelItem) return;
    panel->SetActive(true);
    // The panel fits its rows: columns of kPanelRows below the title.
    const int count = static_cast<int>(candidates.size());
    // Rounds up to whole columns: kPanelRows candidates fill one column, and one more starts a
    // second. The height follows the fullest column, so it never exceeds kPanelRows lines.
    const int columns = (count + kPanelRows - 1) / kPanelRows, lines = std::min(count, kPanelRows);
    // Two columns give a width of 2 * 150 - 4 = 296, and the surrounding box is then 326 wide.
    const Vec2 area(columns * kPanelColumnWidth - 4, lines * kPanelRowHeight);
    if (auto* box = panel->GetComponent<RectTransform>()) box->sizeDelta = Vec2(area.x + 30, area.y + 46);
    if (auto* rows = content->gameObject->GetComponent<RectTransform>()) rows->sizeDelta = area;
    // Earlier rows go before new ones are made, since both sets are numbered from 0.
    for (Transform* old : PanelRows()) world->Destroy(old->gameObject);
    for (size_t i = 0; i < candidates.size(); ++i) {
        GameObject* row = world->Instantiate(*getInputPanelItem.get, content);
        if (!row) continue;
        // The row's name is its index among the candidates, which GetInputPanelFunction compares
        // with the selected number.
        row->name = std::to_string(i);
        if (auto* rect = row->GetComponent<RectTransform>()) {
            // Rows fill downwards first, then to the right. They are anchored to the top left
            // corner, so the offset of each further line is negative.
            const int column = static_cast<int>(i) / kPanelRows, line = static_cast<int>(i) % kPanelRows;
            rect->anchorMin = rect->anchorMax = rect->pivot = Vec2(0, 1);
            rect->anchoredPosition = Vec2(column * kPanelColumnWidth, -line * kPanelRowHeight);
        }
        // "Text" must hold the raw binding, because GetInputPanelFunction reads it back from the
        // label and writes it into the slot. "Name" is only for the player to read.
        SetText(row->transform.Find("Text"), candidates[i]);
        SetText(row->transform.Find("Name"), Input::ControlName(candidates[i]));
    }
    ShowHelp();
}

// Runs in place of navigation while the panel is open. Capture opens the panel and Update returns,
// so this first runs a frame later, and the press that opened the panel is not taken as the
// confirmation.
void JoystickSetup::GetInputPanelFunction() {
    GameObject* panel = getInputPanel.Get();
    if (!panel || !panel->ActiveSelf() || !joystick_) return;
    const std::vector<Transform*> rows = PanelRows();
    const Push push = ReadStick();
    if (push == Push::Left) {
        if (selectedInputInGetInputPanel > 0) --selectedInputInGetInputPanel;
        leftTrigger_ = true;
    } else if (push == Push::Right) {
        // With no rows the limit is -1 and the index stays where it is.
        if (selectedInputInGetInputPanel < static_cast<int>(rows.size()) - 1) ++selectedInputInGetInputPanel;
        rightTrigger_ = true;
    }
    const std::string selected = std::to_string(selectedInputInGetInputPanel);
    if (Input::AnyKeyDown()) {
        for (Transform* row : rows) {
            if (row->gameObject->name != selected) continue;
            if (Transform* text = row->Find("Text"))
                if (auto* label = text->gameObject->GetComponent<Text>()) WriteSlot(label->text);
        }
        // Leaves capture mode whether or not a row matched, so the next Update returns to
        // navigation.
        getkey = false;
        panel->SetActive(false);
        // Must follow the hiding of the panel, since ShowHelp picks its text by whether the panel
        // is active.
        ShowHelp();
    }
    for (Transform* row : rows) SetColour(row, row->gameObject->name == selected ? kGrey : kWhite);
}

// ---- drawing -------------------------------------------------------------------------------

void JoystickSetup::Refresh() {
    if (!joystick_ || !inputManager_) return;
    const int style = static_cast<int>(Input::ActiveControllerStyle());
    for (Row& row : rows_) {
        // Only the selected row is coloured: red while waiting for a control to capture, grey
        // otherwise.
        const Color c = row.slot != selectedInput ? kWhite : getkey ? kRed : kGrey;
        for (const Ref<Graphic>& image : row.images)
            if (Graphic* g = image.Get()) g->color = c;
        const int r = row.slot;
        // A row without a slot takes part in the colouring but has no binding to show, and the
        // index must not be used below.
        if (r < 0) continue;
        if (Text* value = row.value.Get()) {
            // Slots count from 0 and logical controls from 1, so slot 0 shows button 1 and slot 16
            // shows axis 1. These values are live and are rewritten at every redraw, unlike the
            // binding texts below.
            if (r < Joystick::kButtons) value->text = inputManager_->Button(r + 1).stay ? "True" : "False";
            else value->text = AxisText(inputManager_->Axis(r - Joystick::kButtons + 1));
        }
        const std::string& binding = joystick_->inputs[static_cast<size_t>(r)];
        // The binding and the controller style are both compared, since the name shown for the
        // same binding depends on the controller in use. Rows where neither changed keep their
        // texts.
        if (binding == row.shownBinding && style == row.shownStyle) continue;
        row.shownBinding = binding;
        row.shownStyle = style;
        if (Text* t = row.binding.Get()) t->text = binding;
        if (Text* t = row.padName.Get()) t->text = Input::ControlName(binding, r >= Joystick::kButtons);
    }
    ShowHelp();
}

void JoystickSetup::ShowHelp() {
    Text* help = help_.Get();
    if (!help) return;
    GameObject* panel = getInputPanel.Get();
    const bool choosing = panel && panel->ActiveSelf();
    // Joins everything the help text depends on into one key: "010" means no panel, capturing,
    // style 0. The two flags take one digit each, so different states cannot give the same key,
    // and the text is rebuilt only when the key changes.
    const std::string key = std::to_string(choosing) + std::to_string(getkey) +
                            std::to_string(static_cast<int>(Input::ActiveControllerStyle()));
    if (key == shownHelpKey_) return;
    shownHelpKey_ = key;
    const std::string stick = Input::ControlName(kStick, true);
    // Tested before `getkey`, which is still set while the panel is open; the other way round, the
    // choosing text would not appear.
    if (choosing) {
        help->text = "Vários controles ao mesmo tempo: escolha um com " + stick + " e confirme com qualquer botão";
    } else if (getkey) {
        help->text = "Aperte o botão ou mova até o fim o controle que fará esta função";
    } else {
        help->text = stick + ": escolher a função   ·   segure um botão e mova: trocar o controle\nsegure um botão " +
                     "por 1,5 s: gravar o próximo apertado   ·   segure " + Input::ControlName("joystick button 0") +
                     " + " + Input::ControlName("joystick button 1") + " por 3 s: fechar";
    }
}

void JoystickSetup::Describe(TypeBuilder<JoystickSetup>& t) {
    t.Field("selectedInput", &JoystickSetup::selectedInput)
        .Field("holdButtonTime", &JoystickSetup::holdButtonTime)
        .Field("getkey", &JoystickSetup::getkey)
        .Field("getInputPanel", &JoystickSetup::getInputPanel)
        .Field("getInputPanelItem", &JoystickSetup::getInputPanelItem)
        .Field("selectedInputInGetInputPanel", &JoystickSetup::selectedInputInGetInputPanel)
        .Method("Refresh", &JoystickSetup::Refresh)
        .Method("GetInputPanelFunction", &JoystickSetup::GetInputPanelFunction);
}

}  // namespace kal
