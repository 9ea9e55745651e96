// Sections: window and context · GPU meshes · the 3D view · scaling, overlays and showing · reading the frame
#include "engine/render/RenderModule.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Picture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/RenderIndex.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"

namespace kal {

namespace render {

// The point and spot lights of one draw: indices into the frame's list, nearest to the eye first.
struct LightSet {
    int count = 0;
    uint16_t index[kMaxDrawLights] = {};
    bool operator==(const LightSet& o) const { return count == o.count && std::equal(index, index + count, o.index); }
};

}  // namespace render

namespace {
RenderModule* current = nullptr;

struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0, cbo = 0;
    bool colored = false;  // has a colour per vertex (otherwise white)
};

struct Uniforms {
    GLuint program = 0;
    GLint viewProj, model, normalMatrix, color, unlit, tex, sky, equator, ground, lightDir, lightColor, cameraPos, fog,
        fogColor;
    GLint lightCount, lightPos, lightTint, lightSpot, lightCone;
    // The values last set this frame: the software driver revalidates on every change, so
    // repeated values are not set again.
    bool known = false;
    Mat4 lastModel{1.0f};
    Color lastColor;
    bool lastUnlit = false;
    render::LightSet lastLights;
};

// One cell seen this frame.
struct CellDraw {
    const render::Cell* cell;
    float distance;
    render::LightSet lights;
};

// One sub-mesh of a renderer drawn on its own. The mesh and the matrix stay where they are (the
// filter's mesh, the transform's matrix) for the frame: nothing runs between listing and drawing.
struct DrawItem {
    const MeshPtr* mesh;
    const Mat4* model;
    Material* material;
    SubMesh sub;
    float distance;
    render::LightSet lights;
};

// A point or spot light of the frame, as the shader takes it.
struct FrameLight {
    Vec3 position;
    float range;
    Vec3 tint;       // colour times intensity
    Vec3 direction;  // a spot's
    float cosOuter, cosInner;
    float distance;  // from the eye to its reach (0 when the eye is inside it)
};

}  // namespace

struct RenderModule::Gpu {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;
    // Untextured and textured surfaces (sampling costs much on software GL, so plain colours skip
    // it), each without and with point and spot lights (the lights' loop slows every pixel of a
    // program on software GL, even when no light is set), and each for meshes without and with a
    // colour per vertex (the static batches; every value carried from the corners to the pixels
    // costs per triangle on software GL): index textured + 2 x lit + 4 x coloured.
    Uniforms programs[8]{};
    int inUse = -1;
    GLuint white = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    // The multisampled image the 3D view is drawn into when edges are smoothed, resolved into the
    // scene image above; samples 0 when off.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int msW = 0, msH = 0, msSamples = 0, samples = 0;
    // The edge filter and the image it writes (the view's size), when edges are smoothed by it.
    GLuint edgeProgram = 0, edgeVao = 0, edgeFbo = 0, edgeColor = 0;
    GLint edgeTexel = -1;
    int edgeW = 0, edgeH = 0;
    GLuint frameFbo = 0, frameColor = 0;
    int frameW = 0, frameH = 0;
    bool hasFrame = false;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unique_ptr<render::RenderIndex> index;
    GLuint boundVao = 0, boundTexture = 0;
    // Per-frame lists, kept to reuse their memory.
    std::vector<DrawItem> opaque, transparent;
    std::vector<CellDraw> cells;
    // The frame's point and spot lights that can reach what is drawn, nearest to the eye first.
    std::vector<FrameLight> lights;
    // The frame's merged see-through meshes and the white material they are drawn with.
    std::shared_ptr<Mesh> merged = std::make_shared<Mesh>();
    MeshPtr mergedOwner = merged;
    std::unique_ptr<Material> mergedLook = std::make_unique<Material>("Merged");
    // On software GL the pixels of what is handed over are drawn on other threads while this one
    // goes on preparing the next draws, but a batch of draws is only handed over when flushed:
    // the view is flushed every so many triangles (0: only at the end, right for GPUs, tile-based
    // ones above all, for which a flush in the middle of a picture costs).
    int flushTriangles = 0;
    int sinceFlush = 0;
    int64_t frames = 0;
};

// ---- window and context -------------------------------------------------------------------------

RenderModule::RenderModule(RenderOptions options) : options_(options) {
    previous_ = current;
    current = this;
}

RenderModule::~RenderModule() {
    if (gpu_ && gpu_->index) {
        if (render::Listener() == gpu_->index.get()) render::SetListener(nullptr);
        gpu_->index.reset();
    }
    if (gpu_) {
        if (gpu_->context) {
            for (auto& [key, m] : gpu_->meshes) {
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
                glDeleteBuffers(1, &m.cbo);
            }
            for (const Uniforms& u : gpu_->programs) glDeleteProgram(u.program);
            glDeleteTextures(1, &gpu_->white);
            glDeleteFramebuffers(1, &gpu_->sceneFbo);
            glDeleteTextures(1, &gpu_->sceneColor);
            glDeleteRenderbuffers(1, &gpu_->sceneDepth);
            glDeleteFramebuffers(1, &gpu_->msFbo);
            glDeleteRenderbuffers(1, &gpu_->msColor);
            glDeleteRenderbuffers(1, &gpu_->msDepth);
            glDeleteProgram(gpu_->edgeProgram);
            glDeleteVertexArrays(1, &gpu_->edgeVao);
            glDeleteFramebuffers(1, &gpu_->edgeFbo);
            glDeleteTextures(1, &gpu_->edgeColor);
            glDeleteFramebuffers(1, &gpu_->frameFbo);
            glDeleteTextures(1, &gpu_->frameColor);
            render::SetGlContext(false);
            SDL_GL_DeleteContext(gpu_->context);
        }
        if (gpu_->window) SDL_DestroyWindow(gpu_->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (current == this) current = previous_;
}

RenderModule* RenderModule::Current() { return current; }

bool RenderModule::HasGl() const { return gpu_ && gpu_->context; }

namespace {

SDL_GLContext MakeContext(SDL_Window* window, bool es) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    return SDL_GL_CreateContext(window);
}

}  // namespace

// How many triangles of the view are handed to a software rasteriser at a time (measured on the
// city frame: 2,000 to 5,000 gain alike, over a millisecond against one hand-over at the end;
// 8,000 loses most of it).
constexpr int kSoftwareFlushTriangles = 3000;

bool RenderModule::Open(std::string& error) {
    if (options_.headless || gpu_) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return false;
    }
    gpu_ = std::make_unique<Gpu>();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // depth lives in the 3D view's own image
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.hidden) flags |= SDL_WINDOW_HIDDEN;
    gpu_->window = SDL_CreateWindow("Kalvudrin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    std::max(1, options_.windowWidth), std::max(1, options_.windowHeight), flags);
    if (!gpu_->window) {
        error = std::string("cannot open the window: ") + SDL_GetError() + " (--headless runs without one)";
        return false;
    }
    // Desktop GL 3.3 first, GL ES 3.0 (phones) otherwise; the shaders are written for both.
    for (bool es : {options_.preferGles, !options_.preferGles}) {
        gpu_->context = MakeContext(gpu_->window, es);
        if (gpu_->context) {
            gpu_->es = es;
            break;
        }
    }
    if (!gpu_->context) {
        error = std::string("cannot make an OpenGL 3.3 or OpenGL ES 3.0 context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(gpu_->window, gpu_->context);
    SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
    render::SetGlContext(true);
    for (int variant = 0; variant < 8; ++variant) {
        Uniforms& u = gpu_->programs[variant];
        u.program = render::BuildProgram(gpu_->es, (variant & 1) != 0, (variant & 2) != 0, (variant & 4) != 0, error);
        if (!u.program) return false;
        const GLuint p = u.program;
        u.viewProj = glGetUniformLocation(p, "uViewProj");
        u.model = glGetUniformLocation(p, "uModel");
        u.normalMatrix = glGetUniformLocation(p, "uNormalMatrix");
        u.color = glGetUniformLocation(p, "uColor");
        u.unlit = glGetUniformLocation(p, "uUnlit");
        u.tex = glGetUniformLocation(p, "uTex");
        u.sky = glGetUniformLocation(p, "uSky");
        u.equator = glGetUniformLocation(p, "uEquator");
        u.ground = glGetUniformLocation(p, "uGround");
        u.lightDir = glGetUniformLocation(p, "uLightDir");
        u.lightColor = glGetUniformLocation(p, "uLightColor");
        u.cameraPos = glGetUniformLocation(p, "uCameraPos");
        u.fog = glGetUniformLocation(p, "uFog");
        u.fogColor = glGetUniformLocation(p, "uFogColor");
        u.lightCount = glGetUniformLocation(p, "uLightCount");
        u.lightPos = glGetUniformLocation(p, "uLightPos");
        u.lightTint = glGetUniformLocation(p, "uLightTint");
        u.lightSpot = glGetUniformLocation(p, "uLightSpot");
        u.lightCone = glGetUniformLocation(p, "uLightCone");
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    gpu_->samples = std::min(std::max(options_.multisample, 0), static_cast<int>(maxSamples));
    if (const char* forced = std::getenv("KAL_MSAA")) gpu_->samples = std::min(std::atoi(forced), int(maxSamples));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && std::strstr(renderer, "llvmpipe")) gpu_->flushTriangles = kSoftwareFlushTriangles;
    if (const char* forced = std::getenv("KAL_FLUSH_TRIANGLES")) gpu_->flushTriangles = std::atoi(forced);
    bool edgeFilter = options_.edgeFilter;
    if (const char* forced = std::getenv("KAL_EDGE_FILTER")) edgeFilter = std::atoi(forced) != 0;
    if (edgeFilter) {
        gpu_->edgeProgram = render::BuildEdgeFilter(gpu_->es, error);
        if (!gpu_->edgeProgram) return false;
        glUseProgram(gpu_->edgeProgram);
        glUniform1i(glGetUniformLocation(gpu_->edgeProgram, "uScene"), 0);
        gpu_->edgeTexel = glGetUniformLocation(gpu_->edgeProgram, "uTexel");
        glGenVertexArrays(1, &gpu_->edgeVao);
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gpu_->white);
    glBindTexture(GL_TEXTURE_2D, gpu_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // From now on the index hears of every renderer; the ones enabled before are taken in now.
    gpu_->index = std::make_unique<render::RenderIndex>();
    render::SetListener(gpu_->index.get());
    for (MeshRenderer* r : render::Renderers().items) gpu_->index->RendererEnabled(r);
    SyncWindow();
    if (Screen::FullScreen())  // asked for before the window opened
        RequestResolution(Screen::RenderWidth(), Screen::RenderHeight(), true);
    return true;
}

bool RenderModule::UsesGles() const { return gpu_ && gpu_->es; }

void RenderModule::RequestResolution(int width, int height, bool fullscreen) {
    if (!gpu_ || !gpu_->window) return;
    if (options_.windowed) fullscreen = false;
    if (fullscreen) {
        SDL_SetWindowFullscreen(gpu_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(gpu_->window, 0);
        // With --windowed the player's window keeps its size; the game's own windowed request
        // gets a window of the requested size.
        if (!options_.windowed) SDL_SetWindowSize(gpu_->window, width, height);
    }
    SyncWindow();
}

void RenderModule::SyncWindow() {
    if (!gpu_ || !gpu_->window) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(gpu_->window, &w, &h);
    windowW_ = std::max(1, w);
    windowH_ = std::max(1, h);
}

// ---- GPU meshes ---------------------------------------------------------------------------------

namespace {

GpuMesh& Upload(std::unordered_map<const Mesh*, GpuMesh>& cache, const Mesh* mesh, const MeshPtr& owner) {
    GpuMesh& g = cache[mesh];
    const bool stale = g.owner.expired() || g.owner.lock().get() != mesh;
    if (g.vao && !stale && g.version == mesh->Version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    if (owner) g.owner = owner;
    g.version = mesh->Version();
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                 mesh->vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * sizeof(uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // Without colours the attribute takes its constant value, white (set each frame).
    g.colored = !mesh->vertices.empty() && mesh->colors.size() == mesh->vertices.size();
    if (g.colored) {
        if (!g.cbo) glGenBuffers(1, &g.cbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.cbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->colors.size() * sizeof(Color)), mesh->colors.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Color), nullptr);
    } else {
        glDisableVertexAttribArray(3);
    }
    return g;
}

// Drops the GPU copies of meshes that no longer exist.
void CollectMeshes(std::unordered_map<const Mesh*, GpuMesh>& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            glDeleteBuffers(1, &it->second.cbo);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- the 3D view -------------------------------------------------------------------------------

// Plane-side test of a world box against the view frustum (planes from the view-projection).
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& vp) {
        const Mat4 m = glm::transpose(vp);
        planes[0] = m[3] + m[0];
        planes[1] = m[3] - m[0];
        planes[2] = m[3] + m[1];
        planes[3] = m[3] - m[1];
        planes[4] = m[3] + m[2];
        planes[5] = m[3] - m[2];
    }
    bool Sees(const Vec3& min, const Vec3& max) const {
        for (const Vec4& p : planes) {
            const Vec3 farthest(p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z);
            if (glm::dot(Vec3(p), farthest) + p.w < 0) return false;
        }
        return true;
    }
};

void SetColor3(GLint loc, const Color& c, float scale = 1) { glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale); }

}  // namespace

namespace {

void EnsureTarget(GLuint& fbo, GLuint& color, GLuint* depth, int& haveW, int& haveH, int w, int h) {
    if (fbo && haveW == w && haveH == h) return;
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!color) glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth) {
        if (!*depth) glGenRenderbuffers(1, depth);
        glBindRenderbuffer(GL_RENDERBUFFER, *depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
    }
    haveW = w;
    haveH = h;
}

void EnsureMultisampled(GLuint& fbo, GLuint& color, GLuint& depth, int& haveW, int& haveH, int& haveSamples, int w,
                        int h, int samples) {
    if (fbo && haveW == w && haveH == h && haveSamples == samples) return;
    if (!fbo) glGenFramebuffers(1, &fbo);
    if (!color) glGenRenderbuffers(1, &color);
    if (!depth) glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    haveW = w;
    haveH = h;
    haveSamples = samples;
}

}  // namespace

void RenderModule::Render() {
    if (!gpu_ || !gpu_->context) return;
    Gpu& g = *gpu_;
    SDL_GL_MakeCurrent(g.window, g.context);
    SyncWindow();
    stats_ = {};
    World* world = World::Current();
    DrawScene(world);
    if (g.samples > 1) {
        // Resolves the samples into the scene image (same size: a plain resolve).
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.sceneFbo);
        glBlitFramebuffer(0, 0, g.msW, g.msH, 0, 0, g.sceneW, g.sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // The frame is drawn where it is shown, unless a copy is kept to be read back; the view's
    // last pass writes straight into it when the view has the window's size (no copy then).
    GLuint frame = 0;
    if (options_.keepFrame) {
        EnsureTarget(g.frameFbo, g.frameColor, nullptr, g.frameW, g.frameH, windowW_, windowH_);
        frame = g.frameFbo;
    }
    const bool viewInFrame = g.edgeProgram && g.sceneW == windowW_ && g.sceneH == windowH_;
    if (g.edgeProgram) {
        if (!viewInFrame) EnsureTarget(g.edgeFbo, g.edgeColor, nullptr, g.edgeW, g.edgeH, g.sceneW, g.sceneH);
        FilterEdges(viewInFrame ? frame : g.edgeFbo);
    }
    ComposeFrame(frame, viewInFrame);
    if (++g.frames % 300 == 0) CollectMeshes(g.meshes);
}

// How far scenery can show: the far plane, and nearer where the fog covers everything beyond
// its end in the very colour of the sky (the surface would show as background).
float DrawDistance(const Camera& camera) {
    float reach = camera.farClipPlane;
    const RenderSettings& rs = RenderSettings::Active();
    const Color& bg = camera.backgroundColor;
    if (rs.fog && rs.fogColor.r == bg.r && rs.fogColor.g == bg.g && rs.fogColor.b == bg.b)
        reach = std::min(reach, std::max(rs.fogEndDistance, 0.0f) + 1);  // 1: a margin for rounding
    return reach;
}

void RenderModule::DrawScene(World* world) {
    Gpu& g = *gpu_;
    const int w = std::max(1, Screen::RenderWidth()), h = std::max(1, Screen::RenderHeight());
    EnsureTarget(g.sceneFbo, g.sceneColor, &g.sceneDepth, g.sceneW, g.sceneH, w, h);
    if (g.samples > 1) {
        EnsureMultisampled(g.msFbo, g.msColor, g.msDepth, g.msW, g.msH, g.msSamples, w, h, g.samples);
        glBindFramebuffer(GL_FRAMEBUFFER, g.msFbo);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
    }
    glViewport(0, 0, w, h);
    Camera* camera = world ? Camera::Rendering() : nullptr;
    const Color bg = camera ? camera->backgroundColor : Color::Black();
    glClearColor(bg.r, bg.g, bg.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    const Mat4 viewProj = camera->ProjectionMatrix(static_cast<float>(w) / h) * camera->ViewMatrix();
    const Frustum frustum(viewProj);
    const Vec3 eye = camera->transform->Position();
    const float reach = DrawDistance(*camera);
    auto seen = [&](const Vec3& min, const Vec3& max) {
        return frustum.Sees(min, max) && render::DistanceToBox(eye, min, max) <= reach;
    };
    GatherLights(world, eye, reach);
    for (Uniforms& u : g.programs) {
        glUseProgram(u.program);
        SetFrameUniforms(&u, viewProj, eye);
        u.known = false;
    }
    g.inUse = 1;
    g.sinceFlush = 0;
    g.boundVao = 0;
    g.boundTexture = 0;
    glActiveTexture(GL_TEXTURE0);
    glVertexAttrib4f(3, 1, 1, 1, 1);

    render::WorldIndex* index = g.index ? g.index->Prepare(world) : nullptr;
    stats_.batchedObjects = index ? index->shownBatched : 0;
    g.opaque.clear();
    g.transparent.clear();
    g.cells.clear();
    if (index) {
        for (render::Region* region : index->regionList) {
            if (!region->shown || !seen(region->boundsMin, region->boundsMax)) continue;
            for (render::Cell* cell : region->cells)
                if (cell->shown && seen(cell->boundsMin, cell->boundsMax)) {
                    g.index->Refresh(*index, *cell);
                    g.cells.push_back({cell, render::DistanceToBox(eye, cell->boundsMin, cell->boundsMax), {}});
                    SelectLights(cell->boundsMin, cell->boundsMax, g.cells.back().lights);
                }
        }
        for (render::RendererSlot* slot : index->single) {
            if (!slot) continue;
            MeshRenderer* r = slot->renderer;
            const MeshPtr& mesh = r->GetMesh();
            if (!mesh || mesh->vertices.empty()) continue;
            // Marked static since it was enabled: batched from the next frame on.
            if (!slot->batched && r->gameObject->isStatic) g.index->RequestBatching(*slot);
            Vec3 bmin, bmax;
            r->WorldBounds(bmin, bmax);
            if (!seen(bmin, bmax)) continue;
            const auto& mats = r->SharedMaterials();
            const Mat4& model = r->transform->LocalToWorld();
            const float distance = glm::length((bmin + bmax) * 0.5f - eye);
            render::LightSet lights;
            SelectLights(bmin, bmax, lights);
            for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
                Material* mat = mats[std::min(s, mats.size() - 1)].get();
                if (mesh->subMeshes[s].indexCount == 0) continue;
                if (mat->transparent)
                    g.transparent.push_back({&mesh, &model, mat, mesh->subMeshes[s], distance, lights});
                else if (!slot->batched) g.opaque.push_back({&mesh, &model, mat, mesh->subMeshes[s], distance, lights});
            }
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Fronts are the faces whose corners run clockwise on screen: the left-handed frame's rule.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    // Nearest first, renderers of their own and then the cells: hidden pixels then fail the depth
    // test before they are shaded, which is most of the cost on software GL.
    auto nearer = [](const auto& a, const auto& b) { return a.distance < b.distance; };
    std::stable_sort(g.opaque.begin(), g.opaque.end(), nearer);
    for (const DrawItem& d : g.opaque) Draw(*d.mesh, *d.model, *d.material, &d.sub, 1, d.lights);
    std::stable_sort(g.cells.begin(), g.cells.end(), nearer);
    stats_.cells = static_cast<int>(g.cells.size());
    stats_.cellsChanged = index ? index->changedCells : 0;
    static const Mat4 identity(1.0f);
    for (const CellDraw& c : g.cells)
        for (const render::CellBatch& b : c.cell->batches)
            if (!b.runs.empty()) Draw(MeshPtr(b.mesh), identity, *b.material, b.runs.data(), b.runs.size(), c.lights);

    // Farthest first, so nearer see-through surfaces blend over farther ones.
    std::stable_sort(g.transparent.begin(), g.transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawTransparent();
    stats_.transparentObjects = static_cast<int>(g.transparent.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

namespace {

// Small see-through meshes (light halos) are merged into one stream, in the order they are drawn:
// a run of them that look alike (picture, lighting) is then one draw instead of one each.
constexpr size_t kMergedVertexLimit = 64;

bool Mergeable(const DrawItem& d) { return (*d.mesh)->vertices.size() <= kMergedVertexLimit; }

bool Alike(const Material& a, const Material& b) {
    const Texture* ta = a.mainTexture && a.mainTexture->Width() > 0 ? a.mainTexture.get() : nullptr;
    const Texture* tb = b.mainTexture && b.mainTexture->Width() > 0 ? b.mainTexture.get() : nullptr;
    return ta == tb && a.unlit == b.unlit;
}

// Appends one item's triangles in world space, its material's colour in the vertices.
void AppendWorld(Mesh& out, const DrawItem& d) {
    const Mesh& in = **d.mesh;
    const Mat4& model = *d.model;
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    for (const Vertex& v : in.vertices) {
        out.vertices.push_back({Vec3(model * Vec4(v.position, 1)), normalMatrix * v.normal, v.uv});
        out.colors.push_back(d.material->color);
    }
    for (uint32_t k = d.sub.firstIndex; k < d.sub.firstIndex + d.sub.indexCount; ++k)
        out.indices.push_back(base + in.indices[k]);
}

}  // namespace

void RenderModule::DrawTransparent() {
    Gpu& g = *gpu_;
    static const Mat4 identity(1.0f);
    Mesh& merged = *g.merged;
    merged.vertices.clear();
    merged.colors.clear();
    merged.indices.clear();
    const std::vector<DrawItem>& items = g.transparent;
    // First the merged runs' triangles (one upload), then every draw in order.
    struct Run {
        size_t first, last;  // items
        SubMesh range;       // in the merged mesh; empty when the items are drawn one by one
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        if (Mergeable(items[i]))
            while (j < items.size() && Mergeable(items[j]) && Alike(*items[j].material, *items[i].material)) ++j;
        Run run{i, j, {0, 0}};
        if (j - i > 1) {
            run.range.firstIndex = static_cast<uint32_t>(merged.indices.size());
            for (size_t k = i; k < j; ++k) AppendWorld(merged, items[k]);
            run.range.indexCount = static_cast<uint32_t>(merged.indices.size()) - run.range.firstIndex;
        }
        runs.push_back(run);
        i = j;
    }
    merged.MarkChanged();
    for (const Run& run : runs) {
        if (run.range.indexCount == 0) {
            for (size_t k = run.first; k < run.last; ++k) {
                const DrawItem& d = items[k];
                Draw(*d.mesh, *d.model, *d.material, &d.sub, 1, d.lights);
            }
            continue;
        }
        // White: the colours are in the vertices.
        Material& look = *g.mergedLook;
        look.mainTexture = items[run.first].material->mainTexture;
        look.unlit = items[run.first].material->unlit;
        Draw(g.mergedOwner, identity, look, &run.range, 1, items[run.first].lights);
    }
}

namespace {

void SetLightUniforms(const Uniforms* uniforms, const std::vector<FrameLight>& all, const render::LightSet& set) {
    const Uniforms& u = *uniforms;
    glUniform1i(u.lightCount, set.count);
    if (set.count == 0) return;
    float pos[render::kMaxDrawLights * 4], tint[render::kMaxDrawLights * 3], spot[render::kMaxDrawLights * 4],
        cone[render::kMaxDrawLights * 2];
    for (int i = 0; i < set.count; ++i) {
        const FrameLight& l = all[set.index[i]];
        std::copy_n(&Vec4(l.position, 1.0f / l.range)[0], 4, pos + i * 4);
        std::copy_n(&l.tint[0], 3, tint + i * 3);
        std::copy_n(&Vec4(l.direction, 0)[0], 4, spot + i * 4);
        cone[i * 2] = l.cosOuter;
        cone[i * 2 + 1] = l.cosInner;
    }
    glUniform4fv(u.lightPos, set.count, pos);
    glUniform3fv(u.lightTint, set.count, tint);
    glUniform4fv(u.lightSpot, set.count, spot);
    glUniform2fv(u.lightCone, set.count, cone);
}

}  // namespace

void RenderModule::SetFrameUniforms(const void* uniforms, const Mat4& viewProj, const Vec3& eye) {
    const Uniforms& u = *static_cast<const Uniforms*>(uniforms);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform1i(u.tex, 0);
    const RenderSettings& rs = RenderSettings::Active();
    SetColor3(u.sky, rs.ambientSkyColor, rs.ambientIntensity);
    SetColor3(u.equator, rs.ambientEquatorColor, rs.ambientIntensity);
    SetColor3(u.ground, rs.ambientGroundColor, rs.ambientIntensity);
    if (Light* light = Light::Main()) {
        const Vec3 d = glm::normalize(light->Direction());
        glUniform3f(u.lightDir, d.x, d.y, d.z);
        SetColor3(u.lightColor, light->color, light->intensity);
    } else {
        glUniform3f(u.lightDir, 0, -1, 0);
        glUniform3f(u.lightColor, 0, 0, 0);
    }
    glUniform3f(u.cameraPos, eye.x, eye.y, eye.z);
    glUniform3f(u.fog, rs.fogStartDistance, rs.fogEndDistance, rs.fog ? 1.0f : 0.0f);
    SetColor3(u.fogColor, rs.fogColor);
}

void RenderModule::GatherLights(World* world, const Vec3& eye, float reach) {
    std::vector<FrameLight>& out = gpu_->lights;
    out.clear();
    for (Light* l : render::Lights().items) {
        if (l->type == LightType::Directional || l->intensity <= 0 || l->range <= 0) continue;
        if (!l->gameObject || l->gameObject->world != world || !l->IsActiveAndEnabled()) continue;
        FrameLight f;
        f.position = l->transform->Position();
        f.range = l->range;
        f.distance = std::max(0.0f, glm::length(f.position - eye) - f.range);
        if (f.distance > reach) continue;
        f.tint = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        f.direction = glm::normalize(l->Direction());
        if (l->type == LightType::Spot) {
            const float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            f.cosOuter = std::cos(half);
            f.cosInner = std::cos(half * 0.8f);
        } else {
            f.cosOuter = -2;  // every direction is inside
            f.cosInner = -1;
        }
        out.push_back(f);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FrameLight& a, const FrameLight& b) { return a.distance < b.distance; });
    // The index is 16 bits; far more lights than this cannot be told apart on screen anyway.
    if (out.size() > 4096) out.resize(4096);
}

void RenderModule::SelectLights(const Vec3& boundsMin, const Vec3& boundsMax, render::LightSet& out) const {
    out.count = 0;
    const std::vector<FrameLight>& lights = gpu_->lights;
    for (size_t i = 0; i < lights.size() && out.count < render::kMaxDrawLights; ++i)
        if (render::DistanceToBox(lights[i].position, boundsMin, boundsMax) < lights[i].range)
            out.index[out.count++] = static_cast<uint16_t>(i);
}

void RenderModule::Draw(const MeshPtr& mesh, const Mat4& model, Material& material, const SubMesh* ranges,
                        size_t rangeCount, const render::LightSet& lights) {
    Gpu& g = *gpu_;
    const GpuMesh& gm = Upload(g.meshes, mesh.get(), mesh);
    const bool textured = material.mainTexture && material.mainTexture->Width() > 0;
    const int variant = (textured ? 1 : 0) + (lights.count > 0 && !material.unlit ? 2 : 0) + (gm.colored ? 4 : 0);
    Uniforms& u = g.programs[variant];
    if (g.inUse != variant) {
        glUseProgram(u.program);
        g.inUse = variant;
    }
    if (!u.known || u.lastModel != model) {
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        glUniformMatrix4fv(u.model, 1, GL_FALSE, &model[0][0]);
        glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
        u.lastModel = model;
    }
    const Color& c = material.color;
    if (!u.known || u.lastColor != c) {
        glUniform4f(u.color, c.r, c.g, c.b, c.a);
        u.lastColor = c;
    }
    if (!u.known || u.lastUnlit != material.unlit) {
        glUniform1f(u.unlit, material.unlit ? 1.0f : 0.0f);
        u.lastUnlit = material.unlit;
    }
    // Unlit surfaces ignore the lights: whatever set is in force serves them.
    if (variant >= 2 && (!u.known || !(u.lastLights == lights))) {
        SetLightUniforms(&u, g.lights, lights);
        u.lastLights = lights;
    }
    u.known = true;
    // GlName() uploads when needed and leaves the texture bound.
    const GLuint texture = textured ? material.mainTexture->GlName() : 0;
    if (texture) {
        g.boundTexture = texture;
    } else if (g.boundTexture != g.white) {
        glBindTexture(GL_TEXTURE_2D, g.white);
        g.boundTexture = g.white;
    }
    if (g.boundVao != gm.vao) {
        glBindVertexArray(gm.vao);
        g.boundVao = gm.vao;
    }
    for (size_t i = 0; i < rangeCount; ++i) {
        const SubMesh& sub = ranges[i];
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(sub.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(sub.indexCount / 3);
        g.sinceFlush += static_cast<int>(sub.indexCount / 3);
    }
    if (g.flushTriangles > 0 && g.sinceFlush >= g.flushTriangles) {
        glFlush();
        g.sinceFlush = 0;
    }
}

// ---- scaling, overlays and showing --------------------------------------------------------------

void RenderModule::FilterEdges(unsigned int target) {
    Gpu& g = *gpu_;
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, g.sceneW, g.sceneH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(g.edgeProgram);
    g.inUse = -1;
    glUniform2f(g.edgeTexel, 1.0f / g.sceneW, 1.0f / g.sceneH);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.sceneColor);
    g.boundTexture = g.sceneColor;
    glBindVertexArray(g.edgeVao);
    g.boundVao = g.edgeVao;
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

void RenderModule::ComposeFrame(unsigned int frame, bool viewInFrame) {
    Gpu& g = *gpu_;
    if (!viewInFrame) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.edgeProgram ? g.edgeFbo : g.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame);
        glBlitFramebuffer(0, 0, g.sceneW, g.sceneH, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame);
    glBindVertexArray(0);
    for (const render::OverlayEntry& e : std::vector<render::OverlayEntry>(render::Overlays())) {
        glViewport(0, 0, windowW_, windowH_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        e.pass(windowW_, windowH_);
    }
    if (frame) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, windowW_, windowH_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        g.hasFrame = true;
    }
    SDL_GL_SwapWindow(g.window);
}

// ---- reading the frame --------------------------------------------------------------------------

FramePixels RenderModule::ReadPixels() const {
    FramePixels out;
    if (!gpu_ || !gpu_->hasFrame) return out;
    const Gpu& g = *gpu_;
    SDL_GL_MakeCurrent(g.window, g.context);
    out.width = g.frameW;
    out.height = g.frameH;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(out.width) * out.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frameFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    out.rgba.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(out.width) * 4;
    for (int y = 0; y < out.height; ++y) std::copy_n(&bottomUp[(out.height - 1 - y) * row], row, &out.rgba[y * row]);
    // The window's image is opaque; the alpha left by blending is not part of the picture.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

bool RenderModule::WriteScreenshot(const std::string& path, std::string& error) const {
    if (options_.headless) {
        error = "there is no picture to write when running headless";
        return false;
    }
    FramePixels frame = ReadPixels();
    if (frame.rgba.empty()) {
        error = options_.keepFrame ? "no frame has been drawn yet" : "frames are not kept";
        return false;
    }
    Picture picture{frame.width, frame.height, std::move(frame.rgba)};
    std::vector<uint8_t> png;
    if (!EncodePng(picture, png, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace kal
