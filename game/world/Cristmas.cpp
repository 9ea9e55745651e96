#include "game/world/Cristmas.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Clock.h"
#include "game/world/Atmosphere.h"
#include "game/world/ChristimasTree.h"

namespace kal {

void Cristmas::Start() { InvokeRepeating("Refresh", 1, 5); }

void Cristmas::Refresh() {
    const bool night = Atmosphere::IsNightHour(Clock::Now().hour);
    for (auto& go : lights)
        if (go) go->SetActive(night);
    // By day only lights still active are switched off: those below a group that was just
    // deactivated already turned grey as they went.
    for (ChristimasTree* tree : gameObject->GetComponentsInChildren<ChristimasTree>(night)) tree->SetEnabled(night);
}

void Cristmas::Describe(TypeBuilder<Cristmas>& t) {
    t.Field("lights", &Cristmas::lights).Method("Refresh", &Cristmas::Refresh);
}

}  // namespace kal
