#pragma once

#include <optional>
#include <string>
#include <vector>

// What an open panel offers: files or folders, one or several, of the allowed types
// (extensions without the dot; none means any).
struct OpenPanelOptions {
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    std::vector<std::string> allowedTypes;
    std::string message;
    std::string prompt;
    std::string directory;
};

// What a save panel offers: the proposed name and folder and the allowed types.
struct SavePanelOptions {
    std::vector<std::string> allowedTypes;
    std::string nameFieldStringValue;
    std::string directory;
    std::string message;
    std::string prompt;
    bool canCreateDirectories = true;
};

// The open and save panels. Each answers the chosen paths, or none when the user cancelled.
// A save panel asks before it answers an existing file. Main thread only.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    virtual std::optional<std::vector<std::string>> runOpenPanel(const OpenPanelOptions& options) = 0;
    virtual std::optional<std::string> runSavePanel(const SavePanelOptions& options) = 0;
};
