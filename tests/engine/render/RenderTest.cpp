// Rendering through a real GL context on SDL's offscreen driver (software GL, deterministic).
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <fstream>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderIndex.h"
#include "engine/render/RenderModule.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"
#include "support/Harness.h"

namespace kal {
namespace {

int Channel(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

void ExpectPixel(const FramePixels& f, int x, int y, Color c, const std::string& what = {}) {
    const uint8_t* p = f.At(x, y);
    const int tolerance = 2;
    EXPECT_NEAR(p[0], Channel(c.r), tolerance) << what << ": red at " << x << "," << y;
    EXPECT_NEAR(p[1], Channel(c.g), tolerance) << what << ": green at " << x << "," << y;
    EXPECT_NEAR(p[2], Channel(c.b), tolerance) << what << ": blue at " << x << "," << y;
}

MaterialDesc Desc(const char* name, Color c, bool transparent = false, bool unlit = false) {
    MaterialDesc s;
    s.name = name;
    s.color = c;
    s.transparent = transparent;
    s.unlit = unlit;
    return s;
}

// A small test scene: a camera at (0, 0, -5) looking along +Z at whatever the test adds.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        Open(SmallWindow());
    }
    static RenderOptions SmallWindow() {
        RenderOptions o;
        o.windowWidth = 640;
        o.windowHeight = 360;
        return o;
    }
    void Open(RenderOptions o) {
        o.hidden = true;
        o.vsync = false;
        render = std::make_unique<RenderModule>(o);
        std::string error;
        ASSERT_TRUE(render->Open(error)) << error;
        h.world.AddModule(render.get());
        settings = h.world.CreateObject("Lighting")->AddComponent<RenderSettings>();
        GameObject* cam = h.world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform.SetPosition({0, 0, -5});
        camera = cam->AddComponent<Camera>();
        camera->backgroundColor = Color(0.5411765f, 0.6f, 0.5901961f, 1);
    }
    void TearDown() override {
        h.world.DestroyAll();
        if (render) h.world.RemoveModule(render.get());
        render.reset();
    }
    MeshRenderer* Box(const char* name, Vec3 position, Vec3 size, MaterialDesc desc, bool isStatic = false) {
        GameObject* go = h.world.CreateObject(name);
        go->isStatic = isStatic;
        go->transform.SetPosition(position);
        go->AddComponent<MeshFilter>()->size = size;
        auto* r = go->AddComponent<MeshRenderer>();
        r->SetSharedMaterial(SharedMaterialFor(desc, {}));
        return r;
    }
    FramePixels Frame() {
        h.Step();
        return render->ReadPixels();
    }

    test::Harness h;
    std::unique_ptr<RenderModule> render;
    RenderSettings* settings = nullptr;
    Camera* camera = nullptr;
};

// The background takes the camera's colour and a box facing the camera takes the colour the
// lighting rule gives: albedo x (ambient for its normal + light colour x intensity x N.L).
TEST_F(RenderTest, BackgroundAndLitBoxHaveTheExpectedColours) {
    settings->ambientSkyColor = Color(0.9f, 0.9f, 0.9f, 1);
    settings->ambientEquatorColor = Color(0.2f, 0.25f, 0.3f, 1);
    settings->ambientGroundColor = Color(0.1f, 0.1f, 0.1f, 1);
    GameObject* sun = h.world.CreateObject("Sun");
    sun->transform.SetEulerAngles({30, 20, 0});
    auto* light = sun->AddComponent<Light>();
    light->color = Color(1, 0.9f, 0.8f, 1);
    light->intensity = 0.6f;
    const MaterialDesc red = Desc("Red", Color(0.8f, 0.4f, 0.2f, 1));
    Box("Box", {0, 0, 0}, {2, 2, 2}, red);

    const FramePixels f = Frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 360);
    ExpectPixel(f, 5, 5, camera->backgroundColor);
    ExpectPixel(f, 634, 354, camera->backgroundColor);

    // The face towards the camera has the normal (0, 0, -1): equator ambient, N.L = d.z.
    const Vec3 d = glm::normalize(light->Direction());
    ASSERT_GT(d.z, 0.5f);
    const float diffuse = light->intensity * d.z;
    const Color amb = settings->ambientEquatorColor;
    const Color expected(0.8f * (amb.r + 1.0f * diffuse), 0.4f * (amb.g + 0.9f * diffuse),
                         0.2f * (amb.b + 0.8f * diffuse));
    ExpectPixel(f, 320, 180, expected);
    ExpectPixel(f, 300, 160, expected);
}

TEST_F(RenderTest, UnlitDisabledAndFoggedObjects) {
    MeshRenderer* green = Box("Green", {-1.5f, 0, 0}, {1, 1, 1}, Desc("Green", Color(0, 1, 0, 1), false, true));
    MeshRenderer* hidden = Box("Hidden", {1.5f, 0, 0}, {1, 1, 1}, Desc("Blue", Color(0, 0, 1, 1), false, true));
    hidden->SetEnabled(false);
    FramePixels f = Frame();
    const Vec3 g = camera->WorldToScreenPoint({-1.5f, 0, -0.5f});
    const Vec3 b = camera->WorldToScreenPoint({1.5f, 0, -0.5f});
    ExpectPixel(f, static_cast<int>(g.x), 360 - static_cast<int>(g.y), Color(0, 1, 0));
    ExpectPixel(f, static_cast<int>(b.x), 360 - static_cast<int>(b.y), camera->backgroundColor);

    hidden->SetEnabled(true);
    settings->fog = true;
    settings->fogColor = Color(1, 0, 0, 1);
    settings->fogStartDistance = 0;
    settings->fogEndDistance = 3;  // both boxes lie beyond it: full fog colour
    f = Frame();
    ExpectPixel(f, static_cast<int>(b.x), 360 - static_cast<int>(b.y), Color(1, 0, 0));
    ExpectPixel(f, 5, 5, camera->backgroundColor, "fog does not paint the background");
    (void)green;
}

// Point and spot lights add N.L x colour x intensity x (1 - (d / range)^2)^2, a spot only inside
// its cone; nothing lies beyond the range. The same on batched scenery and on objects of their own.
TEST_F(RenderTest, PointAndSpotLightsLightWhatTheyReach) {
    settings->ambientSkyColor = settings->ambientEquatorColor = settings->ambientGroundColor = Color(0, 0, 0, 1);
    camera->backgroundColor = Color(0, 0, 0, 1);
    auto lamp = [&](const char* name, LightType type, Vec3 at, float range) {
        GameObject* go = h.world.CreateObject(name);
        go->transform.SetPosition(at);
        auto* l = go->AddComponent<Light>();
        l->type = type;
        l->color = Color(1, 1, 1, 1);
        l->range = range;
        l->spotAngle = 40;
        return l;
    };
    const Color grey(0.8f, 0.8f, 0.8f, 1);
    for (bool isStatic : {true, false}) {
        SCOPED_TRACE(isStatic ? "batched" : "on its own");
        MeshRenderer* wall = Box("Wall", {0, 0, 2}, {12, 6, 0.1f}, Desc("Wall", grey), isStatic);
        Light* point = lamp("Point", LightType::Point, {-2.5f, 0, 1}, 2.5f);
        Light* spot = lamp("Spot", LightType::Spot, {2.5f, 0, 1}, 4);
        auto at = [&](Vec3 p) {
            const Vec3 s = camera->WorldToScreenPoint(p);
            return std::pair<int, int>(static_cast<int>(s.x), 360 - static_cast<int>(s.y));
        };
        const FramePixels f = Frame();
        auto [px, py] = at({-2.5f, 0, 1.95f});
        const float fade = std::pow(1 - std::pow(0.95f / 2.5f, 2.0f), 2.0f);
        ExpectPixel(f, px, py, Color(0.8f * fade, 0.8f * fade, 0.8f * fade), "facing the point light");
        auto [qx, qy] = at({-2.5f, 2.6f, 1.95f});
        ExpectPixel(f, qx, qy, Color(0, 0, 0), "beyond the point light's range");
        auto [sx, sy] = at({2.5f, 0, 1.95f});
        const float spotFade = std::pow(1 - std::pow(0.95f / 4.0f, 2.0f), 2.0f);
        ExpectPixel(f, sx, sy, Color(0.8f * spotFade, 0.8f * spotFade, 0.8f * spotFade), "in the spot's cone");
        auto [ox, oy] = at({4.0f, 0, 1.95f});
        ExpectPixel(f, ox, oy, Color(0, 0, 0), "outside the spot's cone");

        point->SetEnabled(false);
        spot->gameObject->SetActive(false);
        const FramePixels dark = Frame();
        ExpectPixel(dark, px, py, Color(0, 0, 0), "a disabled light");
        ExpectPixel(dark, sx, sy, Color(0, 0, 0), "an inactive light");
        h.world.Destroy(wall->gameObject);
        h.world.Destroy(point->gameObject);
        h.world.Destroy(spot->gameObject);
        h.Step();
    }
}

// Two half-transparent panes, the nearer one made first: drawn back to front the red one in
// front covers the blue one behind, giving (0.5, 0, 0.25); the wrong order would give
// (0.25, 0, 0.5).
TEST_F(RenderTest, TransparentSurfacesBlendBackToFront) {
    camera->backgroundColor = Color(0, 0, 0, 1);
    Box("Near", {0, 0, 0}, {2, 2, 0.01f}, Desc("RedGlass", Color(1, 0, 0, 0.5f), true, true));
    Box("Far", {0, 0, 1}, {2, 2, 0.01f}, Desc("BlueGlass", Color(0, 0, 1, 0.5f), true, true));
    const FramePixels f = Frame();
    ExpectPixel(f, 320, 180, Color(0.5f, 0, 0.25f));
    EXPECT_EQ(render->Stats().transparentObjects, 2);
}

// Static objects are merged into batches and must look exactly as if drawn one by one.
TEST_F(RenderTest, StaticBatchesDrawTheSamePicture) {
    GameObject* sun = h.world.CreateObject("Sun");
    sun->transform.SetEulerAngles({40, -30, 0});
    sun->AddComponent<Light>();
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 12; ++i) {
        const MaterialDesc desc =
            Desc(i % 2 ? "A" : "B", i % 2 ? Color(0.9f, 0.2f, 0.1f, 1) : Color(0.1f, 0.3f, 0.9f, 1));
        boxes.push_back(Box("B", {-2.5f + (i % 6), (i / 6) - 0.5f, 0}, {0.8f, 0.8f, 0.8f}, desc));
        boxes.back()->transform->SetEulerAngles({10.0f * i, 20.0f * i, 0});
    }
    const FramePixels single = Frame();
    EXPECT_EQ(render->Stats().batchedObjects, 0);
    const int singleCalls = render->Stats().drawCalls;
    for (MeshRenderer* r : boxes) r->gameObject->isStatic = true;
    Frame();  // the renderer notices the change and batches from the next frame on
    const FramePixels batched = Frame();
    EXPECT_EQ(render->Stats().batchedObjects, 12);
    EXPECT_EQ(render->Stats().drawCalls, 1) << "one draw: the materials' colours are in the vertices";
    EXPECT_GT(singleCalls, 2);
    int differing = 0;
    for (size_t i = 0; i < single.rgba.size(); ++i) differing += std::abs(single.rgba[i] - batched.rgba[i]) > 2;
    EXPECT_LE(differing, 20) << "batched and single pictures differ";
    // A static object that moves after all is rebatched at its new place.
    boxes[0]->transform->SetPosition({0, 0, -3});
    const FramePixels moved = Frame();
    const uint8_t* centre = moved.At(320, 180);
    const uint8_t* bg = single.At(5, 5);
    EXPECT_FALSE(centre[0] == bg[0] && centre[1] == bg[1] && centre[2] == bg[2]);
    // Disabled, it leaves the batch and the picture behind it shows again.
    boxes[0]->SetEnabled(false);
    const FramePixels hidden = Frame();
    EXPECT_EQ(render->Stats().batchedObjects, 11);
    EXPECT_TRUE(std::equal(hidden.At(320, 180), hidden.At(320, 180) + 3, single.At(320, 180)));
}

// Static scenery lies in cells: showing or hiding it changes no cell, a move or a colour change
// changes only the cells concerned, and cells out of reach (beyond the far plane, or fully in a
// fog of the sky's colour) are not drawn.
TEST_F(RenderTest, StaticCellsChangeOnlyWhereTheirSceneryChanges) {
    const Color colours[3] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
    const char* names[3] = {"Left", "Middle", "Right"};
    // One cell apart, far enough that all three are in view.
    const float step = render::kCellSize, depth = 80, front = depth - 5;
    MeshRenderer* boxes[3];
    for (int i = 0; i < 3; ++i)
        boxes[i] =
            Box(names[i], {-step + step * i, 0, depth}, {10, 10, 10}, Desc(names[i], colours[i], false, true), true);
    auto pixelAt = [&](const FramePixels& f, Vec3 p) {
        const Vec3 s = camera->WorldToScreenPoint(p);
        const uint8_t* px = f.At(static_cast<int>(s.x), 359 - static_cast<int>(s.y));
        return Color(px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1);
    };
    auto shows = [&](const FramePixels& f, Vec3 p, Color c) {
        const Color got = pixelAt(f, p);
        return std::abs(got.r - c.r) < 0.02f && std::abs(got.g - c.g) < 0.02f && std::abs(got.b - c.b) < 0.02f;
    };
    FramePixels f = Frame();
    EXPECT_EQ(render->Stats().batchedObjects, 3);
    EXPECT_EQ(render->Stats().cells, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shows(f, {-step + step * i, 0, front}, colours[i])) << names[i];
    Frame();
    EXPECT_EQ(render->Stats().cellsChanged, 0) << "nothing changed";

    boxes[1]->SetEnabled(false);
    f = Frame();
    EXPECT_EQ(render->Stats().cellsChanged, 0) << "hiding rebuilds nothing";
    EXPECT_EQ(render->Stats().batchedObjects, 2);
    EXPECT_TRUE(shows(f, {0, 0, front}, camera->backgroundColor));
    EXPECT_TRUE(shows(f, {step, 0, front}, colours[2]));
    boxes[1]->SetEnabled(true);
    f = Frame();
    EXPECT_EQ(render->Stats().cellsChanged, 0) << "showing rebuilds nothing";
    EXPECT_TRUE(shows(f, {0, 0, front}, colours[1]));

    boxes[1]->transform->SetPosition({0, 12, depth});
    f = Frame();
    EXPECT_EQ(render->Stats().cellsChanged, 1) << "a move within its cell";
    EXPECT_TRUE(shows(f, {0, 12, front}, colours[1]));
    EXPECT_TRUE(shows(f, {0, 0, front}, camera->backgroundColor));
    boxes[2]->transform->SetPosition({-step, 12, depth});
    f = Frame();
    EXPECT_EQ(render->Stats().cellsChanged, 2) << "from its cell into the left one";
    EXPECT_TRUE(shows(f, {-step, 12, front}, colours[2]));

    // A shared material's colour changed by code reaches the batch's vertices.
    boxes[0]->SharedMaterial()->color = Color(1, 1, 0, 1);
    f = Frame();
    EXPECT_TRUE(shows(f, {-step, 0, front}, Color(1, 1, 0, 1)));
    EXPECT_EQ(render->Stats().cellsChanged, 1);

    Box("BeyondTheFarPlane", {0, 0, 1500}, {600, 600, 6}, Desc("Far", Color(1, 1, 1, 1), false, true), true);
    f = Frame();
    EXPECT_EQ(render->Stats().cells, 2);
    // Fog of another colour than the sky: everything is drawn, in the fog's colour.
    settings->fog = true;
    settings->fogStartDistance = 0;
    settings->fogEndDistance = 20;
    settings->fogColor = Color(1, 0, 1, 1);
    f = Frame();
    EXPECT_EQ(render->Stats().cells, 2);
    EXPECT_TRUE(shows(f, {step, 0, front}, camera->backgroundColor)) << "the right box is gone from here";
    EXPECT_TRUE(shows(f, {-step, 0, front}, Color(1, 0, 1, 1)));
    // The sky's colour: what lies wholly beyond the fog's end would show as sky, so it is not drawn.
    settings->fogColor = camera->backgroundColor;
    const FramePixels fogged = Frame();
    EXPECT_EQ(render->Stats().cells, 0);
    EXPECT_TRUE(shows(fogged, {-step, 0, front}, camera->backgroundColor));
}

// A static object with a see-through part: the solid part is batched, the pane drawn over it.
TEST_F(RenderTest, StaticObjectsWithSeeThroughPartsBlendOverTheirBatch) {
    camera->backgroundColor = Color(0, 0, 0, 1);
    GameObject* go = h.world.CreateObject("Shop");
    go->isStatic = true;
    auto* filter = go->AddComponent<MeshFilter>();
    filter->parts = {MeshPart{"box", {2, 2, 2}, {0, 0, 1}, {0, 0, 0}, 0},
                     MeshPart{"box", {2, 2, 0.01f}, {0, 0, -0.5f}, {0, 0, 0}, 1}};
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetSharedMaterials({SharedMaterialFor(Desc("Wall", Color(1, 0, 0, 1), false, true), {}),
                           SharedMaterialFor(Desc("Glass", Color(0, 0, 1, 0.5f), true, true), {})});
    Frame();
    const FramePixels f = Frame();
    EXPECT_EQ(render->Stats().batchedObjects, 1);
    EXPECT_EQ(render->Stats().transparentObjects, 1);
    ExpectPixel(f, 320, 180, Color(0.5f, 0, 0.5f));
}

// A picture shows upright and reads left to right on a face seen from the front: a 2 x 2
// picture whose top row is red, green and bottom row blue, white lands in those quadrants.
TEST_F(RenderTest, PicturesShowUprightAndUnmirrored) {
    camera->backgroundColor = Color(0, 0, 0, 1);
    auto picture = std::make_shared<Texture>(
        2, 2, std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, "quad");
    picture->smooth = false;
    MeshRenderer* board = Box("Board", {0, 0, 0}, {4, 4, 0.1f}, Desc("Board", Color::White(), false, true));
    board->GetMaterial()->mainTexture = picture;
    const FramePixels f = Frame();
    const Vec3 topLeft = camera->WorldToScreenPoint({-1, 1, -0.05f});
    const Vec3 bottomRight = camera->WorldToScreenPoint({1, -1, -0.05f});
    auto at = [&](const Vec3& p) { return std::pair{static_cast<int>(p.x), 359 - static_cast<int>(p.y)}; };
    auto [x0, y0] = at(topLeft);
    auto [x1, y1] = at(bottomRight);
    ExpectPixel(f, x0, y0, Color(1, 0, 0), "top left");
    ExpectPixel(f, x1, y0, Color(0, 1, 0), "top right");
    ExpectPixel(f, x0, y1, Color(0, 0, 1), "bottom left");
    ExpectPixel(f, x1, y1, Color(1, 1, 1), "bottom right");
}

// The shaders are written for GL ES 3.00 too (phones): the same frame comes out the same.
TEST_F(RenderTest, GlesContextDrawsTheSameFrame) {
    GameObject* sun = h.world.CreateObject("Sun");
    sun->transform.SetEulerAngles({30, 20, 0});
    sun->AddComponent<Light>();
    Box("Box", {0, 0, 0}, {2, 1, 1}, Desc("Red", Color(0.8f, 0.4f, 0.2f, 1)))->transform->SetEulerAngles({20, 30, 0});
    const FramePixels desktop = Frame();
    ASSERT_FALSE(render->UsesGles());
    h.world.DestroyAll();
    h.world.RemoveModule(render.get());
    render.reset();
    RenderOptions o = SmallWindow();
    o.preferGles = true;
    Open(o);
    ASSERT_TRUE(render->UsesGles());
    GameObject* sun2 = h.world.CreateObject("Sun");
    sun2->transform.SetEulerAngles({30, 20, 0});
    sun2->AddComponent<Light>();
    Box("Box", {0, 0, 0}, {2, 1, 1}, Desc("Red", Color(0.8f, 0.4f, 0.2f, 1)))->transform->SetEulerAngles({20, 30, 0});
    const FramePixels es = Frame();
    ASSERT_EQ(es.rgba.size(), desktop.rgba.size());
    int differing = 0;
    for (size_t i = 0; i < es.rgba.size(); ++i) differing += std::abs(es.rgba[i] - desktop.rgba[i]) > 2;
    EXPECT_LE(differing, 20);
}

// The 3D view renders at the requested 640 x 360 and is scaled into a larger window, while
// overlays draw at the window's own resolution; a resized window keeps both right.
TEST_F(RenderTest, ResolutionScalesTheViewAndOverlaysUseTheWindow) {
    h.world.DestroyAll();
    h.world.RemoveModule(render.get());
    render.reset();
    RenderOptions o;
    o.windowed = true;
    o.windowWidth = 1280;
    o.windowHeight = 720;
    Open(o);
    Screen::SetResolution(640, 360, true);
    EXPECT_EQ(Screen::Width(), 1280);
    EXPECT_EQ(Screen::Height(), 720);
    EXPECT_EQ(Screen::RenderWidth(), 640);
    EXPECT_EQ(Screen::RenderHeight(), 360);
    Box("Box", {0, 0, 0}, {2, 2, 2}, Desc("Green", Color(0, 1, 0, 1), false, true));

    int seenW = 0, seenH = 0;
    const int handle = AddOverlayPass([&](int w, int hgt) {
        seenW = w;
        seenH = hgt;
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);  // one window pixel, bottom-left
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    });
    FramePixels f = Frame();
    EXPECT_EQ(seenW, 1280);
    EXPECT_EQ(seenH, 720);
    ASSERT_EQ(f.width, 1280);
    ExpectPixel(f, 0, 719, Color(1, 1, 1), "the overlay's pixel");
    ExpectPixel(f, 1, 719, camera->backgroundColor, "a 3D pixel would cover two window pixels");
    ExpectPixel(f, 640, 360, Color(0, 1, 0));

    // A square window: the view keeps 360 rows and becomes square, so nothing is stretched.
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 800);
    f = Frame();
    RemoveOverlayPass(handle);
    EXPECT_EQ(seenW, 800);
    EXPECT_EQ(Screen::RenderWidth(), 360);
    EXPECT_EQ(Screen::RenderHeight(), 360);
    ASSERT_EQ(f.width, 800);
    ExpectPixel(f, 400, 400, Color(0, 1, 0));
    // The box's edge is at the same distance from the centre across and down.
    auto greenRun = [&](int dx, int dy) {
        int n = 0;
        for (int x = 400, y = 400; x >= 0 && x < 800 && y >= 0 && y < 800 && f.At(x, y)[1] > 200 && f.At(x, y)[0] < 50;
             x += dx, y += dy)
            ++n;
        return n;
    };
    EXPECT_NEAR(greenRun(1, 0), greenRun(0, 1), 3);
    f = Frame();
    EXPECT_EQ(seenW, 800) << "a removed pass no longer runs";
    Screen::SetResolution(640, 360, false);
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheLastFrame) {
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(render->WriteScreenshot((dir.Path() / "none.png").string(), error));
    EXPECT_NE(error.find("no frame"), std::string::npos) << error;
    Frame();
    const std::string path = (dir.Path() / "shot.png").string();
    ASSERT_TRUE(render->WriteScreenshot(path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    EXPECT_FALSE(render->WriteScreenshot((dir.Path() / "missing" / "x.png").string(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// As the game draws: no copy of the frame is kept, so the view (filtered, and scaled when the
// window is larger) and the overlays go straight into the window's own framebuffer, and there is
// nothing to read back afterwards.
TEST_F(RenderTest, WithoutAKeptFrameTheViewIsDrawnInTheWindow) {
    for (const int windowWidth : {640, 1280}) {
        SCOPED_TRACE(windowWidth);
        h.world.DestroyAll();
        h.world.RemoveModule(render.get());
        render.reset();
        RenderOptions o;
        o.windowed = true;
        o.windowWidth = windowWidth;
        o.windowHeight = windowWidth * 9 / 16;
        o.keepFrame = false;
        Open(o);
        Screen::SetResolution(640, 360, false);
        Box("Box", {0, 0, 0}, {2, 2, 2}, Desc("Green", Color(0, 1, 0, 1), false, true));
        GLint boundThere = -1;
        uint8_t centre[4] = {}, corner[4] = {};
        const int handle = AddOverlayPass([&](int w, int hgt) {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundThere);
            glReadPixels(w / 2, hgt / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, corner);
        });
        const FramePixels f = Frame();
        RemoveOverlayPass(handle);
        EXPECT_EQ(boundThere, 0) << "the overlays are drawn in the window";
        EXPECT_EQ(centre[1], 255) << "the box is in the window under the overlays";
        EXPECT_LT(centre[0], 3);
        EXPECT_NEAR(corner[0], Channel(camera->backgroundColor.r), 2) << "and the background around it";
        EXPECT_TRUE(f.rgba.empty());
        std::string error;
        test::TempDir dir;
        EXPECT_FALSE(render->WriteScreenshot((dir.Path() / "shot.png").string(), error));
        EXPECT_NE(error.find("not kept"), std::string::npos) << error;
    }
}

TEST(RenderHeadless, DrawsNothingAndSaysSo) {
    RegisterRenderComponents();
    test::Harness h;
    RenderModule render({.headless = true});
    std::string error;
    ASSERT_TRUE(render.Open(error));
    h.world.AddModule(&render);
    EXPECT_FALSE(render.HasGl());
    GameObject* go = h.world.CreateObject("Box");
    go->AddComponent<MeshFilter>();
    go->AddComponent<MeshRenderer>()->GetMaterial()->color = Color(1, 0, 0, 1);
    h.world.CreateObject("Cam")->AddComponent<Camera>();
    h.Step(3);
    EXPECT_TRUE(render.ReadPixels().rgba.empty());
    EXPECT_FALSE(render.WriteScreenshot("/tmp/never-written.png", error));
    EXPECT_NE(error.find("headless"), std::string::npos);
    EXPECT_EQ(Screen::Width(), 640);
    h.world.DestroyAll();
    h.world.RemoveModule(&render);
}

}  // namespace
}  // namespace kal
