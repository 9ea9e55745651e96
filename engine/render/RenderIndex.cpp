// Sections: slots and events · cells and regions · batching · preparing a frame
#include "engine/render/RenderIndex.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace kal::render {

namespace {

void Grow(Vec3& min, Vec3& max, const Vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

// `any` tells whether min and max hold a box yet. The first box replaces them, so Prepare can
// reset a cell or region by clearing `shown` alone, leaving old bounds in place.
void Unite(Vec3& min, Vec3& max, bool& any, const Vec3& bmin, const Vec3& bmax) {
    if (!any) {
        min = bmin;
        max = bmax;
        any = true;
        return;
    }
    min = glm::min(min, bmin);
    max = glm::max(max, bmax);
}

// The cell of a box: level 0 when it fits in a cell, 1 when it fits in a region, else 2.
// Cells are centred on multiples of their size, so scenery around the origin shares one.
CellKey KeyOf(const Vec3& min, const Vec3& max) {
    const Vec3 centre = (min + max) * 0.5f;
    // Height is left out: the grid is flat, so a tall tower with a small footprint still fits one
    // cell.
    const float extent = std::max(max.x - min.x, max.z - min.z);
    // For a box 10 wide centred at x = 40, 40 / 64 + 0.5 = 1.125 floors to 1, the cell from 32 to
    // 96.
    if (extent <= kCellSize)
        return {0, int(std::floor(centre.x / kCellSize + 0.5f)), int(std::floor(centre.z / kCellSize + 0.5f))};
    if (extent <= kRegionSize)
        return {1, int(std::floor(centre.x / kRegionSize + 0.5f)), int(std::floor(centre.z / kRegionSize + 0.5f))};
    return {2, 0, 0};
}

CellKey RegionKeyOf(const CellKey& cell) {
    if (cell.level == 2) return cell;
    if (cell.level == 1) return cell;
    // floor division: the region of cells x .. x + kRegionCells - 1 around its centre cell
    auto region = [](int c) {
        // Cells -4 to 3 form region 0: 3 shifts to 7 and gives 0, 4 shifts to 8 and gives 1. Cell
        // -5 shifts to -1 and gives -((1 + 7) / 8) = -1, where plain division would round to 0.
        const int shifted = c + kRegionCells / 2;
        return shifted >= 0 ? shifted / kRegionCells : -((-shifted + kRegionCells - 1) / kRegionCells);
    };
    return {1, region(cell.x), region(cell.z)};
}

bool Batchable(const MeshRenderer* r) {
    const MeshPtr& mesh = r->GetMesh();
    return r->gameObject->isStatic && mesh && !mesh->vertices.empty();
}

}  // namespace

float DistanceToBox(const Vec3& p, const Vec3& boxMin, const Vec3& boxMax) {
    // On each axis at most one difference is positive, and inside the box none is. With a box from
    // 0 to 3 and p at 5, the axis gives max(-5, 2, 0) = 2.
    const Vec3 d = glm::max(glm::max(boxMin - p, p - boxMax), Vec3(0));
    return glm::length(d);
}

// ---- slots and events --------------------------------------------------------------------------

RendererSlot::RendererSlot(RenderIndex* i, MeshRenderer* r, World* w)
    : index(i), renderer(r), world(w), watch(&RenderIndex::Moved, this) {}

RenderIndex::RenderIndex() = default;

RenderIndex::~RenderIndex() {
    // Renderers may outlive the index; a leftover pointer would make SlotOf hand a freed slot to
    // the next index.
    for (auto& s : slots_) s->renderer->renderSlot = nullptr;
}

WorldIndex& RenderIndex::IndexOf(World* world) {
    auto& wi = worlds_[world];
    if (!wi) wi = std::make_unique<WorldIndex>();
    return *wi;
}

RendererSlot& RenderIndex::SlotOf(MeshRenderer* r) {
    if (r->renderSlot) return *r->renderSlot;
    // Each slot has its own allocation, so the raw pointers in spans, lists and renderers stay
    // valid when slots_ grows or is reordered.
    slots_.push_back(std::make_unique<RendererSlot>(this, r, r->gameObject->world));
    RendererSlot* s = slots_.back().get();
    s->slotIndex = slots_.size() - 1;
    r->renderSlot = s;
    return *s;
}

void RenderIndex::MarkPending(RendererSlot& slot) {
    // However often a renderer moves or changes between frames, it is listed once and rebatched
    // once.
    if (slot.pending) return;
    slot.pending = true;
    IndexOf(slot.world).pending.push_back(&slot);
}

void RenderIndex::RequestBatching(RendererSlot& slot) { MarkPending(slot); }

void RenderIndex::Moved(TransformWatch& watch) {
    auto* slot = static_cast<RendererSlot*>(watch.context);
    slot->index->MarkPending(*slot);
}

void RenderIndex::RendererEnabled(MeshRenderer* r) {
    RendererSlot& s = SlotOf(r);
    if (s.enabled) return;
    s.enabled = true;
    WorldIndex& wi = IndexOf(s.world);
    // A renderer hidden while batched still has its spans in the cells, so showing it only needs
    // the drawn ranges recomputed.
    if (s.batched) {
        ++wi.shownBatched;
        for (Cell* c : s.cells) MarkDirty(wi, *c);
        if (s.transparentParts) AddSingle(wi, s);
        return;
    }
    // A static renderer is not listed yet: Prepare decides whether it is batched, drawn singly or
    // both before the frame is drawn.
    if (r->gameObject->isStatic) MarkPending(s);
    else AddSingle(wi, s);
}

void RenderIndex::RendererDisabled(MeshRenderer* r) {
    RendererSlot* s = r->renderSlot;
    if (!s || !s->enabled) return;
    s->enabled = false;
    WorldIndex& wi = IndexOf(s->world);
    RemoveSingle(wi, *s);
    // The spans stay in their batches; marking the cells dirty makes Prepare leave them out of the
    // runs.
    if (s->batched) {
        --wi.shownBatched;
        for (Cell* c : s->cells) MarkDirty(wi, *c);
    }
}

void RenderIndex::RendererDestroyed(MeshRenderer* r) {
    RendererSlot* s = r->renderSlot;
    if (!s) return;
    // Disabling first takes the renderer off the shown count, so Unbatch, finding it not enabled,
    // does not subtract it again.
    RendererDisabled(r);
    WorldIndex& wi = IndexOf(s->world);
    Unbatch(wi, *s);
    // A slot destroyed while queued must leave the list, or Prepare would follow a freed pointer.
    std::erase(wi.pending, s);
    r->renderSlot = nullptr;
    const size_t i = s->slotIndex;
    // The last slot fills the hole and takes its number: destroying slot 1 of 5 moves slot 4 to 1.
    // The pop then frees the destroyed one.
    if (i + 1 != slots_.size()) {
        std::swap(slots_[i], slots_.back());
        slots_[i]->slotIndex = i;
    }
    slots_.pop_back();
}

void RenderIndex::RendererChanged(MeshRenderer* r) {
    RendererSlot* s = r->renderSlot;
    if (!s) return;
    // A hidden renderer that is batched is queued too, as its spans hold the old mesh and
    // materials. One that is neither static nor batched is read afresh each frame, and a hidden
    // static one not yet batched is queued when enabled.
    if (s->batched || (s->enabled && r->gameObject->isStatic)) MarkPending(*s);
}

void RenderIndex::AddSingle(WorldIndex& wi, RendererSlot& slot) {
    if (slot.listIndex != SIZE_MAX) return;
    slot.listIndex = wi.single.size();
    wi.single.push_back(&slot);
}

void RenderIndex::RemoveSingle(WorldIndex& wi, RendererSlot& slot) {
    if (slot.listIndex == SIZE_MAX) return;
    // A null keeps the later entries' listIndex right without renumbering them; DrawScene skips
    // it.
    wi.single[slot.listIndex] = nullptr;
    slot.listIndex = SIZE_MAX;
    // Compacted once holes are a good part of the list: removal stays cheap and order is kept.
    if (++wi.singleHoles < 32 || wi.singleHoles * 4 < wi.single.size()) return;
    // Needs at least 32 holes that make up a quarter of the list: of 200 entries, the 49th hole
    // (49 * 4 = 196) waits and the 50th compacts.
    std::erase(wi.single, nullptr);
    for (size_t i = 0; i < wi.single.size(); ++i) wi.single[i]->listIndex = i;
    wi.singleHoles = 0;
}

// ---- cells and regions -------------------------------------------------------------------------

Cell& RenderIndex::CellAt(WorldIndex& wi, const CellKey& key) {
    auto& cell = wi.cells[key];
    if (cell) return *cell;
    cell = std::make_unique<Cell>();
    cell->key = key;
    const CellKey rk = RegionKeyOf(key);
    auto& region = wi.regions[rk];
    if (!region) {
        region = std::make_unique<Region>();
        region->key = rk;
        wi.regionList.push_back(region.get());
    }
    cell->region = region.get();
    region->cells.push_back(cell.get());
    return *cell;
}

void RenderIndex::MarkDirty(WorldIndex& wi, Cell& cell) {
    if (cell.dirty) return;
    cell.dirty = true;
    wi.dirtyCells.push_back(&cell);
}

void RenderIndex::MarkChanged(WorldIndex& wi, Cell& cell) {
    // A cell both emptied and refilled in one Prepare counts once. Prepare raises the frame to 1
    // or more before batching, so a new cell's 0 does not match.
    if (cell.changedIn == wi.frame) return;
    cell.changedIn = wi.frame;
    ++wi.changedCells;
}

void RenderIndex::MarkDirty(WorldIndex& wi, Region& region) {
    if (region.dirty) return;
    region.dirty = true;
    wi.dirtyRegions.push_back(&region);
}

void RenderIndex::DropCell(WorldIndex& wi, Cell& cell) {
    Region* region = cell.region;
    std::erase(region->cells, &cell);
    if (cell.dirty) std::erase(wi.dirtyCells, &cell);
    MarkDirty(wi, *region);
    // Copied because the original lives in the cell that the erase frees.
    const CellKey key = cell.key;
    wi.cells.erase(key);  // frees the cell
    if (!region->cells.empty()) return;
    std::erase(wi.regionList, region);
    std::erase(wi.dirtyRegions, region);
    wi.regions.erase(region->key);
}

// ---- batching ----------------------------------------------------------------------------------

namespace {

// Triangles of one renderer with one material bound for one cell.
struct Bucket {
    CellKey key;
    const MaterialPtr* material;
    std::vector<uint32_t> triangles;  // first index of each triangle in the renderer's mesh
};

Bucket& BucketFor(std::vector<Bucket>& buckets, const CellKey& key, const MaterialPtr& material) {
    for (Bucket& b : buckets)
        if (b.key == key && b.material->get() == material.get()) return b;
    buckets.push_back({key, &material, {}});
    return buckets.back();
}

Texture* PictureOf(const Material& m) {
    return m.mainTexture && m.mainTexture->Width() > 0 ? m.mainTexture.get() : nullptr;
}

CellBatch& BatchFor(Cell& cell, const Material& m) {
    Texture* picture = PictureOf(m);
    // Colour does not matter here: red and blue walls with the same picture and lighting end up in
    // one batch.
    for (CellBatch& b : cell.batches)
        if (b.picture.get() == picture && b.unlit == m.unlit) return b;
    CellBatch b;
    b.picture = picture ? m.mainTexture : nullptr;
    b.unlit = m.unlit;
    b.mesh = std::make_shared<Mesh>();
    b.material = std::make_shared<Material>("Static batch");
    b.material->mainTexture = b.picture;
    b.material->unlit = b.unlit;
    cell.batches.push_back(std::move(b));
    return cell.batches.back();
}

uint32_t MaterialIndex(CellBatch& batch, const MaterialPtr& m) {
    for (size_t i = 0; i < batch.materials.size(); ++i)
        if (batch.materials[i].material == m) return uint32_t(i);
    batch.materials.push_back({m, m->color, PictureOf(*m), m->unlit, m->transparent});
    return uint32_t(batch.materials.size() - 1);
}

// Appends the bucket's triangles (world-space vertices in `world`) to the batch as one span.
void AppendSpan(CellBatch& batch, RendererSlot* slot, const Bucket& bucket, const std::vector<Vertex>& world,
                const std::vector<uint32_t>& indices, std::vector<uint32_t>& remap, std::vector<uint32_t>& stamp,
                uint32_t stampValue) {
    Mesh& mesh = *batch.mesh;
    const uint32_t material = MaterialIndex(batch, *bucket.material);
    const Color color = (*bucket.material)->color;
    Span span{slot, material, uint32_t(mesh.vertices.size()), 0, uint32_t(mesh.indices.size()), 0, Vec3(0), Vec3(0)};
    // Seeded from a real corner; starting from zero would stretch the box to the world's origin.
    span.boundsMin = span.boundsMax = world[indices[bucket.triangles.front()]].position;
    for (uint32_t first : bucket.triangles)
        for (uint32_t k = first; k < first + 3; ++k) {
            const uint32_t i = indices[k];
            // A matching stamp means vertex i is already in this span, and remap[i] says where. A
            // new stamp value per bucket saves clearing the arrays. Triangles 0 1 2 and 2 1 3 thus
            // add four vertices and six indices.
            if (stamp[i] != stampValue) {
                stamp[i] = stampValue;
                remap[i] = uint32_t(mesh.vertices.size());
                mesh.vertices.push_back(world[i]);
                mesh.colors.push_back(color);
                Grow(span.boundsMin, span.boundsMax, world[i].position);
            }
            mesh.indices.push_back(remap[i]);
        }
    span.vertexCount = uint32_t(mesh.vertices.size()) - span.firstVertex;
    span.indexCount = uint32_t(mesh.indices.size()) - span.firstIndex;
    batch.spans.push_back(span);
    mesh.MarkChanged();
}

// Takes a span out of its batch, closing the gap in the vertices and indices.
void EraseSpan(CellBatch& batch, size_t which) {
    Mesh& mesh = *batch.mesh;
    const Span span = batch.spans[which];
    const auto v0 = long(span.firstVertex), v1 = long(span.firstVertex + span.vertexCount);
    mesh.vertices.erase(mesh.vertices.begin() + v0, mesh.vertices.begin() + v1);
    mesh.colors.erase(mesh.colors.begin() + v0, mesh.colors.begin() + v1);
    mesh.indices.erase(mesh.indices.begin() + span.firstIndex,
                       mesh.indices.begin() + span.firstIndex + span.indexCount);
    // Spans lie in the same order in both arrays, so every index past the gap points beyond the
    // removed vertices: after taking out 4, index 10 becomes 6.
    for (size_t k = span.firstIndex; k < mesh.indices.size(); ++k) mesh.indices[k] -= span.vertexCount;
    batch.spans.erase(batch.spans.begin() + long(which));
    for (size_t s = which; s < batch.spans.size(); ++s) {
        batch.spans[s].firstVertex -= span.vertexCount;
        batch.spans[s].firstIndex -= span.indexCount;
    }
    mesh.MarkChanged();
}

// Drops the materials no span uses any more, renumbering the spans'.
void PruneMaterials(CellBatch& batch) {
    std::vector<uint32_t> used(batch.materials.size(), 0);
    for (const Span& s : batch.spans) used[s.material] = 1;
    std::vector<uint32_t> renumber(batch.materials.size());
    uint32_t kept = 0;
    for (size_t i = 0; i < batch.materials.size(); ++i) {
        renumber[i] = kept;
        // kept never exceeds i, so packing in place overwrites nothing still needed. With use
        // flags 1, 0, 1 the numbers become 0, 1, 1, and spans of material 2 move to 1.
        if (used[i]) batch.materials[kept++] = batch.materials[i];
    }
    batch.materials.resize(kept);
    for (Span& s : batch.spans) s.material = renumber[s.material];
}

}  // namespace

// The renderer must have passed Batchable, as the first vertex is read unchecked, and the slot
// must be unbatched, or its triangles would be in the cells twice.
void RenderIndex::Batch(WorldIndex& wi, RendererSlot& slot) {
    MeshRenderer* r = slot.renderer;
    const MeshPtr& meshPtr = r->GetMesh();
    const Mesh& mesh = *meshPtr;
    const auto& materials = r->SharedMaterials();
    const Mat4& model = r->transform->LocalToWorld();
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
    std::vector<Vertex> world(mesh.vertices);
    Vec3 min = Vec3(model * Vec4(world.front().position, 1)), max = min;
    for (Vertex& v : world) {
        v.position = Vec3(model * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        // Normalising a near-zero vector would divide by almost nothing, so the mesh's own normal
        // is kept.
        v.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : v.normal;
        Grow(min, max, v.position);
    }
    // Small renderers go whole to one cell; large ones are split triangle by triangle.
    const bool whole = std::max(max.x - min.x, max.z - min.z) <= kCellSize;
    const CellKey wholeKey = KeyOf(min, max);
    std::vector<Bucket> buckets;
    slot.transparentParts = false;
    for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
        const SubMesh& sub = mesh.subMeshes[s];
        // With fewer materials than sub-meshes the last one serves the rest: with 2 materials,
        // sub-mesh 3 takes index 1.
        const MaterialPtr& material = materials[std::min(s, materials.size() - 1)];
        if (sub.indexCount == 0) continue;
        if (material->transparent) {
            // Left out of the cells: Prepare also lists the renderer singly, where these parts are
            // sorted by distance.
            slot.transparentParts = true;
            continue;
        }
        // Takes whole triangles only: 7 indices give those at 0 and 3, and the odd one is dropped.
        for (uint32_t k = sub.firstIndex; k + 2 < sub.firstIndex + sub.indexCount; k += 3) {
            CellKey key = wholeKey;
            if (!whole) {
                const Vec3& a = world[mesh.indices[k]].position;
                const Vec3& b = world[mesh.indices[k + 1]].position;
                const Vec3& c = world[mesh.indices[k + 2]].position;
                key = KeyOf(glm::min(glm::min(a, b), c), glm::max(glm::max(a, b), c));
            }
            BucketFor(buckets, key, material).triangles.push_back(k);
        }
    }
    std::vector<uint32_t> remap(world.size()), stamp(world.size(), 0);
    uint32_t stampValue = 0;
    for (const Bucket& b : buckets) {
        Cell& cell = CellAt(wi, b.key);
        AppendSpan(BatchFor(cell, **b.material), &slot, b, world, mesh.indices, remap, stamp, ++stampValue);
        MarkDirty(wi, cell);
        MarkChanged(wi, cell);
        // Two materials can put two buckets in one cell; listing it twice would make Unbatch visit
        // it twice.
        if (std::find(slot.cells.begin(), slot.cells.end(), &cell) == slot.cells.end()) slot.cells.push_back(&cell);
    }
    // Set even when no bucket came out, so a wholly transparent renderer is batched with no cells.
    slot.batched = true;
    slot.watch.Watch(r->transform);
    if (slot.enabled) ++wi.shownBatched;
}

void RenderIndex::Unbatch(WorldIndex& wi, RendererSlot& slot) {
    if (!slot.batched) return;
    for (Cell* cell : slot.cells) {
        MarkChanged(wi, *cell);
        for (size_t b = 0; b < cell->batches.size();) {
            CellBatch& batch = cell->batches[b];
            // Backwards, so that erasing a span does not shift those still to be looked at.
            for (size_t s = batch.spans.size(); s-- > 0;)
                if (batch.spans[s].slot == &slot) EraseSpan(batch, s);
            if (batch.spans.empty()) {
                // The next batch slides into place b, so b stays.
                cell->batches.erase(cell->batches.begin() + long(b));
            } else {
                PruneMaterials(batch);
                ++b;
            }
        }
        // Emptied cells go at the next Prepare, so one emptied and filled again stays the same.
        if (cell->batches.empty() && !cell->emptied) {
            cell->emptied = true;
            wi.emptied.push_back(cell);
        }
        MarkDirty(wi, *cell);
    }
    slot.cells.clear();
    slot.batched = false;
    slot.watch.Unwatch();
    if (slot.enabled) --wi.shownBatched;
}

// Colour is not tested, since Refresh can patch it in place; a change in these fields means the
// triangles belong in another batch or the single list.
bool BakedMaterial::Changed() const {
    const Material& m = *material;
    return m.unlit != unlit || m.transparent != transparent || PictureOf(m) != picture;
}

void RenderIndex::Refresh(WorldIndex& wi, Cell& cell) {
    for (CellBatch& batch : cell.batches)
        for (size_t i = 0; i < batch.materials.size(); ++i) {
            BakedMaterial& baked = batch.materials[i];
            if (baked.Changed()) {
                for (const Span& span : batch.spans)
                    if (span.material == i) MarkPending(*span.slot);
                continue;
            }
            if (baked.material->color == baked.color) continue;
            baked.color = baked.material->color;
            for (const Span& span : batch.spans)
                if (span.material == i)
                    std::fill_n(batch.mesh->colors.begin() + span.firstVertex, span.vertexCount, baked.color);
            batch.mesh->MarkChanged();
            MarkChanged(wi, cell);
        }
}

// ---- preparing a frame -------------------------------------------------------------------------

WorldIndex* RenderIndex::Prepare(const World* world) {
    auto it = worlds_.find(world);
    if (it == worlds_.end()) return nullptr;
    WorldIndex& wi = *it->second;
    // Raised before any batching, so the first MarkChanged of this frame sees a different number
    // in each cell.
    ++wi.frame;
    wi.changedCells = 0;
    // Batching may add to the list (a renderer gone static), so take it first.
    std::vector<RendererSlot*> pending = std::move(wi.pending);
    wi.pending.clear();
    // A static renderer hidden since (the level-of-detail pass) is batched all the same: showing
    // it later costs nothing but its drawn ranges.
    for (RendererSlot* s : pending) {
        s->pending = false;
        Unbatch(wi, *s);
        const bool batch = Batchable(s->renderer);
        if (batch) Batch(wi, *s);
        if (s->enabled && (!batch || s->transparentParts)) AddSingle(wi, *s);
        else RemoveSingle(wi, *s);
    }
    // Runs before the dirty cells are walked, because DropCell frees cells and takes them off that
    // list.
    for (Cell* cell : wi.emptied) {
        cell->emptied = false;
        if (cell->batches.empty()) DropCell(wi, *cell);
    }
    wi.emptied.clear();
    for (Cell* cell : wi.dirtyCells) {
        cell->dirty = false;
        cell->shown = false;
        for (CellBatch& batch : cell->batches) {
            batch.runs.clear();
            for (const Span& span : batch.spans) {
                if (!span.slot->enabled) continue;
                Unite(cell->boundsMin, cell->boundsMax, cell->shown, span.boundsMin, span.boundsMax);
                SubMesh* last = batch.runs.empty() ? nullptr : &batch.runs.back();
                // Spans of indices 0-29, 30-59 and 90-119, with 60-89 hidden, give two runs: 60
                // from 0 and 30 from 90.
                if (last && last->firstIndex + last->indexCount == span.firstIndex) last->indexCount += span.indexCount;
                else batch.runs.push_back({span.firstIndex, span.indexCount});
            }
        }
        MarkDirty(wi, *cell->region);
    }
    wi.dirtyCells.clear();
    // After the cells, whose fresh bounds and shown flags are read here.
    for (Region* region : wi.dirtyRegions) {
        region->dirty = false;
        region->shown = false;
        for (Cell* cell : region->cells)
            if (cell->shown)
                Unite(region->boundsMin, region->boundsMax, region->shown, cell->boundsMin, cell->boundsMax);
    }
    wi.dirtyRegions.clear();
    return &wi;
}

}  // namespace kal::render
