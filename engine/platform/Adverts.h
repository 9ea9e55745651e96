// The advertising service: video adverts shown for named placements, with a listener told when
// a placement is ready, when an advert starts, how it ended (finished, skipped or failed) and of
// errors. Frame thread only; every notification arrives on it.
//
// Two services come with the engine:
// - HouseAdverts, the one in use by default: adverts made by the game itself. The game installs
//   a presenter that draws the advert full screen and reports how it ended through Complete();
//   without a presenter, or while it has nothing to show, no placement is ready.
// - ScriptedAdverts for tests: placements made ready by hand and scripted results.
//
//     ScriptedAdverts ads;
//     Adverts::Use(&ads);                    // until Adverts::Use(nullptr)
//     ads.SetReady("rewardedVideo", true);
//     ads.nextResult = AdvertResult::Skipped;
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kal {

enum class AdvertResult { Failed, Skipped, Finished };

class AdvertListener {
public:
    virtual ~AdvertListener() = default;
    virtual void OnAdvertReady(const std::string& placement) {}
    virtual void OnAdvertStart(const std::string& placement) {}
    virtual void OnAdvertFinish(const std::string& placement, AdvertResult result) {}
    virtual void OnAdvertError(const std::string& message) {}
};

class AdvertService {
public:
    virtual ~AdvertService() = default;

    // A listener is told of every later event until it is removed; adding one twice adds it once.
    void AddListener(AdvertListener* listener);
    void RemoveListener(AdvertListener* listener);
    size_t ListenerCount() const { return listeners_.size(); }

    // `gameId` is the game's identifier at the service (seven decimal digits); a malformed one
    // is reported as an error and leaves the service uninitialised (nothing becomes ready).
    virtual void Initialize(const std::string& gameId, bool testMode);
    bool IsInitialized() const { return initialized_; }
    bool TestMode() const { return testMode_; }
    const std::string& GameId() const { return gameId_; }

    virtual bool IsReady(const std::string& placement) const = 0;
    // Shows an advert; the listeners hear how it ended. Showing a placement that is not ready
    // ends at once as failed.
    virtual void Show(const std::string& placement) = 0;

    static bool IsValidGameId(const std::string& gameId);

protected:
    void NotifyReady(const std::string& placement);
    void NotifyStart(const std::string& placement);
    void NotifyFinish(const std::string& placement, AdvertResult result);
    void NotifyError(const std::string& message);

private:
    template <class F>
    void Notify(F&& f);
    std::vector<AdvertListener*> listeners_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
};

// The game's own adverts, drawn by a presenter that the game installs.
class HouseAdverts : public AdvertService {
public:
    struct Presenter {
        // Whether there is an advert to show for the placement.
        std::function<bool(const std::string& placement)> hasAdvert;
        // Starts showing it; false when it could not be shown (reported as failed).
        std::function<bool(const std::string& placement)> begin;
    };
    // An empty presenter removes it (nothing is ready afterwards).
    void SetPresenter(Presenter presenter);

    void Initialize(const std::string& gameId, bool testMode) override;
    // Initialised, a presenter with an advert for it, and no advert on screen.
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;

    // The presenter reports how the advert on screen ended: watched to the end (Finished),
    // closed early (Skipped) or broken (Failed). Ignored when none is showing.
    void Complete(AdvertResult result);
    bool Showing() const { return showing_; }
    const std::string& ShowingPlacement() const { return placement_; }

private:
    Presenter presenter_;
    bool showing_ = false;
    std::string placement_;
};

// Tests: ready placements by hand; Show() records the placement and, with `finishAtOnce`,
// reports `nextResult` at once, else waits for Finish().
class ScriptedAdverts : public AdvertService {
public:
    AdvertResult nextResult = AdvertResult::Finished;
    bool finishAtOnce = true;
    std::vector<std::string> shown;  // placements shown, in order
    int initializeCalls = 0;

    void Initialize(const std::string& gameId, bool testMode) override;
    void SetReady(const std::string& placement, bool ready);
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement) override;
    // Ends the advert being shown (finishAtOnce off) with `result`.
    void Finish(AdvertResult result);
    // Sends an error notification, as a service does when it breaks.
    void RaiseError(const std::string& message) { NotifyError(message); }

private:
    std::vector<std::string> ready_;
    std::string pending_;
    bool waiting_ = false;
};

namespace Adverts {
// The service in use: the one given to Use, else the house adverts.
AdvertService& Current();
HouseAdverts& House();
// Replaces the service (tests); null goes back to the house adverts.
void Use(AdvertService* service);
}  // namespace Adverts

}  // namespace kal
