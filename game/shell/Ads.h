// The persistent service "Ads": shows video adverts through the platform's advertising service
// and passes each result to the caller's callback target as a named message with one of the
// texts "Finished", "Skipped", "Failed" or "NotReady".
//
//     ads->ShowVideo(ads->rewardedVideo, gameObject, "VideoCallback");
//
// There is one callback target: each ShowVideo replaces it, and it stays stored after a result,
// so the last caller receives every later result. The game identifier and test flag are
// settings, read when the service is created.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Adverts.h"
#include "game/common/RewardedAdverts.h"

namespace kal {

class Ads : public Component, public AdvertListener, public RewardedAdverts {
    KAL_COMPONENT(Ads)
    std::string gameId;
    bool testMode = false;
    std::string video = "video";
    std::string rewardedVideo = "rewardedVideo";
    Ref<GameObject> objCallback;
    std::string functionCallback;  // empty: no callback

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool IsReady(const std::string& placementId) const;
    void ShowVideo(const std::string& placementId, GameObject* newObjCallback,
                   const std::string& newFunctionCallback) override;
    const std::string& RewardedPlacement() const override { return rewardedVideo; }

    // The result text of a finished advert ("Failed", "Skipped", "Finished").
    static const char* ResultText(AdvertResult result);

    void OnAdvertReady(const std::string& placement) override {}
    void OnAdvertStart(const std::string& placement) override {}
    void OnAdvertFinish(const std::string& placement, AdvertResult result) override;
    void OnAdvertError(const std::string& message) override {}

    static void Describe(TypeBuilder<Ads>& t);

private:
    void Deliver(const std::string& text);
    AdvertService* service_ = nullptr;  // the one listened to, until destroyed
    bool installedPresenter_ = false;
};

}  // namespace kal
