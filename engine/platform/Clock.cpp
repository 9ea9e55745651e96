/*
 * Supplies calendar time from a replaceable source and converts it to and from a count of seconds.
 * Now calls the shared source function when one is set and the system clock otherwise; StartAt and
 * SetSource both overwrite that function, so the later call wins. ToSeconds and FromSeconds go
 * through a day count whose day 0 is 0001-01-01, which lets StartAt add elapsed seconds across
 * month and year ends. Parse checks text before any of this arithmetic sees it.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace kal::Clock {
namespace {

std::function<LocalTime()> source;

// Days from 0001-01-01 in the proleptic Gregorian calendar (H. Hinnant's civil algorithms).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 0001-01-01, y becomes 0 and doy and doe are both 306, and 306 - 719468
    // + 719162 gives day 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468 + 719162;  // 719162: 0001-01-01 to 1970-01-01
}

// The inverse of DaysFromCivil: day 0 becomes 306 after the shift, then mp 10, which is January 1
// of year 1.
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
    z += 719468 - 719162;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The divisions take out the leap days before dividing by 365. On the last day of an era,
    // 146096, this gives 145999 / 365 = 399; without the final term it would be 400, one year too
    // far.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// The month must be 1 to 12, as it indexes the table; Parse tests that first.
unsigned DaysInMonth(int year, int month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

LocalTime SystemNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The digits at [from, from + count) as a number; false if any is not a digit.
bool Digits(const std::string& text, size_t from, size_t count, int& out) {
    out = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

LocalTime Now() { return source ? source() : SystemNow(); }

void StartAt(const LocalTime& start) {
    const long long base = ToSeconds(start);
    // The steady clock keeps adjustments of the system time from moving this clock; base and
    // origin are captured by value because the lambda outlives the call.
    const auto origin = std::chrono::steady_clock::now();
    source = [base, origin] {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - origin);
        return FromSeconds(base + elapsed.count());
    };
}

void SetSource(std::function<LocalTime()> s) { source = std::move(s); }

bool Parse(const std::string& text, LocalTime& out, std::string& error) {
    // Every character at its place: no sign, no padding, no other separator.
    LocalTime t;
    // The length test comes first, so the indexing after it stays inside the text.
    const bool shape = text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
                       text[16] == ':' && Digits(text, 0, 4, t.year) && Digits(text, 5, 2, t.month) &&
                       Digits(text, 8, 2, t.day) && Digits(text, 11, 2, t.hour) && Digits(text, 14, 2, t.minute) &&
                       Digits(text, 17, 2, t.second);
    if (!shape) {
        error = "\"" + text + "\" is not a date and time of the form YYYY-MM-DD HH:MM:SS";
        return false;
    }
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 ||
        static_cast<unsigned>(t.day) > DaysInMonth(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        t.hour < 0 || t.minute < 0 || t.second < 0) {
        error = "\"" + text + "\" is not a valid date and time";
        return false;
    }
    // Assigned after both checks, so a failed parse leaves out as it was.
    out = t;
    return true;
}

std::string Format(const LocalTime& t) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

long long ToSeconds(const LocalTime& t) {
    return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400LL +
           t.hour * 3600LL + t.minute * 60LL + t.second;
}

LocalTime FromSeconds(long long s) {
    long long days = s / 86400;
    long long rest = s % 86400;
    // Division rounds toward zero, so times before day 0 need a borrow: -1 gives rest 86399 on day
    // -1, which is 0000-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    long long y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    return {static_cast<int>(y),
            static_cast<int>(m),
            static_cast<int>(d),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

}  // namespace kal::Clock
