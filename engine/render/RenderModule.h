// The rendering module: the window, the GL context and the frame.
//
// The application makes one and adds it to the world after the other modules, so it draws
// after everything has moved. Headless it opens nothing and draws nothing, and every render
// component still works as data.
//
//     RenderModule render({.headless = false, .windowed = true});
//     std::string error;
//     if (!render.Open(error)) ...      // no window or no GL 3.3 / GL ES 3.0 context
//     world.AddModule(&render);
//
// Frame: the 3D view renders into an image of Screen::RenderWidth() x RenderHeight(), which is
// scaled into a window-sized image; the overlay passes draw on that; it is then shown. The last
// frame stays readable (ReadPixels, WriteScreenshot) until the next one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace kal {

namespace render {
struct LightSet;
}

struct RenderOptions {
    bool headless = false;
    // Keeps a window even when the game asks for full screen.
    bool windowed = false;
    // The window's first size, before the game asks for a resolution.
    int windowWidth = 1280;
    int windowHeight = 720;
    // Opens the window hidden (tests and benchmarks).
    bool hidden = false;
    // Test and benchmark use: no vertical sync wait when showing a frame.
    bool vsync = true;
    // Asks for a GL ES 3.0 context first (as on phones) instead of desktop GL 3.3.
    bool preferGles = false;
    // Samples per pixel of the 3D view (smooth edges at its low resolution); 0 or 1 for none.
    int multisample = 0;
    // Smooths the 3D view's edges with a filter over the finished picture (cheaper than
    // multisampling on software GL).
    bool edgeFilter = true;
    // Keeps a copy of each finished frame, which ReadPixels and WriteScreenshot read (a window's
    // own image cannot be read back once shown). Costs a copy of the frame; the game keeps none
    // unless it is to write a screenshot.
    bool keepFrame = true;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int batchedObjects = 0;  // static renderers drawn through their cells' batches
    int cells = 0;           // cells of static scenery in view and drawn
    int cellsChanged = 0;    // cells whose batches were rebuilt or recoloured for the frame
    int transparentObjects = 0;
};

// RGBA8 pixels of a frame, rows from the top.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Channel values at (x, y) with y counted from the top.
    const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class RenderModule : public EngineModule {
public:
    explicit RenderModule(RenderOptions options = {});
    ~RenderModule() override;
    RenderModule(const RenderModule&) = delete;
    RenderModule& operator=(const RenderModule&) = delete;

    // The module in use (the last one made and not yet gone), or null.
    static RenderModule* Current();

    // Opens the window and the GL context; headless it only succeeds. False with a reason.
    bool Open(std::string& error);
    bool Headless() const { return options_.headless; }
    bool HasGl() const;
    // The context is GL ES 3.0 rather than desktop GL.
    bool UsesGles() const;

    void Render() override;

    // The window's image of the last frame (3D view and overlays); empty when none was drawn or
    // frames are not kept.
    FramePixels ReadPixels() const;
    // Writes the last frame as a PNG. False with a reason (no frame drawn, headless, I/O).
    bool WriteScreenshot(const std::string& path, std::string& error) const;
    const RenderStats& Stats() const { return stats_; }

    // Used by Screen.
    int WindowWidth() const { return windowW_; }
    int WindowHeight() const { return windowH_; }
    void RequestResolution(int width, int height, bool fullscreen);

private:
    struct Gpu;
    void SyncWindow();
    void DrawScene(World* world);
    void SetFrameUniforms(const void* uniforms, const Mat4& viewProj, const Vec3& eye);
    // Lists the frame's point and spot lights that can reach what is in view.
    void GatherLights(World* world, const Vec3& eye, float reach);
    // The nearest of them (to the eye) that reach a box, at most kMaxDrawLights.
    void SelectLights(const Vec3& boundsMin, const Vec3& boundsMax, render::LightSet& out) const;
    // Draws index ranges of one mesh with one material and model matrix, lit by `lights`.
    void Draw(const MeshPtr& mesh, const Mat4& model, Material& material, const SubMesh* ranges, size_t rangeCount,
              const render::LightSet& lights);
    void DrawTransparent();
    // Draws the filtered view into the framebuffer `target` (0: the window's).
    void FilterEdges(unsigned int target);
    // Brings the view into `frame` (0: the window's framebuffer) unless it is there already,
    // draws the overlays over it and shows it.
    void ComposeFrame(unsigned int frame, bool viewInFrame);
    RenderOptions options_;
    std::unique_ptr<Gpu> gpu_;
    RenderStats stats_;
    int windowW_ = 640;
    int windowH_ = 360;
    RenderModule* previous_ = nullptr;
};

}  // namespace kal
