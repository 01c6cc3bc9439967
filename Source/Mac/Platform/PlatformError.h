#pragma once

#include <cstdint>
#include <map>
#include <string>

// An error handed across the platform seam: a domain, a number in it and texts for the user.
struct PlatformError {
    std::string domain;
    std::int64_t code = 0;
    std::map<std::string, std::string> userInfo;
};

// The two user-information keys the shell fills and shows.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kLocalizedFailureReasonKey = "NSLocalizedFailureReason";
