// The saved game state and one vehicle record. One Data is current at a time: Database::data.
// Components read and change its fields directly and ask the "Database" service to save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kal {

// One vehicle, in the shop stock and in the owned list alike; `name` identifies it.
struct MotorbikeData {
    std::string name;
    int32_t model = 0;  // index among the model templates of the garage and shop stands
    int32_t price = 0;  // before tax

    bool operator==(const MotorbikeData&) const = default;
};

// Fields in declaration order (the save file keeps this order). A fresh Data is all zero, false
// and empty; Database::Default() fills in the default state.
struct Data {
    int32_t version = 0;
    bool setup = false;  // privacy terms accepted
    int32_t money = 0;
    float taxes = 0;                             // purchase tax as a fraction of the price
    std::vector<MotorbikeData> userMotorbikes;   // owned, ascending `model`
    std::vector<MotorbikeData> stockMotorbikes;  // for sale
    std::string lastUsedMotorbike;
    float showButton1Count = 0;  // first-use highlight strengths: 0 never shown, -1 faded out
    float showButton2Count = 0;
    bool showButton2 = false;
    float showButton8Count = 0;
    std::vector<std::string> showButton8List;  // interaction kinds that no longer blink button 8
    float showButton9Count = 0;
    float touchJoystickCount = 0;
    int32_t count = 0;        // rewarded adverts in a row
    std::string lastAdsTime;  // "Y:M:D:h:m:s"
    std::string block;        // "Y:M:D:h:m:s"
    bool doorButton = false;
    bool wellcomePanel = false;
    bool button1Info = false;
    bool button2Info = false;
    bool button8Info = false;
    bool button9Info = false;

    bool operator==(const Data&) const = default;
};

}  // namespace kal
