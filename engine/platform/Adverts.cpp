// Sections: AdvertService · HouseAdverts · ScriptedAdverts · current service
#include "engine/platform/Adverts.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace kal {

// ---- AdvertService ------------------------------------------------------------------------------

void AdvertService::AddListener(AdvertListener* listener) {
    // Null and repeats are dropped here, so a listener hears an event once however often it was
    // added, and one RemoveListener undoes it.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

// The list holds plain pointers and owns none of them, so a listener must be removed before it is
// destroyed. Removing an unknown one does nothing.
void AdvertService::RemoveListener(AdvertListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool AdvertService::IsValidGameId(const std::string& gameId) {
    // "0123456" passes; "123456" fails on length and "12 4567" on the space. The length test also
    // keeps an empty string out, for which all_of would be true.
    return gameId.size() == 7 && std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void AdvertService::Initialize(const std::string& gameId, bool testMode) {
    testMode_ = testMode;
    if (!IsValidGameId(gameId)) {
        // A rejected identifier also undoes an earlier successful call. The state is cleared
        // before the error goes out, so listeners already see the service as uninitialised.
        initialized_ = false;
        gameId_.clear();
        NotifyError("the advertising game identifier must be seven decimal digits");
        return;
    }
    gameId_ = gameId;
    initialized_ = true;
}

// A listener may remove itself (or another) while being told: work on a copy and skip the ones
// that are gone by their turn.
template <class F>
void AdvertService::Notify(F&& f) {
    // A listener added during the round is not in the copy and first hears the next event.
    const std::vector<AdvertListener*> copy = listeners_;
    for (AdvertListener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) f(*l);
}

void AdvertService::NotifyReady(const std::string& placement) {
    Notify([&](AdvertListener& l) { l.OnAdvertReady(placement); });
}
void AdvertService::NotifyStart(const std::string& placement) {
    Notify([&](AdvertListener& l) { l.OnAdvertStart(placement); });
}
void AdvertService::NotifyFinish(const std::string& placement, AdvertResult result) {
    Notify([&](AdvertListener& l) { l.OnAdvertFinish(placement, result); });
}
void AdvertService::NotifyError(const std::string& message) {
    log::Warn("adverts: " + message);
    Notify([&](AdvertListener& l) { l.OnAdvertError(message); });
}

// ---- HouseAdverts -------------------------------------------------------------------------------

void HouseAdverts::SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

void HouseAdverts::Initialize(const std::string& gameId, bool testMode) {
    AdvertService::Initialize(gameId, testMode);
    if (!IsInitialized()) return;
    // Just these two names are announced; another placement can still be ready when asked. IsReady
    // runs anew for each, so if a listener shows "video" at once, "rewardedVideo" is not
    // announced.
    for (const char* placement : {"video", "rewardedVideo"})
        if (IsReady(placement)) NotifyReady(placement);
}

bool HouseAdverts::IsReady(const std::string& placement) const {
    // Both callbacks are tested before the call because calling an empty std::function throws.
    return IsInitialized() && !showing_ && presenter_.hasAdvert && presenter_.begin && presenter_.hasAdvert(placement);
}

void HouseAdverts::Show(const std::string& placement) {
    // A second Show during an advert ends here as failed under its own name, and the advert on
    // screen carries on.
    if (!IsReady(placement)) {
        NotifyError("no advert ready for \"" + placement + "\"");
        NotifyFinish(placement, AdvertResult::Failed);
        return;
    }
    // Set before begin runs, so a Show made from inside it is refused instead of starting a second
    // advert.
    showing_ = true;
    placement_ = placement;
    if (!presenter_.begin(placement)) {
        showing_ = false;
        NotifyError("the advert for \"" + placement + "\" could not be shown");
        NotifyFinish(placement, AdvertResult::Failed);
        return;
    }
    NotifyStart(placement);
}

void HouseAdverts::Complete(AdvertResult result) {
    if (!showing_) return;
    // Cleared before the listeners are told, so one of them can show the next advert from
    // OnAdvertFinish. That call overwrites placement_, hence the local copy of the name.
    showing_ = false;
    const std::string placement = std::move(placement_);
    placement_.clear();
    NotifyFinish(placement, result);
}

// ---- ScriptedAdverts ----------------------------------------------------------------------------

void ScriptedAdverts::Initialize(const std::string& gameId, bool testMode) {
    ++initializeCalls;
    AdvertService::Initialize(gameId, testMode);
}

void ScriptedAdverts::SetReady(const std::string& placement, bool ready) {
    // Erasing first keeps a placement in the list at most once; setting it ready again still
    // notifies again.
    ready_.erase(std::remove(ready_.begin(), ready_.end(), placement), ready_.end());
    if (ready) {
        ready_.push_back(placement);
        NotifyReady(placement);
    }
}

bool ScriptedAdverts::IsReady(const std::string& placement) const {
    return !waiting_ && std::find(ready_.begin(), ready_.end(), placement) != ready_.end();
}

void ScriptedAdverts::Show(const std::string& placement) {
    // Recorded before the readiness test, so refused placements are listed too.
    shown.push_back(placement);
    if (!IsReady(placement)) {
        NotifyFinish(placement, AdvertResult::Failed);
        return;
    }
    NotifyStart(placement);
    if (finishAtOnce) {
        NotifyFinish(placement, nextResult);
        return;
    }
    waiting_ = true;
    pending_ = placement;
}

void ScriptedAdverts::Finish(AdvertResult result) {
    if (!waiting_) return;
    waiting_ = false;
    NotifyFinish(pending_, result);
}

// ---- current service ----------------------------------------------------------------------------

namespace {
AdvertService* gOverride = nullptr;
}

HouseAdverts& Adverts::House() {
    static HouseAdverts house;
    return house;
}

AdvertService& Adverts::Current() { return gOverride ? *gOverride : House(); }

// The service is not owned and must outlive its use here. Listeners stay with the service they
// were added to and do not follow the switch.
void Adverts::Use(AdvertService* service) { gOverride = service; }

}  // namespace kal
