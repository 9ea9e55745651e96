// Sections: window and context · GPU meshes · static batches · the 3D view · scaling, overlays and showing ·
// reading the frame
#include "engine/render/RenderModule.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Picture.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OverlayList.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/render/Shaders.h"

namespace kal {

namespace {
RenderModule* current = nullptr;

struct GpuMesh {
    std::weak_ptr<const Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
};

// Static objects merged by material: one mesh in world space per material.
struct Batch {
    MaterialPtr material;
    std::shared_ptr<Mesh> mesh;
    Vec3 boundsMin, boundsMax;
};

struct BatchMember {
    MeshRenderer* renderer;
    uint64_t worldVersion;
    uint64_t materialVersion;
    const Mesh* mesh;
};

struct Uniforms {
    GLuint program = 0;
    GLint viewProj, model, normalMatrix, color, unlit, tex, sky, equator, ground, lightDir, lightColor, cameraPos, fog,
        fogColor;
};

struct DrawItem {
    const Mesh* mesh;
    MeshPtr keep;
    Mat4 model;
    Material* material;
    SubMesh sub;
    float distance;
};

}  // namespace

struct RenderModule::Gpu {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = false;
    // Untextured and textured surfaces: sampling costs much on software GL, so plain colours
    // skip it.
    Uniforms programs[2]{};
    int inUse = -1;
    GLuint white = 0;
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneW = 0, sceneH = 0;
    GLuint frameFbo = 0, frameColor = 0;
    int frameW = 0, frameH = 0;
    bool hasFrame = false;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::vector<Batch> batches;
    std::vector<BatchMember> batchMembers;
    std::unordered_set<const MeshRenderer*> batched;
    uint64_t batchListVersion = 0;
    int64_t frames = 0;
};

// ---- window and context -------------------------------------------------------------------------

RenderModule::RenderModule(RenderOptions options) : options_(options) {
    previous_ = current;
    current = this;
}

RenderModule::~RenderModule() {
    if (gpu_) {
        if (gpu_->context) {
            for (auto& [key, m] : gpu_->meshes) {
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
            }
            for (const Uniforms& u : gpu_->programs) glDeleteProgram(u.program);
            glDeleteTextures(1, &gpu_->white);
            glDeleteFramebuffers(1, &gpu_->sceneFbo);
            glDeleteTextures(1, &gpu_->sceneColor);
            glDeleteRenderbuffers(1, &gpu_->sceneDepth);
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
    for (int textured = 0; textured < 2; ++textured) {
        Uniforms& u = gpu_->programs[textured];
        u.program = render::BuildProgram(gpu_->es, textured != 0, error);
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
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &gpu_->white);
    glBindTexture(GL_TEXTURE_2D, gpu_->white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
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
    return g;
}

void ForgetMesh(std::unordered_map<const Mesh*, GpuMesh>& cache, const Mesh* mesh) {
    auto it = cache.find(mesh);
    if (it == cache.end()) return;
    glDeleteVertexArrays(1, &it->second.vao);
    glDeleteBuffers(1, &it->second.vbo);
    glDeleteBuffers(1, &it->second.ibo);
    cache.erase(it);
}

// Drops the GPU copies of meshes that no longer exist.
void CollectMeshes(std::unordered_map<const Mesh*, GpuMesh>& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = cache.erase(it);
        } else {
            ++it;
        }
    }
}

bool InWorld(const Component* c, const World* world) {
    return c->gameObject && c->gameObject->world == world && c->IsActiveAndEnabled() && c->IsAlive();
}

// ---- static batches -----------------------------------------------------------------------------

bool Batchable(MeshRenderer* r) { return r->gameObject->isStatic && r->GetMesh() != nullptr; }

bool BatchesStale(const std::vector<BatchMember>& members, uint64_t listVersion, uint64_t builtFor) {
    if (listVersion != builtFor) return true;
    for (const BatchMember& m : members)
        if (m.renderer->transform->WorldVersion() != m.worldVersion ||
            m.renderer->MaterialVersion() != m.materialVersion || m.renderer->GetMesh().get() != m.mesh)
            return true;
    return false;
}

void AppendTransformed(Mesh& out, const Mesh& in, const SubMesh& sub, const Mat4& model) {
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    std::unordered_map<uint32_t, uint32_t> remap;
    for (uint32_t k = sub.firstIndex; k < sub.firstIndex + sub.indexCount; ++k) {
        const uint32_t i = in.indices[k];
        auto [it, added] = remap.try_emplace(i, static_cast<uint32_t>(out.vertices.size()));
        if (added) {
            Vertex v = in.vertices[i];
            v.position = Vec3(model * Vec4(v.position, 1));
            const Vec3 n = normalMatrix * v.normal;
            v.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : v.normal;
            out.vertices.push_back(v);
        }
        out.indices.push_back(it->second);
    }
}

void BuildBatches(std::vector<Batch>& batches, std::vector<BatchMember>& members, const World* world) {
    batches.clear();
    members.clear();
    std::map<Material*, size_t> byMaterial;
    for (MeshRenderer* r : render::Renderers().items) {
        if (!InWorld(r, world) || !Batchable(r)) continue;
        MeshPtr mesh = r->GetMesh();
        const auto& mats = r->SharedMaterials();
        members.push_back({r, r->transform->WorldVersion(), r->MaterialVersion(), mesh.get()});
        for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
            const MaterialPtr& mat = mats[std::min(s, mats.size() - 1)];
            if (mat->transparent || mesh->subMeshes[s].indexCount == 0) continue;
            auto [it, added] = byMaterial.try_emplace(mat.get(), batches.size());
            if (added) batches.push_back({mat, std::make_shared<Mesh>(), {}, {}});
            AppendTransformed(*batches[it->second].mesh, *mesh, mesh->subMeshes[s], r->transform->LocalToWorld());
        }
    }
    for (Batch& b : batches) {
        b.mesh->subMeshes.push_back({0, static_cast<uint32_t>(b.mesh->indices.size())});
        b.mesh->RecalculateBounds();
        b.boundsMin = b.mesh->boundsMin;
        b.boundsMax = b.mesh->boundsMax;
    }
}

// ---- the 3D view --------------------------------------------------------------------------------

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

void RenderModule::Render() {
    if (!gpu_ || !gpu_->context) return;
    Gpu& g = *gpu_;
    SDL_GL_MakeCurrent(g.window, g.context);
    SyncWindow();
    stats_ = {};
    World* world = World::Current();
    DrawScene(world);
    ComposeFrame();
    if (++g.frames % 300 == 0) CollectMeshes(g.meshes);
}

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

}  // namespace

void RenderModule::DrawScene(World* world) {
    Gpu& g = *gpu_;
    const int w = std::max(1, Screen::RenderWidth()), h = std::max(1, Screen::RenderHeight());
    EnsureTarget(g.sceneFbo, g.sceneColor, &g.sceneDepth, g.sceneW, g.sceneH, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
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
    for (const Uniforms& u : g.programs) {
        glUseProgram(u.program);
        SetFrameUniforms(&u, viewProj, eye);
    }
    g.inUse = 1;

    if (BatchesStale(g.batchMembers, render::Renderers().version, g.batchListVersion)) {
        // The old batches' GPU copies go at once: a scene that keeps rebatching must not pile them up.
        for (const Batch& b : g.batches) ForgetMesh(g.meshes, b.mesh.get());
        BuildBatches(g.batches, g.batchMembers, world);
        g.batched.clear();
        for (const BatchMember& m : g.batchMembers) g.batched.insert(m.renderer);
        g.batchListVersion = render::Renderers().version;
    }
    stats_.batchedObjects = static_cast<int>(g.batchMembers.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Fronts are the faces whose corners run clockwise on screen: the left-handed frame's rule.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    std::vector<DrawItem> opaque, transparent;
    for (MeshRenderer* r : render::Renderers().items) {
        if (!InWorld(r, world)) continue;
        MeshPtr mesh = r->GetMesh();
        if (!mesh || mesh->vertices.empty()) continue;
        Vec3 bmin, bmax;
        r->WorldBounds(bmin, bmax);
        if (!frustum.Sees(bmin, bmax)) continue;
        const bool batched = g.batched.count(r) != 0;
        // Marked static or not static any more since the batches were built: rebuild next frame.
        if (batched != r->gameObject->isStatic) g.batchListVersion = 0;
        const auto& mats = r->SharedMaterials();
        const Mat4& model = r->transform->LocalToWorld();
        const float distance = glm::length((bmin + bmax) * 0.5f - eye);
        for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
            Material* mat = mats[std::min(s, mats.size() - 1)].get();
            if (mesh->subMeshes[s].indexCount == 0) continue;
            if (mat->transparent) transparent.push_back({mesh.get(), mesh, model, mat, mesh->subMeshes[s], distance});
            else if (!batched) opaque.push_back({mesh.get(), mesh, model, mat, mesh->subMeshes[s], distance});
        }
    }

    // Nearest first, then the large static batches: hidden pixels then fail the depth test before
    // they are shaded, which is most of the cost on software GL.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance < b.distance; });
    for (const DrawItem& d : opaque) Draw(d.mesh, d.keep, d.model, *d.material, d.sub);
    for (const Batch& b : g.batches)
        if (frustum.Sees(b.boundsMin, b.boundsMax))
            Draw(b.mesh.get(), b.mesh, Mat4(1), *b.material, b.mesh->subMeshes[0]);

    // Farthest first, so nearer see-through surfaces blend over farther ones.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const DrawItem& d : transparent) Draw(d.mesh, d.keep, d.model, *d.material, d.sub);
    stats_.transparentObjects = static_cast<int>(transparent.size());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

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

void RenderModule::Draw(const Mesh* mesh, const MeshPtr& owner, const Mat4& model, Material& material,
                        const SubMesh& sub) {
    Gpu& g = *gpu_;
    const GpuMesh& gm = Upload(g.meshes, mesh, owner);
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    const bool textured = material.mainTexture && material.mainTexture->Width() > 0;
    const Uniforms& u = g.programs[textured ? 1 : 0];
    if (g.inUse != (textured ? 1 : 0)) {
        glUseProgram(u.program);
        g.inUse = textured ? 1 : 0;
    }
    glUniformMatrix4fv(u.model, 1, GL_FALSE, &model[0][0]);
    glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    const Color& c = material.color;
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    glUniform1f(u.unlit, material.unlit ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    // GlName() uploads when needed and leaves the texture bound.
    if (!textured || material.mainTexture->GlName() == 0) glBindTexture(GL_TEXTURE_2D, g.white);
    glBindVertexArray(gm.vao);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(sub.firstIndex) * sizeof(uint32_t)));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(sub.indexCount / 3);
}

// ---- scaling, overlays and showing --------------------------------------------------------------

void RenderModule::ComposeFrame() {
    Gpu& g = *gpu_;
    EnsureTarget(g.frameFbo, g.frameColor, nullptr, g.frameW, g.frameH, windowW_, windowH_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.frameFbo);
    glBlitFramebuffer(0, 0, g.sceneW, g.sceneH, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, g.frameFbo);
    glBindVertexArray(0);
    for (const render::OverlayEntry& e : std::vector<render::OverlayEntry>(render::Overlays())) {
        glViewport(0, 0, windowW_, windowH_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        e.pass(windowW_, windowH_);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.frameFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, windowW_, windowH_, 0, 0, windowW_, windowH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g.hasFrame = true;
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
        error = "no frame has been drawn yet";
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
