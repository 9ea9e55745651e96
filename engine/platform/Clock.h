// The device's local date and time. Tests and the --now flag replace the source.
#pragma once

#include <functional>
#include <string>

namespace kal {

// A local calendar date and time of day (no time zone). month 1-12, day 1-31, hour 0-23.
struct LocalTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

namespace Clock {

// The current local date and time from the active source (the system clock by default).
LocalTime Now();
// The clock starts at `start` now and runs on in real time (the --now flag).
void StartAt(const LocalTime& start);
// Replaces the source (tests: a fixed or stepped time). An empty function restores the system clock.
void SetSource(std::function<LocalTime()> source);

// Parses "YYYY-MM-DD HH:MM:SS". False with a readable reason on a malformed or impossible date.
bool Parse(const std::string& text, LocalTime& out, std::string& error);
// "YYYY-MM-DD HH:MM:SS", zero-padded.
std::string Format(const LocalTime& t);
// Seconds since 0001-01-01 00:00:00 of the same calendar, and back (for arithmetic on times).
long long ToSeconds(const LocalTime& t);
LocalTime FromSeconds(long long seconds);

}  // namespace Clock
}  // namespace kal
