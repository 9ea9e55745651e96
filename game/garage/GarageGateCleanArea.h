// The garage's clean-up volume ("Gate/CleanArea"): it keeps the vehicles standing inside, and
// the gate removes them once it has closed. A vehicle that the player parks in the garage and
// leaves there is thus taken back into the garage, whose stand can show it again.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace kal {

class GarageGateCleanArea : public Component {
    KAL_COMPONENT(GarageGateCleanArea)
public:
    std::vector<Ref<GameObject>> triggerList;  // vehicles inside, each once

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    // Destroys every vehicle in the volume.
    void Clean();
    // No live vehicle is listed.
    bool Empty() const;

    static void Describe(TypeBuilder<GarageGateCleanArea>& t);
};

}  // namespace kal
