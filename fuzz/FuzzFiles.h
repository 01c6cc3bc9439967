#pragma once

// What the targets that write files look at afterwards.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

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

}
