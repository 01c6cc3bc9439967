#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace FMLibrary {

// How a safe write ended. The earlier file is intact unless the result is Written.
enum class FMSafeWriteResult {
    Written,
    // Nothing was touched: the target is read-only, not a regular file, or cannot be opened.
    CouldNotOpen,
    // The new bytes could not all be written and flushed; the earlier file is kept.
    CouldNotWrite,
};

// The one save path of the system: replaces the file at path with bytes so that the file
// holds either its earlier bytes or all the new ones, never a part. The new text goes to a
// temporary file beside the target, is flushed to the disk and then renamed over it; the
// target's mode and, where the process may, owner and group are kept, and a link keeps
// pointing at the file it names. In a folder that takes no new files the file is written
// in place, with its space reserved first and its earlier bytes put back on any failure.
// Read-only targets and paths that are not regular files (pipes, devices, folders) are
// refused untouched.
FMSafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes);

// Where a streamed safe write puts the new file's bytes, at any offset.
class FMSafeSink {
public:
    virtual ~FMSafeSink() = default;
    // False when the disk refuses them.
    virtual bool WriteAt(std::string_view bytes, std::uint64_t offset) = 0;
};

// As WriteFileSafely, for contents too large to hold in memory: fill writes them into the
// sink a block at a time and answers false to keep the earlier file (a failed write, or
// contents it decided not to write after all).
FMSafeWriteResult WriteFileSafelyStreamed(const std::string& path, const std::function<bool(FMSafeSink&)>& fill);

// Reads a whole regular file (or a link to one). False, with bytes empty, when the path is
// missing, is no regular file (a pipe or device is never opened for long or read without
// end), or a read fails. opened tells whether it got as far as reading.
bool ReadRegularFile(const std::string& path, std::string& bytes, bool& opened);

// The steps of a safe write at which a test can make the system call fail.
enum class FMSafeWriteStep {
    CreateTemporary,
    Reserve,
    Write,
    Sync,
    Rename,
};

// For tests of full disks and locked folders: the hook is asked before each step and
// answers 0 to let it run or an errno value to make it fail with that error. An empty
// hook removes it.
void SetSafeWriteFaultHook(std::function<int(FMSafeWriteStep)> hook);

}
