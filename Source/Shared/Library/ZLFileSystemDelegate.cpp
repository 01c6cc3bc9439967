/*
 * Supplies the default behaviour of the file-system service on top of the primitives a host
 * subclass implements. The reading functions first turn away anything that exists but is no
 * regular file, then open it through the virtual OpenForReading and test the stream. For writing,
 * the plain call wraps the one that gives a reason; for archives the reason-giving call wraps the
 * plain one. Failures come back as false, 0 or an empty text.
 */
#include "Library/ZLFileSystemDelegate.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"

ZLFileSystemDelegate* gFileSystemDelegate = nullptr;

namespace {

// A pipe, a device or a folder: opening a pipe would block and a device may never end, so
// only regular files (or links to them) are opened for reading.
bool IsNoRegularFile(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports failure without throwing. A missing path answers false here,
    // so it is left to the later opening to fail.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}

bool ZLFileSystemDelegate::IsRegularFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool ZLFileSystemDelegate::CopyItemsToDirectory(const StringList& paths, const std::string& folder)
{
    // When the folder can be neither found nor made, nothing is copied.
    if (!DirectoryExists(folder) && !CreateDirectories(folder))
        return false;
    bool allCopied = true;
    for (const std::string& path : paths) {
        const std::string target = folder + "/" + FMLibrary::GetLastPathComponent(path);
        const bool copied = DirectoryExists(path) ? CopyDirectory(path, target) : CopyFile(path, target);
        // The copy has already run before this test, so an earlier failure does not stop the items
        // after it.
        allCopied = allCopied && copied;
    }
    return allCopied;
}

std::string ZLFileSystemDelegate::GetBundleParentPath()
{
    return GetParentPath(GetBundlePath());
}

std::int64_t ZLFileSystemDelegate::GetFileSize(const std::string& path)
{
    if (IsNoRegularFile(path))
        return 0;
    std::ifstream stream = OpenForReading(path);
    if (!stream)
        return 0;
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    // tellg answers -1 on a failed stream, which counts as size 0.
    return size < 0 ? 0 : static_cast<std::int64_t>(size);
}

std::string ZLFileSystemDelegate::ReadFile(const std::string& path, bool& ok)
{
    // Set first, so every early return reports failure. An empty text with ok true is a file that
    // really is empty.
    ok = false;
    if (IsNoRegularFile(path))
        return {};
    std::ifstream stream = OpenForReading(path);
    if (!stream)
        return {};
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0)
        return {};
    stream.seekg(0, std::ios::beg);
    std::string contents(static_cast<std::size_t>(size), '\0');
    // An empty file skips the read; gcount then stays 0, equals the size, and the file passes as
    // fully read.
    if (size > 0)
        stream.read(contents.data(), size);
    // A file that shrank while we read, or a read error, must not pass as the whole file.
    if (stream.gcount() != size)
        return {};
    ok = true;
    return contents;
}

bool ZLFileSystemDelegate::WriteFile(const std::string& path, const std::string& text)
{
    std::string reason;
    return WriteFileTellingWhy(path, text, reason);
}

bool ZLFileSystemDelegate::WriteFileTellingWhy(const std::string& path, const std::string& text, std::string& reason)
{
    reason.clear();
    int error = 0;
    if (FMLibrary::WriteFileSafely(path, text, &error) == FMLibrary::FMSafeWriteResult::Written)
        return true;
    // Without a system error number the reason stays empty, though the answer is still false.
    if (error != 0)
        reason = std::strerror(error);
    return false;
}

bool ZLFileSystemDelegate::ZipFilesTellingWhy(const StringList& paths, const std::string& archivePath,
                                              std::string& problem)
{
    // ZipFiles gives no reason, so this default can only clear the text; a host that knows more
    // overrides it.
    problem.clear();
    return ZipFiles(paths, archivePath);
}

bool ZLFileSystemDelegate::UnzipFileTellingWhy(const std::string& archivePath, const std::string& destinationFolder,
                                               std::string& reason)
{
    reason.clear();
    return UnzipFile(archivePath, destinationFolder);
}

bool ZLFileSystemDelegate::BeginFileAccess(const std::string& path, std::string& token)
{
    // The default brackets nothing: the token is just the path, and EndFileAccess ignores it.
    token = path;
    return true;
}

bool ZLFileSystemDelegate::EndFileAccess(const std::string&)
{
    return true;
}

std::string ZLFileSystemDelegate::GetWebPathPrefix()
{
    return {};
}

bool ZLFileSystemDelegate::IsUrl(const std::string& text)
{
    return FMLibrary::StartsWithIgnoreCase(text, "http://") || FMLibrary::StartsWithIgnoreCase(text, "https://");
}

bool ZLFileSystemDelegate::IsValidUtf8File(const std::string& path, std::string* why)
{
    // A block at a time, so a file of any size costs one block.
    if (IsNoRegularFile(path))
        return false;
    std::ifstream stream = OpenForReading(path);
    if (!stream)
        return false;
    FMLibrary::FMUtf8Check check;
    // Blocks of 65536 bytes all pass through the one check object in file order, so its state
    // spans the block borders.
    std::string block(std::size_t(1) << 16, '\0');
    while (stream) {
        // The last, short read sets the stream's end and fail flags, yet its gcount bytes are
        // still checked below before the loop ends.
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (stream.bad())
            return false;
        if (!check.Add(std::string_view(block.data(), static_cast<std::size_t>(stream.gcount())))) {
            if (why)
                *why = check.Why();
            return false;
        }
    }
    // The verdict comes only after the last block, as the text may stop in the middle of a
    // character.
    return check.End();
}

bool ZLFileSystemDelegate::MatchesNamePattern(const std::string& name, const std::string& pattern)
{
    // Greedy wildcard match with backtracking to the last "*": linear in practice, no regex.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        // Tested before the literal match, so a "*" in the pattern is a wildcard even where the
        // name holds a "*" too.
        if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; resumeAt remembers where the name continues after
            // it.
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            // On a mismatch the last star takes one more byte and matching restarts behind it.
            // "aab" against "*ab" first fails at "b", then the star takes one "a" and the rest
            // fits.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left over may stand for nothing: "a" matches "a*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
