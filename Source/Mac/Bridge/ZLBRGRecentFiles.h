#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/Clock.h"

// One file of the recent-files list the welcome screen shows.
struct ZLBRGRecentFile {
    // The file's path.
    std::string url;
    bool downloaded = true;
    std::optional<Clock::TimePoint> modified;
};

// The welcome screen's recent-files list as the page reads it.
struct ZLBRGRecentFiles {
    // One object per file, in order, with "name" (the file name without its extension),
    // "url" (the plain path), "downloaded", "modified" (medium date, short time, today and
    // yesterday in words; "" without a date) and "icon" "fa-file-o", written by the JSON
    // library's styled writer, in Base64.
    static std::string convertRecentFilesListToJson(const std::vector<ZLBRGRecentFile>& files,
                                                    Clock::TimePoint now);
};
