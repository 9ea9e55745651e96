// Sections: reflection · lifecycle and button 8 · results · messages · time texts
#include "game/world/Tv.h"

#include <charconv>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/RewardedAdverts.h"
#include "game/input/InputManager.h"
#include "game/save/Constants.h"
#include "game/save/Database.h"
#include "game/vehicles/Player.h"

namespace kal {

namespace {

// Serves both as the name of the template looked up in the assets and as the name given to the
// panel on screen, by which the next message finds and removes it.
const char* const kPanelName = "AdsRewardPanel";

// Does nothing when the scene has no "Touch" object. A null `text` sends the message without an
// argument.
void SendToTouch(const std::string& message, const std::string* text = nullptr) {
    if (GameObject* touch = GameObject::Find("Touch")) {
        if (text) touch->SendMessage(message, *text);
        else touch->SendMessage(message);
    }
}

// Matches part of the name, so an object called "PlayerBody" counts as well. A null collider does
// not.
bool IsPlayer(Collider* other) { return other && other->gameObject->name.find("Player") != std::string::npos; }

void Save() {
    if (GameObject* go = GameObject::Find("Database"))
        if (auto* db = go->GetComponent<Database>()) db->Save();
}

}  // namespace

// ---- reflection --------------------------------------------------------------------------------

void Tv::Describe(TypeBuilder<Tv>& t) {
    // The strings "VideoCallback" and "ShowAll" are also the ones handed to ShowVideo and Invoke,
    // so renaming a method means changing both places.
    t.Field("sytemManager", &Tv::sytemManager)
        .Field("inputManager", &Tv::inputManager)
        .Field("adsRewardPanel", &Tv::adsRewardPanel)
        .Field("trigger", &Tv::trigger)
        .Method("VideoCallback", &Tv::VideoCallback)
        .Method("ShowAll", &Tv::ShowAll);
}

// ---- lifecycle and button 8 --------------------------------------------------------------------

void Tv::Awake() {
    FindServices();
    Data& data = Database::data;
    if (data.lastAdsTime.empty()) data.lastAdsTime = kFirstTime;
    if (data.block.empty()) data.block = kFirstTime;
}

// Fills only references that are still empty, so those set in the scene data stay. ShowMessage
// calls it again in case an object was not there yet when Awake ran.
void Tv::FindServices() {
    if (!sytemManager) sytemManager = GameObject::Find("SystemManager");
    if (!inputManager)
        if (GameObject* go = GameObject::Find("InputManager")) inputManager = go->GetComponent<InputManager>();
}

void Tv::Update() {
    InputManager* input = inputManager.Get();
    if (!input || !input->button8Down || !trigger || waiting_) return;
    if (IsOpen(Database::data.block, Clock::Now())) {
        if (RewardedAdverts* ads = RewardedAdverts::Find()) {
            // Set before ShowVideo: a result delivered during the call then clears it for good.
            // Set afterwards, it would stay true and lock button 8.
            waiting_ = true;
            ads->ShowVideo(ads->RewardedPlacement(), gameObject, "VideoCallback");
        } else {
            VideoCallback("NotReady");  // no advert service at all: as good as no signal
        }
        const std::string kind = "Tv";
        SendToTouch("SaveButton8", &kind);
        return;
    }
    ShowMessage("Ainda não está no intervalo comercial!");
    HideTouchForTheMessage();
}

void Tv::OnTriggerEnter(Collider* other) {
    if (!IsPlayer(other)) return;
    trigger = true;
    HintButton8("Tv");
}

void Tv::OnTriggerExit(Collider* other) {
    if (!IsPlayer(other)) return;
    trigger = false;
    SendToTouch("HideButton8");
}

// ---- results -----------------------------------------------------------------------------------

void Tv::VideoCallback(const std::string& result) {
    // Cleared for every result, even a text not handled below, so that the button works again.
    waiting_ = false;
    Data& data = Database::data;
    if (result == "Finished") {
        // The upper bound is left out, so the factor is 1 to 5 and the reward 10 to 50.
        const int reward = Random::Range(1, 6) * 10;
        data.money += reward;
        // The money is saved before the row is worked out; the second save below adds the count
        // and the times.
        Save();
        ShowMessage("RECOMPENSA: $" + std::to_string(reward));
        const LocalTime now = Clock::Now();
        const long long sinceLast = Clock::ToSeconds(now) - Clock::ToSeconds(StringToDate(data.lastAdsTime));
        // With adverts one minute apart, the first finds an old `lastAdsTime` and sets the count
        // to 1, the next ones give 2, 3 and 4, and the fifth reaches kRowLength and stores
        // `block`. After the ten minutes shut, more than 300 seconds have passed, so the following
        // advert starts again at 1. A clock set back gives a negative difference, which continues
        // the row.
        if (sinceLast <= kRowSeconds) {
            data.count += 1;
            if (data.count >= kRowLength) data.block = DateToString(now);
        } else {
            data.count = 1;
        }
        // Must follow the computation of `sinceLast`, which needs the time of the previous advert.
        data.lastAdsTime = DateToString(now);
        Save();
    } else if (result == "Skipped") {
        ShowMessage("É necessário assistir vídeo completo para ganhar recompensa!");
    } else if (result == "NotReady" || result == "Failed") {
        ShowMessage("Sem sinal...");
    }
    HideTouchForTheMessage();
}

// ---- messages ----------------------------------------------------------------------------------

void Tv::ShowMessage(const std::string& text) {
    FindServices();
    // The template set in the scene data comes first, the one named kPanelName in the assets
    // second. With neither, no message appears.
    const Template* t = adsRewardPanel.get;
    if (!t && gameObject->world->GetAssets()) t = gameObject->world->GetAssets()->FindTemplate(kPanelName);
    if (!t) return;
    // One message at a time: a new one replaces the one on screen.
    if (GameObject* shown = GameObject::Find(kPanelName)) Destroy(shown);
    // Without a system manager the panel is created with no parent.
    GameObject* panel = gameObject->world->Instantiate(*t, sytemManager ? &sytemManager->transform : nullptr);
    if (!panel) return;
    panel->name = kPanelName;
    if (Transform* p = panel->transform.Find("Panel"))
        if (auto* image = p->gameObject->GetComponent<Image>()) image->color = Constants::C1();
    if (Transform* label = panel->transform.Find("Panel/Text"))
        if (auto* shown = label->gameObject->GetComponent<Text>()) shown->text = text;
    // Lasts as long as the delay in HideTouchForTheMessage, so the panel goes as the controls
    // return.
    Destroy(panel, kMessageSeconds);
}

void Tv::HideTouchForTheMessage() {
    if (!GameObject::Find("Touch")) return;
    SendToTouch("HideAll");
    // With messages at 0 s and 2 s the controls return at 5 s; without the cancel, the first call
    // would bring them back at 3 s, under the second message.
    CancelInvoke("ShowAll");  // the controls come back 3 s after the last message
    Invoke("ShowAll", kMessageSeconds);
}

void Tv::ShowAll() { SendToTouch("ShowAll"); }

// ---- time texts ----------------------------------------------------------------------------------

LocalTime Tv::StringToDate(const std::string& text) {
    int parts[6] = {};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // Each of the first five numbers must be followed by ":" and the sixth must end the text.
    // "2024:3:7" fails at the day, where the text ends without a colon, and "2024:3:7:9:5:0x"
    // fails at the last number.
    for (int i = 0; i < 6; ++i) {
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        const bool last = i == 5;
        if (ec != std::errc() || next == p || (last ? next != end : (next == end || *next != ':'))) return LocalTime{};
        p = last ? next : next + 1;
    }
    const LocalTime t{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    // from_chars accepts a minus sign, so the lower bounds matter too. The day is checked against
    // 31 whatever the month; second 60 admits a leap second.
    const bool valid = t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
                       t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 &&
                       t.second <= 60;
    return valid ? t : LocalTime{};
}

// Writes no leading zeros; StringToDate reads the result back to the same time.
std::string Tv::DateToString(const LocalTime& t) {
    return std::to_string(t.year) + ":" + std::to_string(t.month) + ":" + std::to_string(t.day) + ":" +
           std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

bool Tv::IsOpen(const std::string& block, const LocalTime& now) {
    // With `block` at 12:00:00, 12:09:59 gives 599 and stays shut, while 12:10:00 gives 600 and
    // opens.
    return Clock::ToSeconds(now) - Clock::ToSeconds(StringToDate(block)) >= kBlockSeconds;
}

}  // namespace kal
