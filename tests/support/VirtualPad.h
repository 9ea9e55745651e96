// SDL's own virtual joysticks standing in for real controllers in tests: plugged in and out,
// buttons pressed and axes moved as a player would, through the whole device path.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace kal::test {

// A pad as SDL reports a real one of that maker and model (vendor and product id). Its controls
// are set by SDL's controller button and axis, through the mapping SDL gives the pad (a known
// model gets that model's mapping from SDL's database); a joystick SDL does not map takes raw
// numbers.
class VirtualPad {
public:
    VirtualPad(uint16_t vendor, uint16_t product, const char* name,
               SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = static_cast<Uint16>(type);
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.vendor_id = vendor;
        d.product_id = product;
        d.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&d);
        EXPECT_GE(index, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index);
        EXPECT_TRUE(joystick_) << SDL_GetError();
        id_ = SDL_JoystickInstanceID(joystick_);
        if (SDL_IsGameController(index)) controller_ = SDL_GameControllerOpen(index);
        // At rest: SDL starts a virtual pad's axes 4 and 5 at the bottom (where its own mapping has
        // the triggers), and a trigger rests at the bottom of its raw range, wherever the pad's
        // mapping puts it (in the middle it would read half pulled).
        for (int raw = 0; raw < SDL_CONTROLLER_AXIS_MAX; ++raw) SDL_JoystickSetVirtualAxis(joystick_, raw, 0);
        if (controller_) {
            Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1);
            Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1);
        }
    }
    ~VirtualPad() { Unplug(); }
    void Button(SDL_GameControllerButton b, bool down) {
        int raw = b;
        if (controller_) {
            const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForButton(controller_, b);
            ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_BUTTON);
            raw = bind.value.button;
        }
        SDL_JoystickSetVirtualButton(joystick_, raw, down ? 1 : 0);
    }
    // -1 .. 1 of the raw axis (a trigger's rest is -1 there and reads 0).
    void Axis(SDL_GameControllerAxis a, float v) {
        int raw = a;
        if (controller_) {
            const SDL_GameControllerButtonBind bind = SDL_GameControllerGetBindForAxis(controller_, a);
            ASSERT_EQ(bind.bindType, SDL_CONTROLLER_BINDTYPE_AXIS);
            raw = bind.value.axis;
        }
        SDL_JoystickSetVirtualAxis(joystick_, raw, static_cast<Sint16>(v < 0 ? v * 32768 : v * 32767));
    }
    void Unplug() {
        if (!joystick_) return;
        if (controller_) SDL_GameControllerClose(controller_);
        controller_ = nullptr;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_GameController* controller_ = nullptr;
    SDL_JoystickID id_ = -1;
};

}  // namespace kal::test
