// A soft contact shadow: a dark, blurred patch on the ground under something, as the ambient
// light leaves it under a person, a vehicle, a tree or a lamp post.
//
// As a component it keeps a patch of `size` (across, along its object's heading; scene units)
// under its object: the patch lies on the first solid ground below the object (a ray cast, done
// again only when the object has moved), turned with the object's heading. The player and every
// vehicle get one at run time (Player, WheeledVehicle). Scenery that does not move uses the same
// look through the helpers: AddPatch into one mesh of many patches, drawn with Look().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace kal {

class BlobShadow : public Component {
    KAL_COMPONENT(BlobShadow)
public:
    // Zero: from the model's footprint (its renderers' bounds) when it starts.
    Vec2 size{0, 0};
    // How far below the object the ground is looked for.
    float reach = 3;

    // The shared see-through black material of every patch; darker by day than by night.
    static MaterialPtr Look();
    // Appends a patch lying flat at `centre` (its height taken as is), turned by `yaw` degrees,
    // darker towards the middle; `round` for a roundish outline (trees, posts).
    static void AddPatch(Mesh& mesh, const Vec3& centre, const Vec2& size, float yaw, bool round);
    // Half the size of the renderers below `root` across (x) and along (z) its own frame, from
    // their meshes' bounds; zero without any.
    static Vec2 Footprint(GameObject& root);

    void Start() override;
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    static void Describe(TypeBuilder<BlobShadow>& t);

private:
    void Place();
    Ref<GameObject> patch_;
    Vec3 placedFrom_{1e30f};
    float placedYaw_ = 1e30f;
};

}  // namespace kal
