// The texts of the delivery card and statement.
#include <gtest/gtest.h>

#include "game/delivery/DeliveryText.h"

namespace kal::delivery {
namespace {

// The fields are cut, not rounded, so 59.999 stays at 59 seconds and 99 hundredths, and a negative
// time reads as zero. Minutes wrap at the hour: 3725 s is 62 min 5 s and shows 02 minutes. The
// float 0.01f lies slightly below 0.01 yet must read 01, so a bare cut of its exact value would
// fail.
TEST(DeliveryText, TheTimeLeftReadsMinutesSecondsAndHundredths) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {95.5f, "01''35''50"}, {3725, "02''05''00"},     {59.999f, "00''59''99"},
        {0, "00''00''00"},     {0.01f, "00''00''01"},    {30, "00''30''00"},
        {-0.3f, "00''00''00"}, {599.994f, "09''59''99"}, {3599.999f, "59''59''99"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimeText(c.seconds), c.text) << c.seconds;
}

// The first word is compared whole and in any case: "rua" counts as a street type, while "Ruas"
// does not and gets the prefix.
TEST(DeliveryText, TheCardNeverDoublesTheStreetType) {
    const struct {
        const char* street;
        const char* shown;
    } cases[] = {
        {"Sete de Setembro", "Rua Sete de Setembro"},      // a bare street gets "Rua "
        {"Rua Sete de Setembro", "Rua Sete de Setembro"},  // the city's names already carry it
        {"Avenida Brasil", "Avenida Brasil"},
        {"Travessa do Comércio", "Travessa do Comércio"},
        {"Alameda Santos", "Alameda Santos"},
        {"Praça da Matriz", "Praça da Matriz"},
        {"Largo do Rosário", "Largo do Rosário"},
        {"rua das Flores", "rua das Flores"},  // any case of the word
        {"Ruas Novas", "Rua Ruas Novas"},      // a word that only starts like one
        {"Avenidas", "Rua Avenidas"},
        {"", "Rua "},
    };
    for (const auto& c : cases) EXPECT_EQ(StreetName(c.street), c.shown) << c.street;
    // Counting the hyphenated parts from 0, the line takes the street (6), the number (7) and then
    // the neighbourhood (5).
    EXPECT_EQ(AdressLine("Adress-0-0-0-0-Jardim América-Rua Sete de Setembro-118"),
              "Rua Sete de Setembro, N° 118, Bairro Jardim América");
    EXPECT_EQ(AdressLine("Adress-1-5-0-0-Vila Nova-Avenida Brasil-626"), "Avenida Brasil, N° 626, Bairro Vila Nova");
    EXPECT_EQ(AdressLine("A-0-0-0-0-Centro-Tiradentes-12"), "Rua Tiradentes, N° 12, Bairro Centro");
    EXPECT_EQ(AdressLine("Adress-curto"), "Rua , N° , Bairro ") << "a short name shows what it has";
}

// The cut comes after the sum: 12.4 + 12.4 is 24.8 and pays 24. Negative pay becomes 0.
TEST(DeliveryText, PayIsCutToWholeMoney) {
    EXPECT_EQ(PayOf(25.0f), 25);
    EXPECT_EQ(PayOf(12.5f + 12.5f), 25);
    EXPECT_EQ(PayOf(12.4f + 12.4f), 24);
    EXPECT_EQ(PayOf(0.99f), 0);
    EXPECT_EQ(PayOf(-3), 0);
    EXPECT_EQ(PayOf(1e12f), 2147483647);
    // The plain sum, 2147483700, does not fit a 32-bit int, so the total stops at the largest
    // value.
    EXPECT_EQ(AddMoney(2147483600, 100), 2147483647);
    EXPECT_EQ(AddMoney(10, 15), 25);
    EXPECT_EQ(ValueText(150), "150");
    EXPECT_EQ(ValueText(12.5f), "12,5");
    EXPECT_EQ(ValueText(12.4f), "12,4");
}

TEST(DeliveryText, DistancesAndDirections) {
    EXPECT_EQ(DistanceText(7.6f), "8 m");
    // Metres round to tens from some point on (234 gives 230), and 998 rounds up to 1000, which
    // already reads as kilometres.
    EXPECT_EQ(DistanceText(234), "230 m");
    EXPECT_EQ(DistanceText(998), "1,0 km");
    EXPECT_EQ(DistanceText(1240), "1,2 km");
    EXPECT_EQ(DistanceText(-1), "0 m");
    const struct {
        float degrees;
        const char* arrow;
    } arrows[] = {{0, "↑"},    {22, "↑"},  {23, "↗"},  {90, "→"},  {135, "↘"}, {180, "↓"},
                  {-180, "↓"}, {-90, "←"}, {-45, "↖"}, {-23, "↖"}, {359, "↑"}, {720 + 90, "→"}};
    // Eight arrows share the circle, 45 degrees apiece and centred on their direction, so up ends
    // between 22 and 23. Whole turns drop out: 810 is 90, right.
    for (const auto& a : arrows) EXPECT_EQ(DirectionArrow(a.degrees), a.arrow) << a.degrees;
}

}  // namespace
}  // namespace kal::delivery
