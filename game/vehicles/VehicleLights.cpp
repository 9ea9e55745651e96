/*
 * Start searches the vehicle's meshes for lamp surfaces, hangs one light on the part carrying each
 * kind and keeps a reference to it. From then on Update compares the wanted state with on_ and
 * calls Apply only when they differ. Colours, ranges and angles are copied into the lights once,
 * in Start, so changing those fields later does not reach lights already made. parkedLightsOn is
 * read at every check and takes effect at once.
 */
#include "game/vehicles/VehicleLights.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/common/DayNight.h"
#include "game/common/Vehicle.h"

namespace kal {

namespace {

// The length test must come first: the sizes are unsigned, so a name shorter than the tail would
// wrap the subtraction into a huge start position and compare would throw.
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The middle of the lamp surfaces of one kind: the renderer they are on and the point in its
// object's own frame. False when the model has none.
bool FindLamp(GameObject& vehicle, const char* kind, MeshRenderer*& on, Vec3& centre) {
    // The first renderer with a matching surface ends the search, so surfaces of the same kind on
    // later renderers do not move the point.
    for (MeshRenderer* r : vehicle.GetComponentsInChildren<MeshRenderer>(true)) {
        const MeshPtr& mesh = r->GetMesh();
        if (!mesh) continue;
        const auto& mats = r->SharedMaterials();
        // The box starts inside out, so the first vertex sets both corners. The result is the
        // box's middle, not the average vertex: lamps spanning x = -0.5 to 0.5 give 0 however
        // densely each is modelled.
        Vec3 lo(1e30f), hi(-1e30f);
        bool found = false;
        for (size_t s = 0; s < mesh->subMeshes.size() && !mats.empty(); ++s) {
            // Sub-meshes beyond the material list share its last entry: three sub-meshes with two
            // materials use 0, 1, 1. The loop's check for an empty list keeps size() - 1 from
            // wrapping.
            const Material* m = mats[std::min(s, mats.size() - 1)].get();
            if (!m || !EndsWith(m->name, kind)) continue;
            const SubMesh& sub = mesh->subMeshes[s];
            for (uint32_t k = sub.firstIndex; k < sub.firstIndex + sub.indexCount; ++k) {
                const Vec3& p = mesh->vertices[mesh->indices[k]].position;
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
                found = true;
            }
        }
        if (found) {
            on = r;
            centre = (lo + hi) * 0.5f;
            return true;
        }
    }
    return false;
}

Light* AddLight(GameObject& part, const char* name, const Vec3& at) {
    GameObject* go = part.world->CreateObject(name, &part.transform);
    go->transform.SetLocalPosition(at);
    return go->AddComponent<Light>();
}

}  // namespace

void VehicleLights::Start() {
    MeshRenderer* part = nullptr;
    Vec3 at(0);
    // A model without this lamp gets no light and the reference stays empty, which Apply allows
    // for.
    if (FindLamp(*gameObject, "Headlight", part, at)) {
        Light* l = AddLight(*part->gameObject, "HeadlightBeam", at);
        l->type = LightType::Spot;
        l->color = headlightColor;
        l->intensity = headlightIntensity;
        l->range = headlightRange;
        l->spotAngle = headlightAngle;
        // Ahead of the vehicle (its +Z), dipped onto the road, whatever the lamp's part leans.
        l->transform->SetRotation(transform->Rotation() * math::Euler(headlightDip, 0, 0));
        headlight_ = l;
    }
    if (FindLamp(*gameObject, "Taillight", part, at)) {
        Light* l = AddLight(*part->gameObject, "TailLightGlow", at);
        l->type = LightType::Point;
        l->color = tailLightColor;
        l->intensity = tailLightIntensity;
        l->range = tailLightRange;
        tailLight_ = l;
    }
    on_ = !Wanted();  // forces the first Apply to set both
    Apply();
}

// Day overrides everything, parkedLightsOn included. At night that flag answers before the vehicle
// is looked up, and an object with no Vehicle stays dark.
bool VehicleLights::Wanted() const {
    if (!DayNight::night) return false;
    if (parkedLightsOn) return true;
    const Vehicle* v = Vehicle::Of(gameObject);
    return v && v->State() == 1;
}

// Polling catches both nightfall and mounting or dismounting without either having to notify this
// component.
void VehicleLights::Update() {
    if (on_ != Wanted()) Apply();
}

// Works the state out afresh and records it in on_, so a call from elsewhere at any time leaves
// Update with nothing left to switch.
void VehicleLights::Apply() {
    on_ = Wanted();
    if (Light* l = headlight_.Get()) l->SetEnabled(on_);
    if (Light* l = tailLight_.Get()) l->SetEnabled(on_);
}

void VehicleLights::Describe(TypeBuilder<VehicleLights>& t) {
    t.Field("headlightColor", &VehicleLights::headlightColor)
        .Field("headlightIntensity", &VehicleLights::headlightIntensity)
        .Field("headlightRange", &VehicleLights::headlightRange)
        .Field("headlightAngle", &VehicleLights::headlightAngle)
        .Field("headlightDip", &VehicleLights::headlightDip)
        .Field("tailLightColor", &VehicleLights::tailLightColor)
        .Field("tailLightIntensity", &VehicleLights::tailLightIntensity)
        .Field("tailLightRange", &VehicleLights::tailLightRange)
        .Field("parkedLightsOn", &VehicleLights::parkedLightsOn)
        .Method("Apply", &VehicleLights::Apply);
}

}  // namespace kal
