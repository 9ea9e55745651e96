// The controller setup screen: the twenty bindings of the controller source, inspected and
// changed with the controller alone. It is the child "JoystickSetup" of the controller source,
// which shows and hides it (Joystick: "joystick button 0" and "1" held together for 3 s); the
// source goes on feeding the game meanwhile.
//
// The left stick ("JoystickAxis1", read directly) moves the selection over the slots; pushed
// while any button is held it cycles the selected binding through the 76 controller inputs
// (buttons 0..19, then axes 1..28, then their negative halves; an axis slot stays among the
// axes), stopping at both ends. Holding a button for 1.5 s without a stick push enters capture
// mode: the next control pressed, or axis pushed past half way, is bound to the slot. When
// several arrive in the same frame, the get-input panel lists those that fit and the stick picks
// one, any button confirms.
//
// Layout (child paths): "Values/Panel" rows "0".."9", "Values/Panel (1)" rows "10".."19"; each
// row has images "Panel", "Panel (1)", "Panel (2)" (white, grey when selected, red when selected
// in capture mode), "Panel (1)/Text" the live value ("True"/"False", or the axis value),
// "Panel (2)/Text" the binding as stored and "Panel (2)/Name" what the pad prints on it. "Help"
// says what the stick and buttons do, with the pad's own names. The get-input panel has a child
// "Content" that receives the rows "0", "1", ... made from `getInputPanelItem` (children "Text"
// and "Name").
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace kal {

class Graphic;
class InputManager;
class Joystick;
class Text;

class JoystickSetup : public Component {
    KAL_COMPONENT(JoystickSetup)
public:
    static constexpr int kEntries = 76;
    // Seconds of real time a button is held without a stick push to enter capture mode.
    static constexpr float kCaptureHold = 1.5f;
    // Rows of the get-input panel per column.
    static constexpr int kPanelRows = 8;

    int selectedInput = 0;
    float holdButtonTime = 0;
    bool getkey = false;
    Ref<GameObject> getInputPanel;
    TemplateRef getInputPanelItem;
    int selectedInputInGetInputPanel = 0;

    // The 76 controller inputs in cycling order.
    static const std::vector<std::string>& AllJoystickKeys();

    // Redraws the rows: live values, colours, binding names.
    void Refresh();
    // The frame step while the get-input panel is shown.
    void GetInputPanelFunction();

    // A stick push to that side has been handled and the stick has not come back yet.
    bool LeftTrigger() const { return leftTrigger_; }
    bool RightTrigger() const { return rightTrigger_; }

    void OnEnable() override;
    void Update() override;

    static void Describe(TypeBuilder<JoystickSetup>& t);

private:
    enum class Push { None, Left, Right };
    // Clears the triggers where the stick now is, then returns a push not handled yet.
    Push ReadStick();
    void Capture();
    void Navigate(Push push);
    void Cycle(Push push);
    void OpenGetInputPanel(const std::vector<std::string>& candidates);
    void WriteSlot(const std::string& binding);
    Transform* Content() const;
    std::vector<Transform*> PanelRows() const;
    void ShowHelp();

    // The widgets of one slot's row, found once (the layout does not change).
    struct Row {
        int slot = -1;  // the number the row is named by; -1 for another name
        Ref<Graphic> images[3];
        Ref<Text> value, binding, padName;
        // What the texts show now, so that an unchanged frame only compares.
        std::string shownBinding;
        int shownStyle = -1;
    };
    void FindRows();

    std::vector<std::string> joystickKeys_;
    std::vector<Row> rows_;
    Ref<Text> help_;
    std::string shownHelpKey_;
    bool leftTrigger_ = false;
    bool rightTrigger_ = false;
    InputManager* inputManager_ = nullptr;
    Joystick* joystick_ = nullptr;
    bool bound_ = false;
};

}  // namespace kal
