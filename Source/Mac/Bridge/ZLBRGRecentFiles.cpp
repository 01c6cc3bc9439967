/*
 * Turns a list of recent files into Base64-encoded JSON for the page. Each file becomes one
 * object, and its date is put into words by comparing the file's time with the moment the caller
 * passes in. Both are first broken into local calendar parts, so the text depends on the machine's
 * time zone. No state is kept between calls.
 */
#include "Bridge/ZLBRGRecentFiles.h"

#include <json/json.h>

#include <ctime>
#include <filesystem>

#include "Library/FMStringUtilities.h"

namespace {

std::tm LocalTime(Clock::TimePoint point)
{
    const std::time_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(point.time_since_epoch()).count();
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

std::string Format(const std::tm& parts, const char* pattern)
{
    char buffer[64];
    // The length from strftime sets the size of the string; a result too long for the buffer gives
    // length 0 and so an empty string.
    const std::size_t length = std::strftime(buffer, sizeof(buffer), pattern, &parts);
    return std::string(buffer, length);
}

// Medium date and short time, with the near days in words.
std::string ModifiedText(Clock::TimePoint date, Clock::TimePoint now)
{
    const std::tm day = LocalTime(date);
    const std::tm today = LocalTime(now);
    const std::tm yesterday = LocalTime(now - std::chrono::hours(24));
    auto sameDay = [](const std::tm& a, const std::tm& b) {
        // The day of the year restarts each January, so the year is compared too.
        return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
    };
    std::string dateText;
    if (sameDay(day, today))
        dateText = "Today";
    else if (sameDay(day, yesterday))
        dateText = "Yesterday";
    else
        dateText = Format(day, "%b ") + std::to_string(day.tm_mday) + Format(day, ", %Y");
    // Hours 0 and 12 both show as 12, and 15 shows as 3, without a leading zero.
    const int hour = day.tm_hour % 12 == 0 ? 12 : day.tm_hour % 12;
    return dateText + " at " + std::to_string(hour) + Format(day, ":%M %p");
}

}

std::string ZLBRGRecentFiles::convertRecentFilesListToJson(const std::vector<ZLBRGRecentFile>& files,
                                                           Clock::TimePoint now)
{
    Json::Value list(Json::arrayValue);
    for (const ZLBRGRecentFile& file : files) {
        Json::Value entry(Json::objectValue);
        // For "/a/Plan.v2.txt" the stem is "Plan.v2", as just the last extension is cut.
        entry["name"] = std::filesystem::path(file.url).stem().string();
        entry["url"] = file.url;
        entry["downloaded"] = file.downloaded;
        entry["modified"] = file.modified ? ModifiedText(*file.modified, now) : std::string();
        entry["icon"] = "fa-file-o";
        list.append(entry);
    }
    // The page reads the styled form: multi-line, three-space indents, members by name.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    Json::StyledWriter writer;
    const std::string text = writer.write(list);
#pragma clang diagnostic pop
    return FMLibrary::Base64Encode(text);
}
