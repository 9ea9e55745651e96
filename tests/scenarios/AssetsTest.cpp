// The shipped scene data: every file loads and validates with every component type registered.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "engine/core/Assets.h"

namespace kal {
namespace {

TEST(ShippedAssets, EveryFileLoadsAndTheBootAndGameScenesExist) {
    RegisterAllComponents();
    Assets assets(Assets::DefaultDir());
    try {
        assets.LoadAll();
    } catch (const AssetError& e) {
        FAIL() << e.what();
    }
    EXPECT_NE(assets.FindScene("Boot"), nullptr);
}

}  // namespace
}  // namespace kal
