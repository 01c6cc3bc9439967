#pragma once

// The folder a target's files go in, and what the targets that write files look at afterwards.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace ZellFuzz {

// A failed property stops the run, with the input kept.
inline void CheckProperty(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline std::string FileContents(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The folder's tree by relative path: a file's bytes, "<folder>" for a folder. Anything else
// in it, a link above all, fails the property.
inline std::map<std::string, std::string> FileTree(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        CheckProperty(!it->is_symlink());
        CheckProperty(it->is_directory() || it->is_regular_file());
        const std::string name = it->path().lexically_relative(folder).string();
        tree[name] = it->is_directory() ? std::string("<folder>") : FileContents(it->path());
    }
    return tree;
}

// The folder this process's files go in (created as "<TMPDIR or /tmp>/<name>.XXXXXX/files"),
// made afresh on the first call and removed when the process exits: two runs of one target at
// once (a fuzz session beside CI, libFuzzer's -fork jobs) each work in their own. The name must
// be the same on every call. A run that ended without exiting (a crash, a timeout) leaves its
// folder; the process holds a lock on the file "owner" beside "files" while it lives, so the
// next run of the target removes the folders whose lock nobody holds any more.
inline const std::string& ScratchFolder(const std::string& name)
{
    static const std::string kName = name;
    static std::string root;
    static const std::string files = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        std::error_code error;
        // Folders of runs that are gone: their owner file exists and its lock is free.
        const std::string prefix = kName + ".";
        for (std::filesystem::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
            const std::string entry = it->path().filename().string();
            if (entry.compare(0, prefix.size(), prefix) != 0 || entry.size() != prefix.size() + 6)
                continue;
            const int owner = ::open((it->path() / "owner").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (owner < 0)
                continue;
            std::error_code ignored;
            if (::flock(owner, LOCK_EX | LOCK_NB) == 0)
                std::filesystem::remove_all(it->path(), ignored);
            ::close(owner);
        }
        std::string pattern = (base / (prefix + "XXXXXX")).string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        CheckProperty(::mkdtemp(buffer.data()) != nullptr);
        root = buffer.data();
        // Locked before it takes its name, so that no sweep finds it unlocked; the lock stays
        // with this process alone (not with what it runs), and goes when the process does.
        const std::string made = root + "/owner.new";
        const int owner = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        CheckProperty(owner >= 0 && ::flock(owner, LOCK_EX) == 0);
        CheckProperty(::rename(made.c_str(), (root + "/owner").c_str()) == 0);
        std::filesystem::create_directory(root + "/files", error);
        CheckProperty(!error);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
        return root + "/files";
    }();
    CheckProperty(name == kName);
    return files;
}

}
