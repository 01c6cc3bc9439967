#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Library/FMFileLimits.h"

namespace FMLibrary {

// What goes into an archive: a file becomes one entry named entryName; a folder adds every
// file and folder below it, named entryName, "/" and its path below the folder (at the top
// level when entryName is empty; the folder itself is then no entry).
struct FMZipSource {
    std::string path;
    std::string entryName;
};

enum class FMZipWriteResult {
    Written,
    // A source was not there or no file or folder (or could not be opened): the archive
    // holds the others.
    WrittenWithoutSome,
    // Two sources claim one entry name, or a name the reader would refuse, or a folder
    // cannot be listed: nothing is written.
    Refused,
    // The archive would unpack to more than the limits allow: nothing is written.
    TooLarge,
    // The archive could not be written whole: nothing is written.
    CouldNotWrite,
};

// Writes a zip archive of the sources, in their order (a folder's contents sorted by name),
// with each entry's modification time and permissions, over the file at archivePath through
// the safe-save path: unless written, the earlier file stays and no temporary file is left.
// Files are read and deflated a block at a time, a few blocks at once on threads of their own,
// so memory stays bounded whatever their size and a large file deflates in a fraction of the
// time; the bytes written do not depend on the number of threads.
// Links inside a folder to files are stored as those files; other links, pipes and devices
// inside a folder are left out. The file being replaced is never put into its own successor.
// error, when given, receives the system's error number of an archive that could not be
// written (ENOSPC for a full disk); 0 otherwise, or when the system gave none.
FMZipWriteResult WriteZipArchiveTellingHow(const std::vector<FMZipSource>& sources, const std::string& archivePath,
                                           const FMZipLimits& limits = {}, int* error = nullptr);
// The same, true when every source was written.
bool WriteZipArchive(const std::vector<FMZipSource>& sources, const std::string& archivePath,
                     const FMZipLimits& limits = {});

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

// Unpacks every entry of the archive below folder (made when missing, the user's alone, as
// MakePrivateFolders makes it), making sub-folders as the names require, replacing files
// already there and applying each entry's modification time and permissions (without set-id
// bits). Nothing is ever written outside the folder, also when the folder holds links. On any
// failure the files and folders this call made are removed again. error, when given, receives
// the system's error number of a folder or file that could not be written (CouldNotWrite:
// ENOSPC for a full disk); 0 otherwise.
FMUnzipResult ExtractZipArchive(std::string_view archive, const std::string& folder, const FMZipLimits& limits = {},
                                int* error = nullptr);

// Unpacks the archive file (a regular file only) as ExtractZipArchive does, reading it a
// piece at a time rather than whole. What it unpacks grants no one more than the archive file
// does: group and others lose what the archive does not grant them (execute going with read),
// while the owner keeps an entry's own bits, execute included, and always reading and writing
// (and entering folders); so a private timeline's working copy is private too, and an
// executable attachment stays executable.
FMUnzipResult ExtractZipFile(const std::string& archivePath, const std::string& folder,
                             const FMZipLimits& limits = {}, int* error = nullptr);

}
