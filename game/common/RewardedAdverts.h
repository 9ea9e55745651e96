// How the world reaches the advert wrapper without depending on the shell.
//
// The persistent service "Ads" (game/shell/Ads.h) implements this. A caller shows a rewarded video
// and receives the result as the named message `callbackMessage` on `callbackTarget`, with one of
// the texts "Finished", "Skipped", "Failed" or "NotReady". The wrapper keeps one callback target:
// each ShowVideo replaces it, so the last caller receives every later result.
#pragma once

#include <string>

namespace kal {

class GameObject;

class RewardedAdverts {
public:
    virtual ~RewardedAdverts() = default;
    // The placement name of the rewarded video advert ("rewardedVideo").
    virtual const std::string& RewardedPlacement() const = 0;
    virtual void ShowVideo(const std::string& placementId, GameObject* callbackTarget,
                           const std::string& callbackMessage) = 0;

    // The wrapper on the active scene object "Ads", or null.
    static RewardedAdverts* Find();
};

}  // namespace kal
