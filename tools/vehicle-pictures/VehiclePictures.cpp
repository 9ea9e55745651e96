// Renders a picture of every stock vehicle from its template, as the game draws it, into
// assets/pictures/vehicles/<name>.png (the purchase panel's "Purchased" page and the garage list
// show them, and sharing saves them).
//
//     build/default/tools/vehicle-pictures/kal_vehicle_pictures           # writes the pictures
//     build/default/tools/vehicle-pictures/kal_vehicle_pictures --check   # fails if one is stale
//
// Each vehicle stands parked on a light floor in a soft studio light and is seen three-quarters
// from the front, framed by its own size. The frame renders at twice the picture's size and is
// averaged down, which smooths the edges. A stock vehicle without a template yet is skipped.
// Needs a GL context: SDL_VIDEODRIVER=offscreen works without a display.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Picture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "game/save/Database.h"

namespace kal {
namespace {

constexpr int kWidth = 480, kHeight = 270;  // the picture; rendered at twice this
constexpr float kFieldOfView = 30;
const Color kBackground{0.93f, 0.90f, 0.84f, 1};

// The stock vehicles' names, which are their templates' names, in stock order.
std::vector<std::string> StockNames() {
    std::vector<std::string> names;
    for (const MotorbikeData& m : Database::DefaultState(Database::kDefaultJson).stockMotorbikes)
        names.push_back(m.name);
    return names;
}

void Studio(World& world) {
    GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = kFieldOfView;
    camera->backgroundColor = kBackground;
    GameObject* sun = world.CreateObject("Sun");
    sun->transform.SetEulerAngles(Vec3(50, -35, 0));
    sun->AddComponent<Light>()->intensity = 0.9f;
    auto* light = world.CreateObject("Lighting")->AddComponent<RenderSettings>();
    light->ambientSkyColor = Color(1, 1, 1, 1);
    light->ambientEquatorColor = Color(0.95f, 0.94f, 0.92f, 1);
    light->ambientGroundColor = Color(0.8f, 0.78f, 0.75f, 1);
    light->ambientIntensity = 0.55f;
    GameObject* floor = world.CreateObject("Floor");
    floor->SetActive(false);  // the renderer reads its materials when it wakes
    auto* mesh = floor->AddComponent<MeshFilter>();
    mesh->shape = "cylinder";
    mesh->size = Vec3(60, 0.02f, 60);
    floor->transform.SetPosition(Vec3(0, -0.01f, 0));
    MaterialDesc paint;
    paint.name = "StudioFloor";
    paint.color = Color(0.66f, 0.63f, 0.58f, 1);
    floor->AddComponent<MeshRenderer>()->materials = {paint};
    floor->SetActive(true);
}

// Puts the camera where the whole vehicle fills the frame, three-quarters from its front right.
void Frame(GameObject& vehicle) {
    Vec3 lo(1e9f), hi(-1e9f);
    for (MeshRenderer* r : vehicle.GetComponentsInChildren<MeshRenderer>()) {
        Vec3 a, b;
        if (!r->WorldBounds(a, b)) continue;
        lo = glm::min(lo, a), hi = glm::max(hi, b);
    }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float radius = glm::length(hi - lo) * 0.5f;
    const float distance = radius / std::sin(kFieldOfView * 0.5f * math::kDeg2Rad) * 0.78f;
    const Vec3 from = centre + glm::normalize(Vec3(1.0f, 0.32f, 1.15f)) * distance;
    Camera* cam = Camera::Main();
    cam->transform->SetPositionAndRotation(from, math::LookRotation(centre - from));
}

Picture Shrink(const FramePixels& frame) {
    Picture out{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += frame.At(2 * x + dx, 2 * y + dy)[c];
                out.rgba[(static_cast<size_t>(y) * kWidth + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

// Mean absolute difference per channel; the committed picture counts as current below 1.5.
double Difference(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / static_cast<double>(a.rgba.size());
}

int Run(bool check) {
    RegisterAllComponents();
    World world;
    Assets assets(Assets::DefaultDir());
    try {
        assets.LoadAll();
    } catch (const AssetError& e) {
        std::fprintf(stderr, "vehicle-pictures: %s\n", e.what());
        return 2;
    }
    world.SetAssets(&assets);
    RenderModule render(
        {.windowed = true, .windowWidth = 2 * kWidth, .windowHeight = 2 * kHeight, .hidden = true, .vsync = false});
    std::string error;
    if (!render.Open(error)) {
        std::fprintf(stderr, "vehicle-pictures: no renderer: %s\n", error.c_str());
        return 2;
    }
    world.AddModule(&render);
    Screen::SetResolution(2 * kWidth, 2 * kHeight, false);
    Studio(world);
    const std::filesystem::path dir = std::filesystem::path(assets.Dir()) / "pictures" / "vehicles";
    std::filesystem::create_directories(dir);
    int stale = 0, made = 0;
    for (const std::string& name : StockNames()) {
        const Template* t = assets.FindTemplate(name);
        if (!t) {
            std::printf("vehicle-pictures: no template \"%s\" yet, no picture\n", name.c_str());
            continue;
        }
        GameObject* vehicle = world.Instantiate(*t);
        world.Step(1.0f / 60);
        Frame(*vehicle);
        world.Step(1.0f / 60);
        const Picture picture = Shrink(render.ReadPixels());
        world.Destroy(vehicle);
        world.Step(1.0f / 60);
        const std::string path = (dir / (name + ".png")).string();
        std::string why;
        Picture have;
        const auto bytes = FileIo::ReadAll(path, why);
        const bool current = bytes && DecodePicture(*bytes, have, why) && Difference(have, picture) < 1.5;
        ++made;
        if (current) continue;
        ++stale;
        if (check) {
            std::printf("vehicle-pictures: %s is out of date\n", path.c_str());
            continue;
        }
        std::vector<uint8_t> png;
        if (!EncodePng(picture, png, why) || !FileIo::WriteAtomically(path, png, why)) {
            std::fprintf(stderr, "vehicle-pictures: cannot write %s: %s\n", path.c_str(), why.c_str());
            return 2;
        }
        std::printf("vehicle-pictures: wrote %s\n", path.c_str());
    }
    world.DestroyAll();
    world.RemoveModule(&render);
    std::printf("vehicle-pictures: %d pictures, %d %s\n", made, stale, check ? "out of date" : "rewritten");
    return check && stale ? 1 : 0;
}

}  // namespace
}  // namespace kal

int main(int argc, char** argv) {
    bool check = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--check") {
            check = true;
        } else {
            std::fprintf(stderr, "usage: kal_vehicle_pictures [--check]\n");
            return 2;
        }
    }
    return kal::Run(check);
}
