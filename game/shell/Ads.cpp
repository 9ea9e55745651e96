/*
 * Passes requests for adverts to the advert service and sends the result back to the requester as
 * a named message. Start picks the service and registers as its listener; ShowVideo stores a
 * target object and function name, and the finish event or an immediate "NotReady" goes to that
 * pair. One pair is held at a time, so a new request also redirects results still to come.
 */
#include "game/shell/Ads.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "game/shell/HouseAdvertPanel.h"

namespace kal {

void Ads::Describe(TypeBuilder<Ads>& t) {
    t.Field("gameId", &Ads::gameId)
        .Field("testMode", &Ads::testMode)
        .Field("video", &Ads::video)
        .Field("rewardedVideo", &Ads::rewardedVideo)
        .Field("objCallback", &Ads::objCallback)
        .Field("functionCallback", &Ads::functionCallback);
}

void Ads::Awake() {
    if (gameObject->world->FindObjectsOfType<Ads>().size() > 1) {
        Destroy(gameObject);
        return;
    }
    DontDestroyOnLoad(gameObject);
    gameId = Settings::Current().adsGameId;
    testMode = Settings::Current().adsTestMode;
}

void Ads::Start() {
    service_ = &Adverts::Current();
    // The flag makes OnDestroy remove the presenter only if this instance installed it.
    if (service_ == &Adverts::House()) {
        HouseAdvertPanel::InstallPresenter();
        installedPresenter_ = true;
    }
    service_->AddListener(this);
    service_->Initialize(gameId, testMode);
}

void Ads::OnDestroy() {
    if (service_) service_->RemoveListener(this);
    service_ = nullptr;
    if (installedPresenter_) HouseAdvertPanel::RemovePresenter();
}

bool Ads::IsReady(const std::string& placementId) const {
    // Without a service chosen by Start, or after OnDestroy, the current one answers.
    return (service_ ? *service_ : Adverts::Current()).IsReady(placementId);
}

void Ads::ShowVideo(const std::string& placementId, GameObject* newObjCallback,
                    const std::string& newFunctionCallback) {
    // Stored before showing, so a result that arrives during Show already finds its receiver.
    objCallback = newObjCallback;
    functionCallback = newFunctionCallback;
    if (IsReady(placementId)) {
        (service_ ? *service_ : Adverts::Current()).Show(placementId);
        return;
    }
    Deliver("NotReady");
}

const char* Ads::ResultText(AdvertResult result) {
    switch (result) {
        case AdvertResult::Failed: return "Failed";
        case AdvertResult::Skipped: return "Skipped";
        case AdvertResult::Finished: return "Finished";
    }
    return "";
}

// The placement id is ignored: the result goes to the latest caller of ShowVideo.
void Ads::OnAdvertFinish(const std::string&, AdvertResult result) { Deliver(ResultText(result)); }

void Ads::Deliver(const std::string& text) {
    // With no target or an empty function name the result is dropped.
    if (GameObject* target = objCallback.Get(); target && !functionCallback.empty())
        target->SendMessage(functionCallback, text);
}

}  // namespace kal
