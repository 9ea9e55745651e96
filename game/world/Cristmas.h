// The Christmas decoration: every 5 seconds (first after 1 s) it switches the decoration's lights
// on at night and off by day, following the device's local clock. Night is 18:00 to 06:59.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace kal {

class Cristmas : public Component {
    KAL_COMPONENT(Cristmas)
public:
    // The light groups shown at night.
    std::vector<Ref<GameObject>> lights;

    void Start() override;
    void Refresh();

    static void Describe(TypeBuilder<Cristmas>& t);
};

}  // namespace kal
