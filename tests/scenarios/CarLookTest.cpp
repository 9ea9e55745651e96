// The car models as a player sees them in the city: the four templates parked along the avenue by
// day, each close up from the front and from behind, one driven with its driver seen from both of
// its cameras, and the row again by night with the lamps lit. The pictures go to $KAL_SHOT_DIR (or a
// temporary directory) for a person to judge; the test checks that each car draws in its place and
// that its lamps show by night.
#include <gtest/gtest.h>

#include <set>

#include "ShotSupport.h"
#include "app/Game.h"
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Clock.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Screen.h"
#include "game/input/InputManager.h"
#include "game/vehicles/Car.h"
#include "game/vehicles/VehicleLights.h"
#include "game/world/Atmosphere.h"
#include "support/Harness.h"

namespace kal {
namespace {

const char* const kCars[] = {"CR1", "CR2", "CR3", "car1Delivery"};
constexpr float kLaneX = 2.5f;
constexpr float kFirstZ = 20;
constexpr float kSpacing = 7;

class CarShow {
public:
    explicit CarShow(int hour) : assets(Assets::DefaultDir()) {
        RegisterAllComponents();
        assets.LoadAll();
        world.SetAssets(&assets);
        render = test::OpenTestRenderer();
        opened = render != nullptr;
        if (!opened) return;
        Clock::SetSource([hour] { return LocalTime{2026, 7, 10, hour, 0, 0}; });
        cam = world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateObject("SystemManager")->AddComponent<Atmosphere>()->Refresh();
        input = world.CreateObject("InputManager")->AddComponent<InputManager>();
        input->SetEnabled(false);
        world.Instantiate("City");
        for (int i = 0; i < 4; ++i) {
            GameObject* c = world.Instantiate(*assets.FindTemplate(kCars[i]), Place(i), math::Identity());
            c->name = kCars[i];
            cars.push_back(c->GetComponent<Car>());
        }
    }
    ~CarShow() {
        world.DestroyAll();
        Clock::SetSource({});
    }
    static Vec3 Place(int i) { return Vec3(kLaneX, 0.698f, kFirstZ + kSpacing * static_cast<float>(i)); }
    void Look(const Vec3& from, const Vec3& at) {
        cam->transform.SetParent(nullptr, false);
        cam->transform.SetPosition(from);
        cam->transform.LookAt(at);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.02f);
    }
    // Steps once and draws that frame (only the frames shot are drawn).
    FramePixels Shoot(const std::string& name) {
        Step(1);
        render->Render();
        std::string error;
        EXPECT_TRUE(render->WriteScreenshot((test::ShotDir(temp) / (name + ".png")).string(), error)) << error;
        return render->ReadPixels();
    }

    test::TempDir temp;
    World world;
    Assets assets;
    PhysicsWorld physics{world};
    std::unique_ptr<RenderModule> render;
    GameObject* cam = nullptr;
    InputManager* input = nullptr;
    std::vector<Car*> cars;
    bool opened = false;
};

// Distinct colours in a window of the picture: a car in it shows many, the empty street few.
size_t Colours(const FramePixels& f, int x0, int y0, int x1, int y1) {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            const uint8_t* px = f.At(x, y);
            seen.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
        }
    return seen.size();
}

// How many pixels of a window show a lamp: bright and warm, or a strong red (`dim`: seen through
// the tinted glass).
int LampPixels(const FramePixels& f, int x0, int y0, int x1, int y1, bool red, bool dim = false) {
    int n = 0;
    const int bright = dim ? 130 : 200;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* px = f.At(x, y);
            if (red ? (px[0] > bright && px[1] < px[0] / 4 && px[2] < px[0] / 4)
                    : (px[0] > 235 && px[1] > 225 && px[2] > 170))
                ++n;
        }
    return n;
}

TEST(CarLook, FourModelsParkedCloseUpAndDriven) {
    CarShow show(12);
    if (!show.opened) return;
    show.Step(2);
    show.Look({-4.5f, 2.4f, kFirstZ - 9}, {kLaneX, 0.6f, kFirstZ + 8});
    show.Shoot("CarModelsRow");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(kCars[i]);
        const Vec3 p = CarShow::Place(i);
        show.Look(p + Vec3(-3.2f, 1.5f, 4.6f), p + Vec3(0, 0.1f, 0));
        const FramePixels front = show.Shoot(std::string("CarModel") + kCars[i] + "Front");
        ASSERT_GT(front.width, 0);
        // The car fills the middle of the picture: paint, glass, lamps, tyres.
        EXPECT_GT(Colours(front, front.width / 3, front.height / 3, 2 * front.width / 3, 2 * front.height / 3), 40u);
        show.Look(p + Vec3(3.4f, 1.6f, -4.4f), p + Vec3(0, 0.2f, 0));
        show.Shoot(std::string("CarModel") + kCars[i] + "Back");
        show.Look(p + Vec3(-5.2f, 1.1f, 0), p + Vec3(0, 0.2f, 0));
        show.Shoot(std::string("CarModel") + kCars[i] + "Side");
    }
}

TEST(CarLook, DrivenWithItsDriverFromBothCameras) {
    CarShow show(12);
    if (!show.opened) return;
    Car* car = show.cars[1];
    car->SetState1();
    show.input->inputType = InputManager::kKeyboard;
    show.Step(60);
    ASSERT_TRUE(car->grounded);
    ASSERT_TRUE(car->playerAnimator->gameObject->ActiveInHierarchy());
    show.input->axis1 = 0.6f;  // the wheels and the steering wheel turned right
    show.Step(3);
    show.Shoot("CarDrivenFirstPerson");
    car->ThirdPerson();
    show.Step(80);
    show.Shoot("CarDrivenChase");
    car->CameraFree();
    const Vec3 p = car->transform->Position();
    show.Look(p + Vec3(-2.6f, 1.5f, 1.6f), p + Vec3(0, 0.3f, 0.2f));
    show.Shoot("CarDrivenDriverClose");
}

TEST(CarLook, ByNightTheLampsShow) {
    CarShow show(22);
    if (!show.opened) return;
    show.Step(2);
    const Vec3 p = CarShow::Place(0);
    show.Look(p + Vec3(0.4f, 1.2f, 7), p + Vec3(0, 0.2f, 0));
    const FramePixels front = show.Shoot("CarNightFront");
    ASSERT_GT(front.width, 0);
    EXPECT_GT(LampPixels(front, 0, 0, front.width, front.height, false), 40) << "headlights";
    const Vec3 q = CarShow::Place(3);
    show.Look(q + Vec3(-3.2f, 1.3f, -5.5f), q + Vec3(0, 0.3f, 0));
    const FramePixels back = show.Shoot("CarNightBack");
    EXPECT_GT(LampPixels(back, 0, 0, back.width, back.height, true), 40) << "tail lights";
    show.Look({-4.5f, 2.4f, kFirstZ - 9}, {kLaneX, 0.6f, kFirstZ + 8});
    show.Shoot("CarModelsNight");
    // From the driver's seat of the hatchback, the sedan's tail lights ahead.
    Car* car = show.cars[0];
    car->SetState1();
    show.Step(30);
    const FramePixels seat = show.Shoot("CarNightFirstPerson");
    EXPECT_GT(LampPixels(seat, 0, 0, seat.width, seat.height, true, true), 20) << "the tail lights ahead";
}

}  // namespace
}  // namespace kal

namespace kal {
namespace {

// Mean brightness (0 to 255) of a small square of the picture around a point of the world.
float Brightness(const FramePixels& f, const Camera& camera, const Vec3& at) {
    const Vec3 s = camera.WorldToScreenPoint(at);
    const int cx = static_cast<int>(s.x), cy = f.height - 1 - static_cast<int>(s.y);
    float sum = 0;
    int n = 0;
    for (int y = std::max(0, cy - 4); y <= std::min(f.height - 1, cy + 4); ++y)
        for (int x = std::max(0, cx - 4); x <= std::min(f.width - 1, cx + 4); ++x) {
            const uint8_t* px = f.At(x, y);
            sum += (px[0] + px[1] + px[2]) / 3.0f;
            ++n;
        }
    return n ? sum / n : 0;
}

// By night every vehicle's headlight lights the road ahead of it and its tail light reddens the
// road behind; by day both are off. Each vehicle is looked at with only its own lights on.
TEST(CarLook, ByNightTheHeadlightsLightTheRoadAhead) {
    {  // one renderer at a time
        CarShow show(22);
        if (!show.opened) return;
        GameObject* bike = show.world.Instantiate(*show.assets.FindTemplate("MT1"), Vec3(-kLaneX, 0.6f, kFirstZ + 60),
                                                  math::Identity());
        show.Step(2);
        std::vector<VehicleLights*> all;
        for (Car* c : show.cars) all.push_back(c->GetComponent<VehicleLights>());
        all.push_back(bike->GetComponent<VehicleLights>());
        for (VehicleLights* l : all) {
            ASSERT_TRUE(l && l->Headlight() && l->TailLight());
            EXPECT_FALSE(l->Headlight()->Enabled()) << "parked";
        }
        // Ridden, its lights come on.
        Vehicle* ridden = Vehicle::Of(show.cars[3]->gameObject);
        ridden->SetState1();
        show.Step(2);
        EXPECT_TRUE(all[3]->Headlight()->Enabled() && all[3]->TailLight()->Enabled());
        ridden->SetState0();
        show.Step(2);
        EXPECT_FALSE(all[3]->Headlight()->Enabled()) << "parked again";
        for (VehicleLights* l : all) l->parkedLightsOn = true;
        auto only = [&](VehicleLights* on) {
            for (VehicleLights* l : all) {
                l->Headlight()->SetEnabled(l == on);
                l->TailLight()->SetEnabled(l == on);
            }
        };
        const Camera& camera = *show.cam->GetComponent<Camera>();
        struct Case {
            const char* name;
            VehicleLights* lights;
        };
        for (const Case& c : {Case{"Car", all[3]}, Case{"Motorbike", all[4]}}) {
            SCOPED_TRACE(c.name);
            const Vec3 p = c.lights->transform->Position();
            const Vec3 ground(p.x, 0.02f, p.z);
            show.Look(p + Vec3(-1.2f, 2.8f, -7), p + Vec3(0, 0, 8));
            only(c.lights);
            const FramePixels lit = show.Shoot(std::string("VehicleLightsNight") + c.name);
            only(nullptr);
            const FramePixels dark = show.Shoot(std::string("VehicleLightsNightOff") + c.name);
            EXPECT_GT(Brightness(lit, camera, ground + Vec3(0, 0, 6)),
                      Brightness(dark, camera, ground + Vec3(0, 0, 6)) + 25)
                << "the road ahead";
            const Vec3 behind = ground + Vec3(0.8f, 0, c.lights == all[3] ? -2.6f : -1.3f);
            EXPECT_GT(Brightness(lit, camera, behind), Brightness(dark, camera, behind) + 4) << "the road behind";
        }
    }
    CarShow day(12);
    if (!day.opened) return;
    day.Step(2);
    auto* dayLights = day.cars[3]->GetComponent<VehicleLights>();
    ASSERT_TRUE(dayLights && dayLights->Headlight());
    EXPECT_FALSE(dayLights->Headlight()->Enabled());
    EXPECT_FALSE(dayLights->TailLight()->Enabled());
}

}  // namespace
}  // namespace kal
