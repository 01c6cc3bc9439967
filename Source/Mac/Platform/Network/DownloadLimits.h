#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// What transfers may take. Outside servers decide how much and how slowly they send.
struct DownloadLimits {
    std::uint64_t maxBytes = std::uint64_t(50) << 20;
    std::chrono::seconds connectTimeout{30};
    // A transfer that moves fewer than stallBytesPerSecond on average over stallTimeout has
    // stalled and ends: a server that drips a byte now and then cannot hold it open.
    std::uint32_t stallBytesPerSecond = 1024;
    std::chrono::seconds stallTimeout{30};
    std::chrono::seconds totalTimeout{30 * 60};
    long maxRedirects = 10;
    // The transfers of one request that run at the same time, and the time the whole request
    // may take: what has not arrived by then has failed, and the rest stays.
    std::size_t parallelTransfers = 4;
    std::chrono::seconds requestTimeout{5 * 60};
};
