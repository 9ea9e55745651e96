// Sections: reflection · start and the prisms · the catalogue · turning · pictures on faces · lighting
#include "game/world/Outdoor.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/FileIo.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebClient.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/world/Atmosphere.h"
#include "game/world/OutdoorCache.h"

namespace kal {

namespace {

const char* const kDefaultPictureName = "Outdoor";
const char* const kLampMaterial = "Lampada";
const Color kLampLit{1.0f, 0.93f, 0.72f, 1};
// Lit from within at night: a little under white, so the pictures keep their colours.
const Color kFaceLit{0.92f, 0.92f, 0.92f, 1};

// SetFace compares the whole name: face 1 is "Outdoor1 (Instance)", so both the digit and the
// suffix of the copied materials must agree.
std::string FaceMaterialName(int k) { return "Outdoor" + std::to_string(k) + " (Instance)"; }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

void RemoveFile(const std::string& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool FileExists(const std::string& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// A copy of a prism mesh whose three faces show the slice [i/n, (i+1)/n] of the picture, without
// its end caps: the frame of a unit hides them, and each would cost a draw of its own.
MeshPtr SlicedPrism(const Mesh& prism, int i, int n) {
    auto m = std::make_shared<Mesh>(prism);
    // Submeshes 0 to 2 are taken as the faces and later ones as caps. Cutting the index list at
    // the first index of submesh 3 relies on the indices of the faces lying before it.
    if (m->subMeshes.size() > 3) {
        m->indices.resize(m->subMeshes[3].firstIndex);
        m->subMeshes.resize(3);
    }
    // Triangles of a face can share vertices, so the indices may name one more than once. The set
    // has each scaled a single time; a second pass would squeeze its coordinate again.
    std::set<uint32_t> faceVertices;
    for (size_t s = 0; s < 3 && s < m->subMeshes.size(); ++s) {
        const SubMesh& sub = m->subMeshes[s];
        for (uint32_t k = sub.firstIndex; k < sub.firstIndex + sub.indexCount; ++k) faceVertices.insert(m->indices[k]);
    }
    // Slice 1 of 4 maps u = 0 to (1 + 0) / 4 = 0.25 and u = 1 to (1 + 1) / 4 = 0.5. This needs
    // base coordinates that run from 0 to 1.
    for (uint32_t v : faceVertices) m->vertices[v].uv.x = (static_cast<float>(i) + m->vertices[v].uv.x) / n;
    m->MarkChanged();
    return m;
}

TexturePtr MakeTexture(outdoor::PictureResult& r, const std::string& name) {
    auto t = std::make_shared<Texture>(r.picture.width, r.picture.height, std::move(r.picture.rgba), name);
    t->repeat = false;  // the slices meet at the picture's edges: no wrap-around bleeding
    return t;
}

}  // namespace

// ---- reflection --------------------------------------------------------------------------------

void Outdoor::Describe(TypeBuilder<Outdoor>& t) {
    // The text "Rotate" registered here is also what Begin and StopTurning pass to the timer
    // calls, so a new name has to go into all three places.
    t.Field("rotate", &Outdoor::rotate)
        .Field("rotateTime", &Outdoor::rotateTime)
        .Field("currentRotate", &Outdoor::currentRotate)
        .Field("pathCache", &Outdoor::pathCache)
        .Field("currentImage", &Outdoor::currentImage)
        .Field("slicePicture", &Outdoor::slicePicture)
        .Method("Rotate", &Outdoor::Rotate)
        .Method("ApplyLighting", &Outdoor::ApplyLighting);
}

// ---- start and the prisms ----------------------------------------------------------------------

void Outdoor::Start() {
    pathCache = DataDir::Get() + "/Cache";
    std::error_code ec;
    std::filesystem::create_directories(pathCache, ec);
    if (ec) log::Warn("billboards: cannot create the picture cache " + pathCache + ": " + ec.message());
    // This comes before the coroutine because SetFace finds faces only by the names of the copied
    // materials, and defaultImage has to be picked up while the template's pictures are still on
    // them.
    PreparePrisms();
    ApplyLighting();
    StartCoroutine(LoadDatabase());
}

void Outdoor::PreparePrisms() {
    // Units with the same prism mesh and prism count share their slices. The key is base mesh,
    // place in the unit and number of prisms, so ten equal units of four prisms make four meshes,
    // not forty.
    std::map<std::tuple<const Mesh*, int, int>, MeshPtr> sliced;
    for (Transform* unit : transform->Children()) {
        const auto& prisms = unit->Children();
        // Children without a renderer still count in n and i, so their slice of the picture is
        // left out and the others keep their places.
        const int n = static_cast<int>(prisms.size());
        for (int i = 0; i < n; ++i) {
            GameObject* prism = prisms[static_cast<size_t>(i)]->gameObject;
            auto* r = prism->GetComponent<MeshRenderer>();
            if (!r) continue;
            if (!defaultImage)
                for (const MaterialPtr& m : r->SharedMaterials())
                    if (m && m->mainTexture && m->mainTexture->name == kDefaultPictureName)
                        defaultImage = m->mainTexture;
            r->GetMaterials();  // the prism's own copies, "Outdoor<k> (Instance)"
            auto* filter = prism->GetComponent<MeshFilter>();
            if (!slicePicture || n < 2 || !filter) continue;
            MeshPtr base = filter->GetMesh();
            if (!base || base->subMeshes.size() < 3) continue;
            MeshPtr& slice = sliced[{base.get(), i, n}];
            if (!slice) slice = SlicedPrism(*base, i, n);
            filter->SetMesh(slice);
        }
    }
}

// ---- the catalogue -----------------------------------------------------------------------------

Task Outdoor::LoadDatabase() {
    catalogueAddress_ = Settings::Current().catalogueUrl;
    const std::string cacheFile = CacheFileFor(outdoor::FileNameOf(catalogueAddress_));
    WebRequest request = WebClient::Current().Get(catalogueAddress_, outdoor::kMaxCatalogueBytes);

    std::optional<OutdoorDatabase> cached;
    const bool cacheExists = FileExists(cacheFile);
    if (cacheExists) {
        std::string error;
        try {
            if (auto bytes = FileIo::ReadAll(cacheFile, error, static_cast<uint64_t>(outdoor::kMaxCatalogueBytes) * 4))
                cached = OutdoorDatabase::Read(*bytes);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!cached) log::Warn("billboards: the cached catalogue " + cacheFile + " cannot be read: " + error);
    }
    // The cached catalogue turns the billboards at once; a fresh one takes over when it arrives.
    if (cached && !request.Done()) {
        outdoorDatabase = *cached;
        Begin();
    }

    WebReply reply = co_await request;
    if (!reply.ok) {
        log::Info("billboards: no catalogue from " + catalogueAddress_ + ": " + reply.error);
        if (!cacheExists) {
            Destroy(this);
            co_return;
        }
        // Nothing changes if the billboards already turn on the cached list. The lines below serve
        // a reply that failed before that list was put to use.
        if (!cached || turning_) co_return;
        outdoorDatabase = *cached;
        Begin();
        co_return;
    }
    // Parsing goes into a local, so a text that throws leaves the shared list and the cache file
    // as they were.
    OutdoorDatabase fresh;
    try {
        fresh = OutdoorDatabase::FromJson(reply.body);
    } catch (const std::exception& e) {
        log::Warn("billboards: the catalogue from " + catalogueAddress_ + " is not one: " + e.what());
        co_return;
    }
    std::string error;
    if (!FileIo::WriteAtomically(cacheFile, OutdoorDatabase::Write(fresh), error))
        log::Warn("billboards: cannot cache the catalogue: " + error);
    // Compared before the move empties `fresh`. With an equal list, the picture chosen for the
    // next face is still the right one.
    const bool changed = fresh.images != outdoorDatabase.images;
    outdoorDatabase = std::move(fresh);
    // A changed list needs no load here during a turn: when the turn ends, Update calls
    // NextPicture, which reads the new list.
    if (!turning_) {
        Begin();
    } else if (outdoorDatabase.images.empty()) {
        StopTurning();
    } else if (changed && !rotate) {
        // The hidden face holds a picture of the cached catalogue: load the fresh one's instead.
        if (currentImage >= static_cast<int>(outdoorDatabase.images.size())) currentImage = 0;
        StartCoroutine(LoadImage(outdoorDatabase.images[static_cast<size_t>(currentImage)]));
    }
}

void Outdoor::Begin() {
    // A catalogue with no entries is no catalogue: nothing turns and the template pictures stay.
    if (outdoorDatabase.images.empty()) return;
    turning_ = true;
    // The first turn waits a full interval, which gives the first picture 10 seconds to reach the
    // face that shows next.
    InvokeRepeating("Rotate", kTurnEvery, kTurnEvery);
    if (currentImage < 0 || currentImage >= static_cast<int>(outdoorDatabase.images.size())) currentImage = 0;
    StartCoroutine(LoadImage(outdoorDatabase.images[static_cast<size_t>(currentImage)]));
}

// Cancelling the timer does not stop a turn already under way: Update completes it, and
// NextPicture then finds the list empty and sets the default picture.
void Outdoor::StopTurning() {
    CancelInvoke("Rotate");
    turning_ = false;
    for (int k = 0; k < 3; ++k) SetFace(k, defaultImage);
}

// ---- turning -------------------------------------------------------------------------------------

void Outdoor::Rotate() { rotate = true; }

// YawAt(2, 0.5) is 240 + 60 = 300 degrees.
float Outdoor::YawAt(int current, float t) { return static_cast<float>(current) * 120.0f + 120.0f * t; }

void Outdoor::Update() {
    if (!rotate) return;
    // Each frame adds deltaTime * 0.25, so four seconds bring rotateTime to 1. The frame that
    // reaches 1 still sets the rotation; the bookkeeping below runs on the next one.
    if (rotateTime < 1) {
        rotateTime += Time::deltaTime * kTurnSpeed;
        const float yaw = static_cast<float>(currentRotate) * 120.0f;
        // From face 2 the blend goes from 240 to 360 degrees, which is the same pose as 0, so
        // setting currentRotate back to 0 causes no jump.
        const Quat q = math::RotationBlend(math::Euler(0, yaw, 0), math::Euler(0, yaw + 120.0f, 0), rotateTime);
        for (Transform* unit : transform->Children())
            for (Transform* prism : unit->Children()) prism->SetLocalRotation(q);
        return;
    }
    currentImage += 1;
    rotateTime = 0;
    // Advanced before NextPicture, which loads onto the face after currentRotate. At the start
    // face 0 shows and picture 0 loads on face 1; after one turn currentRotate is 1 and picture 1
    // loads on face 2.
    currentRotate = currentRotate + 1 == 3 ? 0 : currentRotate + 1;
    if (currentImage >= static_cast<int>(outdoorDatabase.images.size())) currentImage = 0;
    NextPicture();
    rotate = false;
}

void Outdoor::NextPicture() {
    if (outdoorDatabase.images.empty()) {
        SetFace(currentRotate + 1 == 3 ? 0 : currentRotate + 1, defaultImage);
        return;
    }
    StartCoroutine(LoadImage(outdoorDatabase.images[static_cast<size_t>(currentImage)]));
}

// ---- pictures on faces ---------------------------------------------------------------------------

Task Outdoor::LoadImage(std::string image) {
    // Fixed before the first co_await, so the picture goes to the face that was next when the load
    // began, even if a turn ends meanwhile.
    const int k = currentRotate + 1 == 3 ? 0 : currentRotate + 1;
    const std::string address = outdoor::ResolveEntry(image, catalogueAddress_);
    const std::string name = outdoor::FileNameOf(address);
    if (!outdoor::IsSafeCacheName(name, outdoor::FileNameOf(catalogueAddress_))) {
        log::Warn("billboards: refused the picture address \"" + image + "\": its file name is not safe");
        SetFace(k, defaultImage);
        co_return;
    }
    const std::string file = CacheFileFor(name);
    if (FileExists(file)) {
        outdoor::PictureResult cached = co_await outdoor::PictureJob::LoadCached(file);
        if (cached.ok) {
            SetFace(k, MakeTexture(cached, name));
            co_return;
        }
        // A cache file that no longer decodes is dropped; the picture is fetched again next time.
        log::Warn("billboards: " + cached.error);
        RemoveFile(file);
        SetFace(k, defaultImage);
        co_return;
    }
    WebReply reply = co_await WebClient::Current().Get(address, outdoor::kMaxPictureBytes);
    if (!reply.ok) {
        log::Info("billboards: no picture from " + address + ": " + reply.error);
        RemoveFile(file);
        SetFace(k, defaultImage);
        co_return;
    }
    // The texture is made only if the picture was also written to the cache: a failed write counts
    // as not usable, and the face shows the default.
    outdoor::PictureResult stored = co_await outdoor::PictureJob::StoreDownloaded(std::move(reply.body), file);
    if (!stored.ok) {
        log::Warn("billboards: the picture from " + address + " is not usable: " + stored.error);
        SetFace(k, defaultImage);
        co_return;
    }
    SetFace(k, MakeTexture(stored, name));
}

void Outdoor::SetFace(int k, const TexturePtr& picture) {
    const std::string face = FaceMaterialName(k);
    for (Transform* unit : transform->Children()) {
        bool first = true;
        for (Transform* prism : unit->Children()) {
            auto* r = prism->gameObject->GetComponent<MeshRenderer>();
            if (!r) continue;
            for (Material* m : r->GetMaterials()) {
                if (m->name != face) continue;
                // The first prism of a unit lets go of the picture its face showed: once no face
                // shows it any more it is freed. The default picture is kept (defaultImage).
                if (first && m->mainTexture && m->mainTexture->name != kDefaultPictureName) m->mainTexture.reset();
                m->mainTexture = picture;
            }
            first = false;
        }
    }
}

// ---- lighting ----------------------------------------------------------------------------------

void Outdoor::ApplyLighting() {
    // By day the template's look stands; at night the faces shine by themselves and the lamps glow.
    if (!Atmosphere::night) return;
    for (Transform* unit : transform->Children()) {
        if (auto* r = unit->gameObject->GetComponent<MeshRenderer>()) {
            bool lamps = false;
            // Shared materials are looked at first, so a unit without lamps is not given copies of
            // its own. The prefix test suits both steps, since it holds whether or not a suffix
            // follows the name.
            for (const MaterialPtr& m : r->SharedMaterials())
                lamps = lamps || (m && StartsWith(m->name, kLampMaterial));
            if (lamps)
                for (Material* m : r->GetMaterials())
                    if (StartsWith(m->name, kLampMaterial)) {
                        m->unlit = true;
                        m->color = kLampLit;
                    }
        }
        for (Transform* prism : unit->Children())
            if (auto* r = prism->gameObject->GetComponent<MeshRenderer>())
                for (Material* m : r->GetMaterials())
                    if (StartsWith(m->name, "Outdoor")) {
                        m->unlit = true;
                        m->color = kFaceLit;
                    }
    }
}

}  // namespace kal
