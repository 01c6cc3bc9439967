#pragma once

#include <map>
#include <string>

namespace ZellTest {

// A copy of the fixture package Tests/Data/Scrivener/<name>.scriv in a fresh test folder;
// returns the copy's package path.
std::string CopyScrivenerFixture(const std::string& name, const std::string& folderName);

// A package "<folder>/<name>.scriv" holding "<name>.scrivx" with the text and an empty "Files"
// folder; returns the package path.
std::string WriteScrivenerPackage(const std::string& folderName, const std::string& name,
                                  const std::string& projectText);

// A small version-2 project file: a Draft, Research and Trash folder and whatever else the
// caller puts in the root after the binder; the root's attributes as given.
std::string ScrivenerProjectText(const std::string& rootAttributes, const std::string& afterBinder = "");

// Every entry below the folder by relative path: file bytes, "link -> target" for links and
// "<folder>" for folders, so two snapshots compare the tree byte for byte.
std::map<std::string, std::string> FolderSnapshot(const std::string& folder);

// The whole file, or "<missing>".
std::string FileText(const std::string& path);

}
