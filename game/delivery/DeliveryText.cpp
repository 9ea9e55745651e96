/*
 * Turns the raw values of a tour into the strings its views show, and keeps the money arithmetic
 * within range. The functions hold no state; what they read from outside their arguments is the
 * scene's touch controls, for button labels. Address texts are built in steps, from the split name
 * through the street rule to the full line, and the prompt builds on the button name in the same
 * way.
 */
#include "game/delivery/DeliveryText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/input/InputManager.h"

namespace kal::delivery {

namespace {

// Empty pieces are kept, so positions stay fixed: "a--b" gives "a", "" and "b". An empty string
// gives one empty piece.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// Only ASCII capitals change. Other bytes pass through untouched, which keeps the "ç" of "Praça"
// intact for the comparison in StreetName.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string TwoDigits(long long n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

std::string TouchLabel(int button) {
    GameObject* touch = GameObject::Find("Touch");
    Transform* label = touch ? touch->transform.Find("Button" + std::to_string(button) + "/Label") : nullptr;
    Text* text = label ? label->gameObject->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

}  // namespace

AdressParts SplitAdress(const std::string& name) {
    const std::vector<std::string> parts = Split(name, '-');
    auto part = [&](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    return {part(5), part(6), part(7)};
}

std::string StreetName(const std::string& street) {
    static const char* const kTypes[] = {"rua", "avenida", "travessa", "alameda", "praça", "largo"};
    // The whole first word is compared, not a prefix: "Avenida Brasil" gives "avenida" and stays
    // as it is, while "Sete de Setembro" gives "sete" and gets "Rua " in front. A street without a
    // space is its own first word.
    const std::string first = Lower(street.substr(0, street.find(' ')));
    for (const char* type : kTypes)
        if (first == type) return street;
    return "Rua " + street;
}

std::string AdressLine(const std::string& name) {
    const AdressParts p = SplitAdress(name);
    return StreetName(p.street) + ", N° " + p.number + ", Bairro " + p.neighbourhood;
}

std::string TimeText(float seconds) {
    // Rounded to the millisecond first, as a time span made from the seconds is.
    const double s = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
    // Rounding comes before the split so that a carry reaches the higher units: 59.9996 becomes
    // 60000 ms and reads 01''00''00. The hundredths are then cut, not rounded: 1239 ms ends in 23.
    const long long ms = std::llround(s * 1000.0);
    return TwoDigits(ms / 60000 % 60) + "''" + TwoDigits(ms / 1000 % 60) + "''" + TwoDigits(ms % 1000 / 10);
}

std::string ValueText(float value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same float,
    // so 0.1 gives "0,1" and no tail of rounding digits. A failed conversion gives an empty text.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

int32_t PayOf(float sum) {
    // Written as a negated test so that NaN, which fails every comparison, also pays 0.
    if (!(sum > 0)) return 0;
    // As a float the int32 maximum rounds up to 2147483648, so >= catches every value whose cast
    // would overflow.
    if (sum >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(sum);
}

int32_t AddMoney(int32_t money, int32_t pay) {
    // Added in 64 bits, since the 32-bit sum could overflow before the cap is applied: 2147483600
    // + 100 ends at 2147483647. Only the upper end is capped.
    const long long sum = static_cast<long long>(money) + pay;
    return static_cast<int32_t>(std::min<long long>(sum, std::numeric_limits<int32_t>::max()));
}

std::string DistanceText(float units) {
    const float d = std::isfinite(units) && units > 0 ? units : 0.0f;
    if (d < 100) return std::to_string(std::lround(d)) + " m";
    // Tens of metres up to 995, because from there rounding would give "1000 m": 994 reads "990
    // m", 995 reads "1,0 km".
    if (d < 995) return std::to_string(std::lround(d / 10) * 10) + " m";
    const long tenths = std::lround(d / 100);
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " km";
}

std::string DirectionArrow(float degrees) {
    static const char* const kArrows[] = {"↑", "↗", "→", "↘", "↓", "↙", "←", "↖"};
    if (!std::isfinite(degrees)) return kArrows[0];
    // The inner fmod and + 360 make negative angles positive, and 22.5 centres each 45-degree
    // sector on its arrow. For -90 this gives 292.5, and 292.5 / 45 cuts to index 6, the left
    // arrow; 350 gives 12.5 and index 0, ahead.
    const float turned = std::fmod(std::fmod(degrees, 360.0f) + 360.0f + 22.5f, 360.0f);
    return kArrows[static_cast<int>(turned / 45.0f) % 8];
}

std::string ButtonName(int button, const InputManager* input) {
    // An input type that is not set yet counts as unknown, and this test must come before the
    // dereference below.
    if (!input || !input->inputType || button < 1 || button > InputManager::kButtons) return {};
    if (*input->inputType == InputManager::kTouch) return TouchLabel(button);
    return input->ButtonName(button);
}

std::string HandOverPrompt(const InputManager* input) {
    const std::string key = ButtonName(9, input);
    // With no known key the prompt is the bare action word, so it never starts with a stray colon.
    return key.empty() ? "Entregar" : key + ": entregar";
}

}  // namespace kal::delivery
