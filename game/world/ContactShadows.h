// Contact shadows under the city's trees and lamp posts.
//
// The city's scenery carries each block's trees ("Arvores") and lamp posts ("Postes") as one mesh
// each; when this starts it finds every trunk and post where it meets the ground (the mesh's
// lowest vertices, grouped by place) and puts one soft patch under each, all of a block in one
// mesh beside the scenery's own (so the level-of-detail pass shows and hides them together).
// The city's sun (NightLights) adds it when the city starts.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace kal {

class ContactShadows : public Component {
    KAL_COMPONENT(ContactShadows)
public:
    Vec2 treeSize{3.2f, 3.2f};
    Vec2 postSize{0.9f, 0.9f};

    void Start() override;
    // The patches made by the last Start.
    int Patches() const { return patches_; }
    static void Describe(TypeBuilder<ContactShadows>& t);

private:
    int patches_ = 0;
};

}  // namespace kal
