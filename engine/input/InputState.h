// Engine-internal: the sampled state behind Input's queries, and the per-frame sampling step
// that the input module runs. One state per process, like the devices it mirrors.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace kal::input {

constexpr int kMouseButtons = 7;
constexpr int kPadButtons = 20;
constexpr int kPadAxes = 28;
constexpr int kKeyboardAxes = 5;
// Source finger number of the mouse acting as a finger; device fingers are 0 and up.
constexpr int kMouseFinger = -1;

// Index space of held/down/up: keyboard keys, then "mouse 0..6", then "joystick button 0..19".
int KeyIndex(const std::string& name);  // -1 if unknown
int MouseIndex(int button);             // -1 if out of range
int PadIndex(int button);               // -1 if out of range
size_t KeyCount();

struct TouchRecord {
    Touch touch;
    int sourceFinger = 0;
};

struct State {
    std::vector<uint8_t> held, down, up;
    Vec2 mousePosition{0, 0};
    Vec2 mouseDelta{0, 0};
    Vec2 scroll{0, 0};
    std::array<float, kPadAxes + 1> padAxis{};  // 1-based
    std::array<float, kKeyboardAxes> smoothed{};
    std::vector<TouchRecord> touches;
    bool simulateMouse = true;
    bool mouseAsTouch = true;
    bool cancelMouseTouch = false;
    int simulatedFinger = -2;  // source finger driving "mouse 0", -2 none
    CursorLockMode lock = CursorLockMode::None;
    bool cursorVisible = true;
    int controllers = 0;
    ControllerStyle padStyle = ControllerStyle::Xbox;
    bool anyDown = false;
    std::deque<InputEvent> queue;  // waiting for the next sampling, in arrival order
    std::set<std::string> warned;
};

State& Get();
void Reset();

// One frame's sampling: clears the per-frame flags, advances touch phases, then applies queued
// events in order. An event that would hide another one of this frame (the release of a key
// pressed in this frame, a touch lifting in the frame it began) stops the step: it and every
// later event wait for the next frame. Applied events are passed to `applied` (recording).
template <class F>
void SampleFrame(float unscaledDt, F&& applied);
void BeginSample(float unscaledDt);
// False when the event must wait for the next frame.
bool ApplyEvent(const InputEvent& e);
void EndSample(float unscaledDt);

template <class F>
void SampleFrame(float unscaledDt, F&& applied) {
    State& s = Get();
    BeginSample(unscaledDt);
    while (!s.queue.empty()) {
        if (!ApplyEvent(s.queue.front())) break;
        applied(s.queue.front());
        s.queue.pop_front();
    }
    EndSample(unscaledDt);
}

}  // namespace kal::input
