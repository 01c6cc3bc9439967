#include "Document/ZLDocument.h"

#include <json/json.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string_view>

#include "Document/ZLDocumentJson.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMFileLimits.h"
#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

namespace {

// How a write of the timeline that the system refused begins its message; the system's words
// follow.
constexpr std::string_view kCannotBeWritten = "The timeline cannot be written: ";

void SetError(ErrorReport& error, int code, const std::string& message)
{
    error.code = code;
    error.message = message;
}

// The attached files that are really there, each once: a package lists a file only once
// however many events use it, and a file missing from the working folder (a damaged package,
// a copy that failed) must not make every later save fail.
std::vector<std::string> FilesToPackage(const std::vector<std::string>& attached)
{
    std::vector<std::string> files;
    std::set<std::string> names;
    for (const std::string& path : attached) {
        if (path.empty() || !gFileSystemDelegate->FileExists(path) || gFileSystemDelegate->DirectoryExists(path)) {
            continue;
        }
        if (names.insert(FMLibrary::GetLastPathComponent(path)).second) {
            files.push_back(path);
        }
    }
    return files;
}

// Whether a listed name is one of this document's backups: its prefix and extension, taken
// literally (a "*" in a document's name is no wildcard), with no second "_AutoBackup" between
// them, which would make it a backup of a document named longer.
bool IsBackupOf(const std::string& name, const std::string& prefix, const std::string& extension)
{
    if (name.size() < prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return false;
    }
    const std::string between = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    return between.find("_AutoBackup") == std::string::npos;
}

// The XML form holds no attached files or images: each one left out, once, goes into the
// details, so the window can tell the user what the file lacks.
void NoteFilesLeftOutOfXml(const ZLTimeline& timeline, ErrorReport& error)
{
    std::set<std::string> attached;
    std::set<std::string> images;
    for (const auto& [id, event] : timeline.GetEvents()) {
        if (const ZLAttachment* image = event->GetImage()) {
            images.insert(image->GetFilename());
        }
        for (const ZLAttachment* attachment : event->GetAttachments()) {
            attached.insert(attachment->GetFilename());
        }
    }
    for (const std::string& name : attached) {
        error.details.push_back("Attached file left out of the XML file: " + name);
    }
    for (const std::string& name : images) {
        error.details.push_back("Image left out of the XML file: " + name);
    }
}

// The number of a backup name: what follows the prefix, without its last six characters
// (the shortest extension written, ".zell2"), read as a decimal number; 0 without digits.
long long BackupNumber(const std::string& name, size_t prefixLength)
{
    std::string rest = name.size() > prefixLength ? name.substr(prefixLength) : std::string();
    if (rest.size() >= 6) {
        rest.resize(rest.size() - 6);
    }
    long long number = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') {
            break;
        }
        number = std::min<long long>(number * 10 + (c - '0'), INT_MAX);
    }
    return number;
}

// A short tag of a timeline's full path, the same in every run: two timelines of one name in
// different folders (each book's "Timeline.zellzip") keep backups of their own.
std::string PathTag(const std::string& path)
{
    const uLong sum = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(path.data()), path.size());
    char tag[9];
    std::snprintf(tag, sizeof tag, "%08lx", static_cast<unsigned long>(sum & 0xffffffffUL));
    return tag;
}

// The system's words for a failed write ("No space left on device"), or the whole message when
// it tells no such words.
std::string ReasonOf(const ErrorReport& error)
{
    if (error.message.compare(0, kCannotBeWritten.size(), kCannotBeWritten) == 0) {
        return error.message.substr(kCannotBeWritten.size());
    }
    return error.message.empty() ? std::string("Could not write file") : error.message;
}

}

int ZLDocument::WriteTimelineFile(const std::string& path, ErrorReport& error)
{
    return WriteTimelineFileAs(path, path, error);
}

int ZLDocument::WriteTimelineFileAs(const std::string& path, const std::string& formPath, ErrorReport& error)
{
    if (!Timeline) {
        SetError(error, 7, "Could not write file: " + path);
        return 2;
    }
    const std::string documentPath = GetFilePath();
    if (FileKindForPath(formPath) != 0) {
        std::unique_ptr<FMLibrary::FMXmlDocument> xml = Timeline->ToXmlDocument(documentPath);
        std::string text;
        const bool saved = xml->TextToSave(path, text, error) &&
                           FMLibrary::FMTextLimits().AllowsText("The timeline", text, true, error) &&
                           FMLibrary::FMXmlDocument::WriteText(path, text, error);
        if (!saved && error.code == 0) {
            SetError(error, 7, "Could not write file: " + path);
        }
        if (error.code == 0) {
            NoteFilesLeftOutOfXml(*Timeline, error);
        }
        return error.code != 0 ? 2 : 0;
    }

    const std::string jsonPath = TimelineJsonPath();
    // The events and entities, the bulk of the file, are built and written one at a time, so
    // the whole tree is never built, copied and freed; a file whose kept members carry
    // comments is laid out by the library from the whole tree as before.
    std::string text;
    {
        Json::Value json;
        Timeline->WriteJson(json, documentPath, false);
        auto listOf = [&](bool events) {
            return StreamedJsonList{
                ZLJsonMembers::Find(json, events ? "events" : "entities"),
                events ? Timeline->GetEvents().size() : Timeline->GetEntities().size(),
                [this, events, &documentPath](const std::function<bool(const Json::Value&)>& sink) {
                    Timeline->WriteListedJson(events, documentPath, sink);
                }};
        };
        const StreamedJsonList lists[] = {listOf(true), listOf(false)};
        if (!WriteStyledJsonText(json, text, lists))
            text = StyledJsonText(Timeline->ToJson(documentPath));
    }
    // What the reader would refuse is not written: a saved timeline always opens again.
    if (!FMLibrary::FMTextLimits().AllowsText("The timeline", text, false, error)) {
        return 2;
    }
    std::string reason;
    if (!gFileSystemDelegate->WriteFileTellingWhy(jsonPath, text, reason)) {
        // The working file is no file of the user's: the system's reason is what they can act on.
        SetError(error, 7,
                 reason.empty() ? "Could not write file: " + jsonPath : std::string(kCannotBeWritten) + reason);
        return 2;
    }
    std::vector<std::string> files = FilesToPackage(Timeline->GetAttachedFilePaths());
    // "timeline.json" is always the package's last entry; an attachment of that name would
    // stand for it twice.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& file) { return FMLibrary::GetLastPathComponent(file) == "timeline.json"; }),
                files.end());
    files.push_back(jsonPath);
    std::string problem;
    if (!gFileSystemDelegate->ZipFilesTellingWhy(files, path, problem)) {
        SetError(error, 8, problem.empty() ? std::string("Could not compress temporary directory") : problem);
        return 2;
    }
    return error.code != 0 ? 2 : 0;
}

int ZLDocument::WriteToPath(const std::string& path, ErrorReport& error)
{
    // The path may be a temporary name beside the document's file, which takes its place
    // afterwards: the file is written in the document's own format.
    return WriteTimelineFileAs(path, GetFilePath(), error);
}

int ZLDocument::WriteToFilePath(ErrorReport& error)
{
    return WriteTimelineFile(GetFilePath(), error);
}

std::string ZLDocument::AutosaveBasePath() const
{
    return gFileSystemDelegate->GetAppSupportSubdirectory("Autosave", true) + "/" + GetUniqueId();
}

int ZLDocument::WriteAutosave(ErrorReport& error)
{
    // A copy of the timeline lets no one in whom its file keeps out; one never saved is the
    // user's alone.
    const FMLibrary::FMSafeAccessModel access(GetFilePath());
    const std::string base = AutosaveBasePath();
    if (WriteTimelineFile(base + ".zellzip", error) != 0 || error.code != 0) {
        return 2;
    }
    const std::string pathFile = base + ".path";
    if (!gFileSystemDelegate->WriteFile(pathFile, GetFilePath())) {
        SetError(error, 7, "Could not write file: " + pathFile);
        return 2;
    }
    return 0;
}

int ZLDocument::AutosaveIfNeeded(ErrorReport& error)
{
    if (!NeedsAutosave()) {
        return 1;
    }
    return Autosave(error);
}

void ZLDocument::RemoveAutosaveFiles()
{
    // Looked up without making the folder: a document that never autosaved leaves no trace.
    const std::string folder = gFileSystemDelegate->GetAppSupportDirectory() + "/Autosave";
    const std::string base = folder + "/" + GetUniqueId();
    for (const char* extension : {".zellzip", ".path"}) {
        if (gFileSystemDelegate->FileExists(base + extension)) {
            gFileSystemDelegate->RemoveFile(base + extension);
        }
    }
}

std::string ZLDocument::GetBackupPath()
{
    // An empty preference counts as unset: backups never go into the working directory.
    FMLibrary::FMData preference = gUserPreferenceDelegate->GetValue("BackupDirectory");
    std::string folder = preference.HasValue() && !preference.GetString().empty()
                             ? preference.GetString()
                             : gFileSystemDelegate->GetAppSupportSubdirectory("Backup", true);
    const std::string extension = "." + FMLibrary::GetFileExtension(GetFilePath());
    // A document never saved has no name of its own: its unique id keeps its backups apart
    // from every other untitled document's. A saved one's name is followed by the tag of its
    // path, so that the rotation only ever removes this timeline's own oldest backup.
    const bool untitled = GetFilePath().empty();
    const std::string name = untitled ? "Untitled " + GetUniqueId() : GetFileName();
    const std::string prefix = untitled ? name + "_AutoBackup" : name + " " + PathTag(GetFilePath()) + "_AutoBackup";
    // Backups named before the tag ("Plan_AutoBackup7") may be those of any timeline of the
    // name: they are never removed here, and the numbers go on above theirs, so the newest
    // backup of a name still has its highest number.
    const std::string untagged = name + "_AutoBackup";

    std::vector<std::string> names;
    long long highest = 0;
    for (const std::string& listed : gFileSystemDelegate->ListFilesMatching(folder, "*" + extension)) {
        if (IsBackupOf(listed, prefix, extension)) {
            names.push_back(listed);
        } else if (!untitled && IsBackupOf(listed, untagged, extension)) {
            highest = std::max(highest, BackupNumber(listed, untagged.size()));
        }
    }
    long long lowest = INT_MAX;
    std::string oldest;
    for (const std::string& name : names) {
        long long number = BackupNumber(name, prefix.size());
        highest = std::max(highest, number);
        if (number < lowest) {
            lowest = number;
            oldest = name;
        }
    }
    const std::string path = folder + "/" + prefix + std::to_string(highest + 1) + extension;
    // The oldest backup goes only once the new one is written (WriteBackup), so a failed
    // write never leaves one backup fewer.
    backupToRemove = names.size() >= 10 ? folder + "/" + oldest : std::string();
    return path;
}

int ZLDocument::WriteBackup(ErrorReport& error)
{
    const FMLibrary::FMUndoManager* undoManager = GetUndoManager();
    if (undoManager->GetChangeCount() == 0 && !undoManager->IsHistoryCut()) {
        return 1;
    }
    const std::string path = GetBackupPath();
    std::string token;
    gFileSystemDelegate->BeginFileAccess(path, token);
    int result = 0;
    {
        // As an autosave: the backup grants no one more than the timeline's own file does.
        const FMLibrary::FMSafeAccessModel access(GetFilePath());
        result = WriteTimelineFile(path, error);
    }
    gFileSystemDelegate->EndFileAccess(token);
    if (result == 0 && !backupToRemove.empty()) {
        gFileSystemDelegate->RemoveFile(backupToRemove);
    }
    backupToRemove.clear();
    // The timeline's own save went through; the user must not count on a copy that is not
    // there. The window's log, or the program's standard error, tells so. A backup that a stop
    // of the program cut short is no such loss: the program tells of the stop itself.
    if (result != 0 && gApplicationDelegate && ReasonOf(error) != std::strerror(ECANCELED)) {
        gApplicationDelegate->Log("The timeline was saved without a new backup: " + ReasonOf(error));
    }
    return result;
}

ZLDocument::Contents ZLDocument::DocumentContentsToSave(const std::string& finalPath)
{
    Contents contents;
    if (Timeline) {
        contents.text = Timeline->ToXmlDocument(finalPath)->ToString();
    }
    return contents;
}
