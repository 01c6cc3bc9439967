#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FMLibrary {

// What goes into an archive: a file becomes one entry named entryName; a folder adds every
// file and folder below it, named entryName, "/" and its path below the folder (at the top
// level when entryName is empty; the folder itself is then no entry).
struct FMZipSource {
    std::string path;
    std::string entryName;
};

// Builds a zip archive of the sources, in their order (a folder's contents sorted by name),
// with each entry's modification time and permissions. Links inside a folder to files are
// stored as those files; other links, pipes and devices inside a folder are left out. The
// file at skipPath (the archive being replaced) is never put into its own successor.
// False when a source is missing or unreadable or two sources claim one entry name.
bool BuildZipArchive(const std::vector<FMZipSource>& sources, std::string& archive,
                     const std::string& skipPath = {});

// Builds the archive and replaces the file at archivePath with it through the safe-save
// path, so that a failure of any kind keeps the earlier file and leaves no temporary file.
bool WriteZipArchive(const std::vector<FMZipSource>& sources, const std::string& archivePath);

// What an archive may unpack to. A few kilobytes of deflated zeros inflate to gigabytes, so
// the whole archive may write at most the larger of a fixed budget and a multiple of its own
// size; well-compressed text stays far below the multiple, pictures and documents near 1.
struct FMZipLimits {
    std::uint64_t minimumBudget = std::uint64_t(1) << 30;
    std::uint64_t ratio = 100;
    std::size_t maxEntries = 100000;
};

enum class FMUnzipResult {
    Unpacked,
    // No zip archive, or one whose directory or data are damaged.
    NotAnArchive,
    // An entry would leave the folder ("..", an absolute, backslash or drive name), is a link
    // or a device, needs a password or a method other than store and deflate, or makes a file
    // and a folder of one name. Refused before anything is written.
    Refused,
    // The entries would unpack to more than the limits allow.
    TooLarge,
    // The folder cannot be made or written.
    CouldNotWrite,
};

// Unpacks every entry of the archive below folder (made when missing), making sub-folders as
// the names require, replacing files already there and applying each entry's modification
// time and permissions (without set-id bits). Nothing is ever written outside the folder,
// also when the folder holds links. On any failure the files and folders this call made are
// removed again.
FMUnzipResult ExtractZipArchive(std::string_view archive, const std::string& folder, const FMZipLimits& limits = {});

// Reads the archive file (a regular file only) and unpacks it with ExtractZipArchive.
FMUnzipResult ExtractZipFile(const std::string& archivePath, const std::string& folder,
                             const FMZipLimits& limits = {});

}
