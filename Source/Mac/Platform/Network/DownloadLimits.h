#pragma once

#include <chrono>
#include <cstdint>

// What one transfer may take. Outside servers decide how much and how slowly they send.
struct DownloadLimits {
    std::uint64_t maxBytes = std::uint64_t(50) << 20;
    std::chrono::seconds connectTimeout{30};
    // A transfer that moves less than one byte a second for this long has stalled.
    std::chrono::seconds stallTimeout{60};
    std::chrono::seconds totalTimeout{30 * 60};
    long maxRedirects = 10;
};
