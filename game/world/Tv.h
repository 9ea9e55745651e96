// The television that pays for a watched advert. The player on foot walks into its trigger
// volume and presses button 8: the advert wrapper shows a rewarded video, and when it reports
// "Finished" the television adds 10 to 50 money, saves, and shows the reward; a skipped, failed
// or missing advert shows why nothing was paid.
//
// After five completed adverts in a row, each at most 5 minutes after the one before, the
// television refuses for 10 minutes from the fifth ("Ainda não está no intervalo comercial!").
// Its state lives in the save record: `lastAdsTime`, `count` and `block`, the two times as time
// texts ("2024:3:7:9:5:0", the device's local clock; empty becomes "1:1:1:0:0:0").
//
// The wrapper is reached through RewardedAdverts (game/common), the result comes back as the
// named message "VideoCallback". Each message shows on the panel `adsRewardPanel` for 3 seconds,
// with the touch controls hidden meanwhile.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Clock.h"

namespace kal {

class InputManager;

class Tv : public Component {
    KAL_COMPONENT(Tv)
public:
    static constexpr long long kBlockSeconds = 10 * 60;
    static constexpr long long kRowSeconds = 5 * 60;
    static constexpr int kRowLength = 5;
    static constexpr float kMessageSeconds = 3;
    static inline const char* const kFirstTime = "1:1:1:0:0:0";

    Ref<GameObject> sytemManager;
    Ref<InputManager> inputManager;
    TemplateRef adsRewardPanel;  // an image on "Panel", a text on "Panel/Text"
    bool trigger = false;

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void VideoCallback(const std::string& result);
    void ShowAll();

    // Six whole numbers joined by ":" (year, month, day, hour, minute, second). A text that is not
    // such a date reads as the first time, so a damaged record never keeps the television shut.
    static LocalTime StringToDate(const std::string& stringToConvert);
    static std::string DateToString(const LocalTime& dateToConvert);
    // Whether button 8 asks for an advert now: at least 10 minutes after `block` (a clock set back
    // before `block` keeps it shut until it is 10 minutes past it again).
    static bool IsOpen(const std::string& block, const LocalTime& now);

    static void Describe(TypeBuilder<Tv>& t);

private:
    void ShowMessage(const std::string& text);
    void HideTouchForTheMessage();
    void FindServices();
    // A result is awaited: button 8 does nothing until it comes.
    bool waiting_ = false;
};

}  // namespace kal
