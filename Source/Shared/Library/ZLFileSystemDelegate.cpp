#include "Library/ZLFileSystemDelegate.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "Library/FMStringUtilities.h"

ZLFileSystemDelegate* gFileSystemDelegate = nullptr;

namespace {

// A name beside the target that no other writer picks, so a failed save leaves the target alone.
std::string TemporaryPathBeside(const std::string& path)
{
    static const char digits[] = "0123456789abcdef";
    std::random_device source;
    std::string suffix;
    for (int i = 0; i < 4; ++i) {
        unsigned int bits = source();
        for (int j = 0; j < 4; ++j) {
            suffix += digits[bits & 0xF];
            bits >>= 4;
        }
    }
    return path + ".saving-" + suffix;
}

bool SyncToDisk(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}

bool ZLFileSystemDelegate::CopyItemsToDirectory(const StringList& paths, const std::string& folder)
{
    if (!DirectoryExists(folder) && !CreateDirectories(folder))
        return false;
    bool allCopied = true;
    for (const std::string& path : paths) {
        const std::string target = folder + "/" + FMLibrary::GetLastPathComponent(path);
        const bool copied = DirectoryExists(path) ? CopyDirectory(path, target) : CopyFile(path, target);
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
    std::ifstream stream = OpenForReading(path);
    if (!stream)
        return 0;
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    return size < 0 ? 0 : static_cast<std::int64_t>(size);
}

std::string ZLFileSystemDelegate::ReadFile(const std::string& path, bool& ok)
{
    ok = false;
    std::ifstream stream = OpenForReading(path);
    if (!stream)
        return {};
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    if (size < 0)
        return {};
    stream.seekg(0, std::ios::beg);
    std::string contents(static_cast<std::size_t>(size), '\0');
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
    // Write beside the target and rename over it only when every byte reached the file:
    // a full disk or an I/O error then leaves the earlier version intact.
    // A link is kept a link: the file it points at is the one replaced.
    std::error_code error;
    std::string target = path;
    if (std::filesystem::is_symlink(path, error)) {
        const std::filesystem::path resolved = std::filesystem::canonical(path, error);
        if (!error)
            target = resolved.string();
    }
    const std::string temporary = TemporaryPathBeside(target);
    bool written = false;
    {
        std::ofstream stream = OpenForWriting(temporary);
        if (!stream)
            return false;
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
        stream.flush();
        written = stream.good();
        stream.close();
        written = written && !stream.fail();
    }
    // On the disk before it takes the target's name, so a crash right after the rename
    // cannot leave an empty file where the document was.
    written = written && SyncToDisk(temporary);
    if (written) {
        // The new version keeps the permissions the user gave the old one.
        const std::filesystem::file_status old = std::filesystem::status(target, error);
        if (!error && std::filesystem::exists(old))
            std::filesystem::permissions(temporary, old.permissions(), error);
        std::filesystem::rename(temporary, target, error);
        if (!error)
            return true;
    }
    std::filesystem::remove(temporary, error);
    return false;
}

bool ZLFileSystemDelegate::BeginFileAccess(const std::string& path, std::string& token)
{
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

bool ZLFileSystemDelegate::IsValidUtf8File(const std::string& path)
{
    bool ok = false;
    const std::string contents = ReadFile(path, ok);
    return ok && FMLibrary::IsValidUtf8(contents);
}

bool ZLFileSystemDelegate::MatchesNamePattern(const std::string& name, const std::string& pattern)
{
    // Greedy wildcard match with backtracking to the last "*": linear in practice, no regex.
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starAt != std::string::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}
