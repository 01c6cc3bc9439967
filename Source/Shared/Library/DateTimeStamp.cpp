/*
 * Turns clock readings and stored text into six plain integers and back. Both "now" factories take
 * their seconds from Now(), so a moment set by FixNow governs them alike, and they differ only in
 * converting to UTC or to local time. The throwing constructor and TryParse share SplitStampText,
 * so they cut a text in the same way.
 */
#include "Library/DateTimeStamp.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "Library/FMStringUtilities.h"

namespace FMLibrary {

namespace {

// The moment FixNow set; negative while the system clock counts.
std::atomic<int64_t> gFixedNow{-1};

// Zero counts as a fixed moment, the start of 1970, which is why the unset state is a negative
// number. Relaxed order is enough because no other data is published along with the value.
std::time_t Now()
{
    const int64_t fixed = gFixedNow.load(std::memory_order_relaxed);
    return fixed >= 0 ? static_cast<std::time_t>(fixed) : std::time(nullptr);
}

// std::tm counts years from 1900 and months from 0, so 119 and 2 become 2019 and 3.
DateTimeStamp FromBrokenDown(const std::tm& t)
{
    return DateTimeStamp(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

// Cuts the text into its six pieces; repeated delimiters between pieces collapse.
void SplitStampText(const std::string& text, std::string (&pieces)[6])
{
    // The sixth delimiter ends the seconds at a space, which keeps a suffix such as "+0000" out of
    // the last piece.
    static constexpr std::string_view kDelimiters[6] = {"-", "-", " ", ":", ":", " "};
    std::string rest = text;
    for (int i = 0; i < 6; ++i) {
        pieces[i] = ExtractToken(rest, kDelimiters[i]);
        TrimLeft(rest, kDelimiters[i]);
    }
}

}

DateTimeStamp::DateTimeStamp()
{
    std::time_t now = Now();
    std::tm t{};
    gmtime_r(&now, &t);
    *this = FromBrokenDown(t);
}

DateTimeStamp::DateTimeStamp(int32_t year, int32_t month, int32_t day, int32_t hour,
                             int32_t minute, int32_t second) noexcept
    : m_year(year), m_month(month), m_day(day), m_hour(hour), m_minute(minute), m_second(second)
{
}

DateTimeStamp::DateTimeStamp(const std::string& text)
{
    std::string pieces[6];
    SplitStampText(text, pieces);
    int32_t* fields[6] = {&m_year, &m_month, &m_day, &m_hour, &m_minute, &m_second};
    for (int i = 0; i < 6; ++i)
        *fields[i] = StringToInt(pieces[i]);
}

std::optional<DateTimeStamp> DateTimeStamp::TryParse(const std::string& text) noexcept
{
    try {
        std::string pieces[6];
        SplitStampText(text, pieces);
        // All six values must read well before a stamp is built, so a caller never gets a partly
        // filled one.
        int values[6];
        for (int i = 0; i < 6; ++i)
            if (ReadLeadingInt(pieces[i], values[i]) != IntReadResult::Ok)
                return std::nullopt;
        return DateTimeStamp(values[0], values[1], values[2], values[3], values[4], values[5]);
    } catch (...) {
        // Only allocation can fail here.
        return std::nullopt;
    }
}

void DateTimeStamp::FixNow(int64_t secondsSince1970)
{
    gFixedNow.store(secondsSince1970);
}

bool DateTimeStamp::IsNowFixed()
{
    return gFixedNow.load(std::memory_order_relaxed) >= 0;
}

// A fixed moment still passes through the machine's time zone here, so the result can differ
// between machines where the UTC form does not.
DateTimeStamp DateTimeStamp::NowLocal()
{
    std::time_t now = Now();
    std::tm t{};
    localtime_r(&now, &t);
    return FromBrokenDown(t);
}

std::string DateTimeStamp::NowUtcString()
{
    return DateTimeStamp().ToString();
}

std::string DateTimeStamp::ToString() const
{
    // One "0" before any field below 10, as the stored form has always been written.
    auto field = [](int32_t value) {
        // The longest result, "0-2147483648" with its terminator, takes 13 bytes and fits the
        // buffer.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, value < 10 ? "0%d" : "%d", value);
        return std::string(buffer);
    };
    char year[16];
    std::snprintf(year, sizeof year, "%d", m_year);
    return std::string(year) + "-" + field(m_month) + "-" + field(m_day) + " " + field(m_hour) + ":" +
           field(m_minute) + ":" + field(m_second) + " +0000";
}

// The first differing field decides, from year down to second: 2019-03-07 against 2019-04-01 stops
// at the month and gives 0. The result is no truth value and no signed order, so compare it with
// 0, 1 or 2 explicitly.
int DateTimeStamp::Compare(const DateTimeStamp& first, const DateTimeStamp& second) noexcept
{
    const int32_t a[6] = {first.m_year, first.m_month, first.m_day,
                          first.m_hour, first.m_minute, first.m_second};
    const int32_t b[6] = {second.m_year, second.m_month, second.m_day,
                          second.m_hour, second.m_minute, second.m_second};
    for (int i = 0; i < 6; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? 0 : 1;
    }
    return 2;
}

}
