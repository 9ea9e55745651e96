/*
 * Checks how cameras, lights and render settings choose the one that counts, and how the screen
 * and the camera's projection behave without a window. Tests that need a scene register the render
 * components first and then build objects in a harness world, because creating components and
 * loading templates depend on that. The static lookups are asked again after objects are enabled,
 * disabled or destroyed, so the tests follow the choice as the scene changes. Destroyed objects
 * are looked for after a step of the harness.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "support/Harness.h"

namespace kal {
namespace {

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    RegisterRenderComponents();
    test::Harness h;
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Rendering(), nullptr);
    auto* plain = h.world.CreateObject("Plain")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
    // Rendering accepts an untagged camera when no tagged one is available, while Main stays null
    // without the tag.
    EXPECT_EQ(Camera::Rendering(), plain);
    GameObject* a = h.world.CreateObject("A");
    a->tag = "MainCamera";
    auto* ca = a->AddComponent<Camera>();
    GameObject* b = h.world.CreateObject("B");
    b->tag = "MainCamera";
    auto* cb = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), ca);
    ca->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), cb);
    // Switching off the object takes its camera out of the choice just as disabling the component
    // does.
    b->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Rendering(), plain);
    ca->SetEnabled(true);
    // The first camera wins again once it is enabled, so disabling it did not cost it its place in
    // the order.
    EXPECT_EQ(Camera::Main(), ca);
    h.world.Destroy(a);
    h.Step();
    EXPECT_EQ(Camera::Main(), nullptr);
}

// Lamps and headlights never become the scene's sun: the main light is the first directional one.
TEST(Light, MainIsTheFirstEnabledDirectionalLight) {
    RegisterRenderComponents();
    test::Harness h;
    auto* lamp = h.world.CreateObject("Lamp")->AddComponent<Light>();
    lamp->type = LightType::Point;
    auto* spot = h.world.CreateObject("Headlight")->AddComponent<Light>();
    spot->type = LightType::Spot;
    // Both lights are enabled, so it is their type alone that rules them out.
    EXPECT_EQ(Light::Main(), nullptr);
    // The type is not set here, so this also relies on a new light being directional.
    auto* sun = h.world.CreateObject("Sun")->AddComponent<Light>();
    EXPECT_EQ(Light::Main(), sun);
}

// Headless the screen is 640 x 360 and the camera's frame is left-handed: +X is to the right of
// the picture, +Y up, and things in front have a positive depth.
TEST(Camera, WorldToScreenPointIsLeftHanded) {
    RegisterRenderComponents();
    test::Harness h;
    EXPECT_EQ(Screen::Width(), 640);
    EXPECT_EQ(Screen::Height(), 360);
    GameObject* go = h.world.CreateObject("Cam");
    go->transform.SetPosition({0, 0, -10});
    auto* cam = go->AddComponent<Camera>();
    // The camera looks along +Z from -10, so the origin lands at half of 640 and half of 360, and
    // z is the distance of 10.
    const Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 320, 1e-3f);
    EXPECT_NEAR(centre.y, 180, 1e-3f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 320);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 0}).y, 180);
    // The point is ten units behind the camera, and the sign of z is what tells it from one in
    // front.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -20}).z, 0);
    // The top edge of a 60-degree view at distance 10 is at height 10 * tan(30 degrees).
    EXPECT_NEAR(cam->WorldToScreenPoint({0, 10 * std::tan(30 * math::kDeg2Rad), 0}).y, 360, 1e-2f);
    // Turned to look along +X, a point on +X is straight ahead.
    go->transform.SetPosition({0, 0, 0});
    // A turn of 90 degrees about Y carries forward from +Z to +X and right from +X to -Z.
    go->transform.SetEulerAngles({0, 90, 0});
    EXPECT_NEAR(cam->WorldToScreenPoint({5, 0, 0}).x, 320, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({5, 0, -1}).x, 320) << "-Z is to the right when looking along +X";
}

TEST(RenderSettings, ActiveIsTheLatestLiveComponentElseTheDefaults) {
    RegisterRenderComponents();
    test::Harness h;
    // The address of the defaults is kept so that the end of the test can show the very same
    // object is returned once no component is left.
    RenderSettings& defaults = RenderSettings::Active();
    auto* first = h.world.CreateObject("S1")->AddComponent<RenderSettings>();
    EXPECT_EQ(&RenderSettings::Active(), first);
    GameObject* second = h.world.CreateObject("S2");
    auto* s2 = second->AddComponent<RenderSettings>();
    EXPECT_EQ(&RenderSettings::Active(), s2);
    h.world.Destroy(second);
    h.Step();
    // With the latest component gone, the earlier one is active again and not the defaults.
    EXPECT_EQ(&RenderSettings::Active(), first);
    first->ambientSkyColor = Color(1, 1, 1, 1);
    first->ambientEquatorColor = Color(0.5f, 0.5f, 0.5f, 1);
    first->ambientGroundColor = Color(0, 0, 0, 1);
    EXPECT_EQ(first->AmbientFor({0, 1, 0}), Color(1, 1, 1, 1));
    EXPECT_EQ(first->AmbientFor({1, 0, 0}), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(first->AmbientFor({0, -1, 0}), Color(0, 0, 0, 1));
    // The height of 0.5 lies halfway between the equator's 0.5 and the sky's 1, which gives 0.5 +
    // 0.5 * 0.5 = 0.75. The vector is used as given, since scaled to length one it would yield the
    // full sky colour.
    EXPECT_NEAR(first->AmbientFor({0, 0.5f, 0}).r, 0.75f, 1e-6f);
    h.world.DestroyAll();
    EXPECT_EQ(&RenderSettings::Active(), &defaults);
}

TEST(Light, ScenesSetTheKindOfLightAsLightType) {
    // "type" names the component in scene data, so the kind of light goes by "lightType".
    RegisterRenderComponents();
    test::Harness h;
    h.assets.AddTemplate(R"({"name": "Lamp", "components": [
        {"type": "Light", "lightType": "Point", "range": 6, "intensity": 0.8, "color": [1, 0.9, 0.7, 1]}]})",
                         "Lamp.json");
    GameObject* lamp = h.world.Instantiate("Lamp");
    ASSERT_TRUE(lamp);
    auto* light = lamp->GetComponent<Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->type, LightType::Point);
    EXPECT_FLOAT_EQ(light->range, 6);
    EXPECT_FLOAT_EQ(light->intensity, 0.8f);
    EXPECT_EQ(Light::Main(), nullptr) << "a point light is not the scene's sun";
    try {
        // The fault must show when the template is added, before anything is created from it. The
        // failure below is reached only if nothing is thrown.
        h.assets.AddTemplate(R"({"name": "Bad", "components": [{"type": "Light", "lightType": "Laser"}]})", "Bad.json");
        ADD_FAILURE() << "an unknown kind of light loads";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("Directional, Point, Spot"), std::string::npos) << e.what();
    }
}

TEST(Screen, HeadlessResolutionFollowsTheRequest) {
    // No render module: the requested resolution is the screen.
    Screen::SetResolution(640, 360, true);
    EXPECT_EQ(Screen::Width(), 640);
    EXPECT_EQ(Screen::Height(), 360);
    EXPECT_EQ(Screen::RenderWidth(), 640);
    EXPECT_EQ(Screen::RenderHeight(), 360);
    EXPECT_TRUE(Screen::FullScreen());
    Screen::SetResolution(0, -5, false);  // ignored
    EXPECT_EQ(Screen::Width(), 640);
    // A refused size drops the whole request, so the false for full screen has no effect either.
    EXPECT_TRUE(Screen::FullScreen());
}

}  // namespace
}  // namespace kal
