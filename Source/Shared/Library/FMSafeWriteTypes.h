#pragma once

#include <cstdint>
#include <string_view>

// What the safe write of one file, the staged set and the sweep of their leftovers share: how a
// write ended, where streamed contents go, and what stands at a target.
namespace FMLibrary {

// How a safe write ended. The earlier file is intact unless the result is Written.
enum class FMSafeWriteResult {
    Written,
    // Nothing was touched: the target is read-only, not a regular file, cannot be opened, or
    // its access list cannot be given to a new file.
    CouldNotOpen,
    // The new bytes could not all be written and flushed; the earlier file is kept.
    CouldNotWrite,
};

// Where a streamed safe write puts the new file's bytes, at any offset.
class FMSafeSink {
public:
    virtual ~FMSafeSink() = default;
    // False when the disk refuses them.
    virtual bool WriteAt(std::string_view bytes, std::uint64_t offset) = 0;
};

// What stands at a target that a safe write replaces.
enum class FMSafeTarget {
    // A user's file: a link keeps pointing at the file it names, which is replaced; a
    // read-only file is refused untouched.
    Document,
    // A file the system keeps for itself: whatever file or link stands at the path is replaced
    // as an entry (a link is never written through), read-only or not. Anything else there, a
    // folder say, is refused.
    OwnFile,
};

}
