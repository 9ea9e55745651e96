// The texts of the delivery card and statement: address lines, the time left, pay amounts, the
// distance to the address, the direction hint and the names of the keys for a prompt.
#pragma once

#include <cstdint>
#include <string>

namespace kal {
class InputManager;
}

namespace kal::delivery {

// Pieces 5, 6 and 7 of an address object's name split at "-" (neighbourhood, street, house
// number). A name with fewer parts gives empty texts for the missing ones.
struct AdressParts {
    std::string neighbourhood, street, number;
};
AdressParts SplitAdress(const std::string& name);

// The street as the card names it: "Rua " + street, unless the street already begins with a
// street-type word (Rua, Avenida, Travessa, Alameda, Praça, Largo), which is shown as it is, so
// the card never reads "Rua Rua ..." or "Rua Avenida ...".
std::string StreetName(const std::string& street);
// "Rua Sete de Setembro, N° 118, Bairro Centro" for an address object's name.
std::string AdressLine(const std::string& name);

// The time left as minutes''seconds''hundredths, each at least two digits, whole hours dropped:
// 95.5 reads 01''35''50, 3725 reads 02''05''00. Negative times read 00''00''00.
std::string TimeText(float seconds);
// A job's pay as a plain number without currency sign, with a decimal comma: 150, 12,5.
std::string ValueText(float value);
// The pay of a tour in whole money: the fraction cut off (24.8 pays 24), never below 0 and
// never beyond what the save record can hold.
int32_t PayOf(float sum);
// Money added to a balance without wrapping past the largest balance the record holds.
int32_t AddMoney(int32_t money, int32_t pay);

// The distance to the address in metres (one scene unit is a metre): "8 m", "230 m", "1,2 km".
std::string DistanceText(float units);
// An arrow pointing at the address as seen from the rider: 0 ahead, 90 right, -90 left.
std::string DirectionArrow(float degrees);

// The name of the key or control that presses logical button `button` (1..20) with the active
// input source: the input service's name for the keyboard and the controller ("Shift", "✕"),
// the on-screen button's label with touch ("Buzina"). Empty when unknown.
std::string ButtonName(int button, const InputManager* input);
// The hand-over prompt, "Shift: entregar" on the keyboard.
std::string HandOverPrompt(const InputManager* input);

}  // namespace kal::delivery
