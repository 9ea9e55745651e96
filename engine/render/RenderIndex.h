// Engine-internal: what the render module draws, kept up to date by the renderers' own events
// (enabled, disabled, destroyed, materials or mesh replaced, a static object moved) rather than
// searched every frame.
//
// Static scenery (GameObject::isStatic) is merged per spatial cell and kind of surface: the
// materials' colours go into the vertices, so the opaque surfaces of a cell that share a picture
// (or have none) and lighting (lit or unlit) are one draw. A renderer that
// fits in a cell goes whole to the cell its bounds' centre lies in, on a grid of kCellSize units
// in X and Z; a larger one is split, each triangle going to the cell of its centre (a triangle
// larger than a cell to a coarse cell of kRegionSize, a larger one still to one world-wide cell).
// Cells are grouped in regions of kRegionSize, so the view test of a region far away skips all
// its cells at once. Within a cell's batch each renderer's triangles are one contiguous span:
// showing or hiding a renderer only changes which index ranges of its cells are drawn, and
// moving it or replacing its materials or mesh rebuilds only the cells it was in and goes to.
// Transparent sub-meshes and every renderer that is not static are drawn one by one from a list
// of the enabled ones.
//
// One index per GL render module, listening to every renderer of every world; it needs no GL
// itself (batch meshes are plain meshes that the module uploads).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderRegistry.h"

namespace kal {

class World;

namespace render {

constexpr float kCellSize = 64;
constexpr int kRegionCells = 8;
constexpr float kRegionSize = kCellSize * kRegionCells;

struct Cell;
struct Region;
struct RendererSlot;
class RenderIndex;

// One renderer's triangles of one material in a cell batch: vertices and indices each contiguous.
struct Span {
    RendererSlot* slot;
    uint32_t material;  // in the batch's list
    uint32_t firstVertex, vertexCount;
    uint32_t firstIndex, indexCount;
    Vec3 boundsMin, boundsMax;
};

// A material of a batch as it was when its colour went into the vertices.
struct BakedMaterial {
    MaterialPtr material;
    Color color;
    Texture* picture;
    bool unlit, transparent;
    bool Changed() const;
};

// The opaque triangles of one cell that share a picture (or none) and lighting, in world space,
// their materials' colours in the vertex colours.
struct CellBatch {
    TexturePtr picture;
    bool unlit = false;
    std::shared_ptr<Mesh> mesh;
    // Draws the batch: white (the colours are in the vertices), with the picture and lighting.
    std::shared_ptr<Material> material;
    std::vector<BakedMaterial> materials;
    std::vector<Span> spans;
    // Index ranges of the shown spans, adjacent ones merged: what is drawn.
    std::vector<SubMesh> runs;
};

struct CellKey {
    int level;  // 0: a cell, 1: a coarse cell (one per region), 2: the world-wide cell
    int x, z;
    bool operator==(const CellKey&) const = default;
};
struct CellKeyHash {
    size_t operator()(const CellKey& k) const {
        return std::hash<int64_t>()((int64_t(k.level) << 58) ^ (int64_t(k.x) << 29) ^ int64_t(uint32_t(k.z)));
    }
};

struct Cell {
    CellKey key;
    Region* region = nullptr;
    std::vector<CellBatch> batches;
    // Bounds of the shown spans; `shown` is false when none is.
    Vec3 boundsMin{0}, boundsMax{0};
    bool shown = false;
    bool dirty = false;      // runs and bounds to recompute (it is in the world's dirty list)
    uint64_t changedIn = 0;  // the last frame its batches were rebuilt or recoloured
    bool emptied = false;    // in the world's list of cells to drop when still empty
};

struct Region {
    CellKey key;  // level 1 or 2
    std::vector<Cell*> cells;
    Vec3 boundsMin{0}, boundsMax{0};
    bool shown = false;
    bool dirty = false;
};

// The render module's bookkeeping of one renderer.
struct RendererSlot {
    RendererSlot(RenderIndex* index, MeshRenderer* r, World* w);
    RenderIndex* const index;
    MeshRenderer* const renderer;
    World* const world;
    bool enabled = false;
    bool batched = false;           // its opaque triangles are in cells
    bool transparentParts = false;  // has sub-meshes drawn one by one although batched
    bool pending = false;           // to be (re)batched before the next frame
    std::vector<Cell*> cells;       // the cells holding its spans
    TransformWatch watch;           // while batched: a move rebatches it
    size_t listIndex = SIZE_MAX;    // in the world's list of renderers drawn one by one
    size_t slotIndex = 0;           // in the index's own list
};

// Everything of one world.
struct WorldIndex {
    std::unordered_map<CellKey, std::unique_ptr<Cell>, CellKeyHash> cells;
    std::unordered_map<CellKey, std::unique_ptr<Region>, CellKeyHash> regions;
    std::vector<Region*> regionList;
    // Enabled renderers drawn one by one, in the order they were enabled; removed ones leave a
    // null until the list is compacted.
    std::vector<RendererSlot*> single;
    size_t singleHoles = 0;
    std::vector<RendererSlot*> pending;
    std::vector<Cell*> dirtyCells;
    std::vector<Cell*> emptied;  // cells left without batches, dropped at the next Prepare
    std::vector<Region*> dirtyRegions;
    int shownBatched = 0;  // batched renderers that are enabled
    uint64_t frame = 0;    // counts Prepare calls
    int changedCells = 0;  // cells rebuilt or recoloured since the last Prepare began
};

class RenderIndex : public RendererListener {
public:
    RenderIndex();
    ~RenderIndex() override;
    RenderIndex(const RenderIndex&) = delete;
    RenderIndex& operator=(const RenderIndex&) = delete;

    void RendererEnabled(MeshRenderer* r) override;
    void RendererDisabled(MeshRenderer* r) override;
    void RendererDestroyed(MeshRenderer* r) override;
    void RendererChanged(MeshRenderer* r) override;

    // Brings a world's cells up to date (pending batching, drawn ranges, bounds) and returns its
    // index; null when the world has no renderer.
    WorldIndex* Prepare(const World* world);
    // Asks for a renderer drawn one by one to be batched from the next frame on (it was marked
    // static after it was enabled).
    void RequestBatching(RendererSlot& slot);
    // Brings the vertex colours of a cell up to date with its materials (a material's colour
    // changed by code); a material that changed its picture, lighting or transparency has its
    // renderers batched again from the next frame on. For the cells in view, before drawing.
    void Refresh(WorldIndex& wi, Cell& cell);
    // A batched renderer's transform moved: it is batched again before the next frame.
    static void Moved(TransformWatch& watch);

private:
    WorldIndex& IndexOf(World* world);
    RendererSlot& SlotOf(MeshRenderer* r);
    void MarkPending(RendererSlot& slot);
    void Batch(WorldIndex& wi, RendererSlot& slot);
    void Unbatch(WorldIndex& wi, RendererSlot& slot);
    void AddSingle(WorldIndex& wi, RendererSlot& slot);
    void RemoveSingle(WorldIndex& wi, RendererSlot& slot);
    Cell& CellAt(WorldIndex& wi, const CellKey& key);
    void DropCell(WorldIndex& wi, Cell& cell);
    static void MarkDirty(WorldIndex& wi, Cell& cell);
    static void MarkDirty(WorldIndex& wi, Region& region);
    static void MarkChanged(WorldIndex& wi, Cell& cell);

    std::unordered_map<const World*, std::unique_ptr<WorldIndex>> worlds_;
    std::vector<std::unique_ptr<RendererSlot>> slots_;
};

// Distance from a point to a box (0 inside it).
float DistanceToBox(const Vec3& p, const Vec3& boxMin, const Vec3& boxMax);

}  // namespace render
}  // namespace kal
