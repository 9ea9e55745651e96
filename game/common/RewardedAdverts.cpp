/*
 * Finds the advert wrapper by object name, afresh on each call.
 */
#include "game/common/RewardedAdverts.h"

#include "engine/core/GameObject.h"

namespace kal {

RewardedAdverts* RewardedAdverts::Find() {
    GameObject* go = GameObject::Find("Ads");
    return go ? go->GetComponent<RewardedAdverts>() : nullptr;
}

}  // namespace kal
