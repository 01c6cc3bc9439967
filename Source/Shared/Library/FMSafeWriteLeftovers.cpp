#include "Library/FMSafeWriteLeftovers.h"

#include <cerrno>
#include <map>
#include <optional>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Library/FMSafeFileInternal.h"

namespace FMLibrary {

using namespace SafeFileInternal;

namespace {

// "1A2B3C4D-5E6F": the part of a Guid text that ends every name the safe write gives its files.
bool IsNameSuffix(std::string_view text)
{
    if (text.size() != kNameSuffixLength) {
        return false;
    }
    for (size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        const bool hex = (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
        if (index == 8 ? character != '-' : !hex) {
            return false;
        }
    }
    return true;
}

// Takes the mark and suffix that a safe write gives the files beside its target off the end
// of name; answers the mark, or an empty one when name does not end so.
std::string_view TakeLeftoverMark(std::string_view& name)
{
    if (name.size() <= kNameSuffixLength || !IsNameSuffix(name.substr(name.size() - kNameSuffixLength))) {
        return {};
    }
    const std::string_view rest = name.substr(0, name.size() - kNameSuffixLength);
    for (const std::string_view mark : {kSavingMark, kEarlierMark}) {
        if (rest.size() > mark.size() && rest.ends_with(mark)) {
            name = rest.substr(0, rest.size() - mark.size());
            return mark;
        }
    }
    return {};
}

// Whether the entry is a leftover of a target among names: "<target><mark><suffix>", where the
// target may also be one of its temporaries, "<target>.saving-<suffix>", and so on.
bool IsLeftoverOf(std::string_view name, const std::set<std::string, std::less<>>& names)
{
    if (TakeLeftoverMark(name).empty()) {
        return false;
    }
    for (;;) {
        if (names.find(name) != names.end()) {
            return true;
        }
        if (TakeLeftoverMark(name) != kSavingMark) {
            return false;
        }
    }
}

// Removes a leftover whose save is over. Only what a write makes there: a file, or the second
// name of a link it replaced; anything else of such a name is someone's. A live save holds each
// of its files locked, so a file goes only when it can be locked at once, and while it is; one
// this process may not open is left too. A link cannot be locked, and goes as it is.
bool RemoveIfOver(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        return ::unlinkat(folder, name.c_str(), 0) == 0;
    }
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int descriptor = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (descriptor < 0 && errno == EACCES) {
        descriptor = ::openat(folder, name.c_str(), O_WRONLY | flags);
    }
    const Descriptor file(descriptor);
    struct stat locked {};
    return file.Get() >= 0 && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.Get(), &locked) == 0 &&
           ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, status) &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

}

std::vector<std::string> RemoveSafeWriteLeftovers(const std::vector<std::string>& targets, FMSafeTarget kind,
                                                  const std::string& lockFolder)
{
    // The targets' names by folder: each folder is listed once, however many targets it holds.
    std::map<std::string, std::set<std::string, std::less<>>> namesByFolder;
    for (const std::string& path : targets) {
        const std::string target = kind == FMSafeTarget::Document ? ResolveLink(path) : path;
        const size_t slash = target.rfind('/');
        namesByFolder[FolderOf(target)].insert(slash == std::string::npos ? target : target.substr(slash + 1));
    }
    std::vector<std::string> removed;
    // One lock for all the targets, or each folder's own while it is looked at.
    std::optional<SweepLock> whole;
    if (!lockFolder.empty() && !whole.emplace(lockFolder).IsHeld()) {
        return removed;
    }
    for (const auto& [folder, names] : namesByFolder) {
        std::optional<SweepLock> own;
        if (lockFolder.empty() && !own.emplace(folder).IsHeld()) {
            continue;
        }
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            continue;
        }
        std::vector<std::string> found;
        while (const dirent* entry = ::readdir(listing)) {
            if (IsLeftoverOf(entry->d_name, names)) {
                found.emplace_back(entry->d_name);
            }
        }
        for (const std::string& name : found) {
            if (RemoveIfOver(::dirfd(listing), name)) {
                removed.push_back(folder + "/" + name);
            }
        }
        ::closedir(listing);
    }
    return removed;
}

}
