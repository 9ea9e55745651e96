// A bare world with the input module reading injected events only.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "support/Harness.h"

namespace kal::test {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::SetQuiet(true);
        Open({});
    }
    void TearDown() override {
        Close();
        log::SetQuiet(false);
    }
    // Closes the module already open, so a test can call this again with its own desc, as the
    // replay tests do; devices is turned off whatever the caller passed.
    void Open(InputModuleDesc desc) {
        Close();
        desc.devices = false;
        module = std::make_unique<InputModule>(desc);
        std::string error;
        ASSERT_TRUE(module->Start(error)) << error;
        h.world.AddModule(module.get());
    }
    // The world was given a plain pointer, so the module is removed from it before being
    // destroyed.
    void Close() {
        if (!module) return;
        h.world.RemoveModule(module.get());
        module.reset();
    }

    Harness h;
    std::unique_ptr<InputModule> module;
};

}  // namespace kal::test
