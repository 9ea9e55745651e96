// A bare world with the UI module (no drawing, no devices) and helpers to build widget trees.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiModule.h"
#include "support/Harness.h"

namespace kal::test {

// Counts the messages a button sends it.
class Receiver : public Component {
    KAL_COMPONENT(Receiver)
    int hits = 0;
    std::string lastText;
    void Hit() { ++hits; }
    void Say(const std::string& s) {
        ++hits;
        lastText = s;
    }
    static void Describe(TypeBuilder<Receiver>& t) { t.Method("Hit", &Receiver::Hit).Method("Say", &Receiver::Say); }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        RegisterUiComponents();
        RegisterComponent<Receiver>();
        h.world.AddModule(&ui);
    }

    Harness h;
    UiModule ui{h.world, UiModule::Options{.draw = false, .readDevices = false}};

    GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        GameObject* go = h.world.CreateObject(name);
        go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return go;
    }
    // A child rectangle with the given anchors, pivot, position and size.
    static RectTransform* MakeRect(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                                   Vec2 pivot, Vec2 pos, Vec2 size) {
        GameObject* go = parent->world->CreateObject(name, &parent->transform);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    // A centred image of `size` at canvas point `center` (the canvas being 640 x 360 by default).
    static Image* MakeImage(GameObject* parent, const std::string& name, Vec2 center, Vec2 size) {
        RectTransform* rt = MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
        return rt->gameObject->AddComponent<Image>();
    }
    // Press and release at one window point.
    void Tap(Vec2 p, int pointer = 0) {
        ui.Events().PointerDown(pointer, p);
        ui.Events().PointerUp(pointer, p);
    }
};

}  // namespace kal::test
