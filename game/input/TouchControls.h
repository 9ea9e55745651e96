// The touch source of the unified input state and the first-use teaching of the touch layout.
//
// Lives on the scene object "Touch", a direct child of "InputManager" (scene-data type name
// "Touch"; the C++ class is TouchControls because engine/input already has a `Touch` record).
// The object holds the on-screen layout, children in drawing order (later ones on top, and they
// take touches first):
//   0 "Button10", 1 "Button11", 2 "LeftAxis", 3 "RightAxis", 4..12 "Button1".."Button9",
//   13 "Panel" (the info overlay: "Text1", "Image1", "Text2", "Image2", "Text8", "Image8",
//   "Text9", "Image9"). "Button1", "Button2", "Button8" and "Button9" have a highlight child
//   "Button".
//
// Other components drive it with named messages to the object "Touch" ("ShowAll", "HideAll",
// "ShowButton8", "BlinkButton8", "HideButton8", "SaveButton8" with the caller's class name, ...),
// sent only when GameObject::Find("Touch") finds it, i.e. while touch is the active source.
// The first-use fade values live in the save record (Database::data): 0 never shown, 1 down to
// just above 0.1 shown with that alpha, -1 learnt. The record is saved at fixed checkpoints.
//
// The rule for components whose action uses button 8 (taking a vehicle, a door, a stand, the
// television), with `kind` their own class name:
//   action available:  count > -1: "ShowButton8"; count == -1 and !ArrayCheckItem(kind, list):
//                      "BlinkButton8"; else nothing
//   action performed:  "SaveButton8" with kind
//   action gone:       "HideButton8"
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class InputManager;
class TouchAxis;
class Graphic;

class TouchControls : public Component {
public:
    static const char* StaticTypeName() { return "Touch"; }
    const TypeInfo& Type() const override { return TypeOf<TouchControls>(); }

    Ref<TouchAxis> leftAxis;
    Ref<TouchAxis> rightAxis;

    // Save thresholds of the fade values; not saved, they start over with each run.
    bool startCheckPoint = false;
    float checkPoint = 0;
    bool touchAxisStartCheckPoint = false;
    float touchAxisCheckPoint = 0;
    bool button9StartCheckPoint = false;
    float button9CheckPoint = 0;
    bool button1StartCheckPoint = false;
    float button1CheckPoint = 0;
    bool button2StartCheckPoint = false;
    float button2CheckPoint = 0;

    InputManager* GetInputManager() const { return inputManager_; }

    // Press and release of on-screen button n (1..16): Down and Stay / Up and not Stay.
    void ButtonDown(int n);
    void ButtonUp(int n);

    // Messages.
    void ShowAll();
    void HideAll();
    // The view button (logical button 4) is on screen only while a vehicle is ridden.
    void ShowViewButton();
    void HideViewButton();
    void ShowButton1();
    void HideButton1();
    void ShowButton2();
    void HideButton2();
    void ShowButton8();
    void BlinkButton8();
    void HideButton8();
    void SaveButton8(const std::string& kind);
    void ShowButton9();
    void HideButton9();
    void SaveButton1Transparence();
    void SaveButton2Transparence();
    void SaveButton9Transparence();
    void SaveTouchAxisTransparence();
    void Button1Info();
    void Button2Info();
    void Button8Info();
    void Button9Info();
    void ButtonInfoHide();

    // False when `array` is absent, else whether an element equals `itemToCheck` exactly.
    static bool ArrayCheckItem(const std::string& itemToCheck, const std::vector<std::string>* array);
    static bool ArrayCheckItem(const std::string& itemToCheck, const std::vector<std::string>& array) {
        return ArrayCheckItem(itemToCheck, &array);
    }
    // A new array: the elements of `arrayToReceive` in order, then `itemToAdd`.
    static std::vector<std::string> AddArrayItem(const std::string& itemToAdd,
                                                 const std::vector<std::string>& arrayToReceive);

    void OnEnable() override;
    void FixedUpdate() override;

    static void Describe(TypeBuilder<TouchControls>& t);

private:
    void SetButtonShown(const char* path, bool shown);
    struct InfoRow;
    template <int N>
    void ButtonDownN() {
        ButtonDown(N);
    }
    template <int N>
    void ButtonUpN() {
        ButtonUp(N);
    }
    template <int... N>
    static void DescribeButtons(TypeBuilder<TouchControls>& t, std::integer_sequence<int, N...>);

    void ShowHighlight(int button, float& fade, const char* info);
    void SetHighlight(int button, const Color& color);
    void SetColor(const char* path, const Color& color);
    // The common fading of buttons 1, 2 and 9 (saves at its checkpoints).
    void FadeButton(int button, float& fade, float step, bool& started, float& point, bool recolour);
    void ColourSticks(float alpha);
    void ShowInfo(const InfoRow& row);
    void SetSticksEnabled(bool enabled);
    void RestoreDrawingOrder();
    void SetDeliveryPaused(bool paused);
    void Save();

    InputManager* inputManager_ = nullptr;
    // Frame of the last press / release of each button: a flag set in this frame is kept
    // through the physics steps of this frame, so the frame's readers see it too.
    std::array<int64_t, 17> downFrame_{};
    std::array<int64_t, 17> upFrame_{};
};

}  // namespace kal
