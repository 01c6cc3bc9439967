// Files that events only link to, taken into the document: local images and files on request,
// and web images after they are downloaded. A file taken in replaces its link; one that is not
// leaves the link where it was.

#include "Document/ZLDocument.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

#include "Library/FMPictureCheck.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;

namespace {

// The local file a link names: its path without any scheme, and only when that is absolute,
// so a link of another scheme ("smb://host/x.png" becomes "host/x.png") or a relative text
// never reaches a file by way of the process's current folder. Empty otherwise.
std::string LocalPathOf(const ZLExternalLink& link)
{
    std::string path = FMLibrary::RemoveUrlScheme(link.GetAbsolutePath());
    return !path.empty() && path.front() == '/' ? path : std::string();
}

// The extension a download is named with: that of the address's path (before any query or
// fragment), when it is 1 to 10 ASCII letters or digits; empty otherwise.
std::string DownloadExtension(const std::string& address)
{
    const std::string path = address.substr(0, address.find_first_of("?#"));
    const std::string last = FMLibrary::GetLastPathComponent(path);
    const std::string extension = FMLibrary::GetFileExtension(last);
    if (extension.empty() || extension.size() > 10) {
        return {};
    }
    for (char c : extension) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric) {
            return {};
        }
    }
    return extension;
}

// A file the document may take as a picture, downloaded or linked: a regular file that is a
// picture by its signature, or an SVG that can do nothing but draw.
bool IsUsablePictureFile(const std::string& path)
{
    if (!gFileSystemDelegate->IsRegularFile(path)) {
        return false;
    }
    std::ifstream stream = gFileSystemDelegate->OpenForReading(path);
    return FMLibrary::JudgePictureStream(stream) == FMLibrary::FMPictureVerdict::Picture;
}

}

// Runs the step on every (event, link) pair whose link names a local file; a link the step
// took in goes. False when a link stayed.
bool ZLDocument::TakeInLinkedFiles(const std::vector<std::pair<ZLEvent*, ZLExternalLink*>>& links,
                                   const TakeInStep& takeIn)
{
    bool all = true;
    for (const auto& [event, link] : links) {
        const std::string path = LocalPathOf(*link);
        const std::string eventId = event->GetId().ToString();
        if (!path.empty() && takeIn(eventId, path, link->GetTitle())) {
            RemoveExternalLink(eventId, link->GetId().ToString());
        } else {
            all = false;
        }
    }
    return all;
}

bool ZLDocument::ImportLinkedImagesForUpgrade()
{
    auto group = OpenEventGroup();
    if (Timeline) {
        // A linked picture obeys the rules of a downloaded one.
        TakeInLinkedFiles(Timeline->GetFirstLocalImageLinks(),
                          [this](const std::string& eventId, const std::string& path, const std::string& title) {
                              return IsUsablePictureFile(path) && SetImage(eventId, path, title);
                          });
    }
    return true;
}

bool ZLDocument::AttachLocalExternallyLinkedFiles()
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return true;
    }
    return TakeInLinkedFiles(Timeline->GetLocalFileLinks(),
                             [this](const std::string& eventId, const std::string& path, const std::string& title) {
                                 return AddAttachment(eventId, path, title);
                             });
}

// ---- Web images ----

void ZLDocument::DownloadAndAttachRemoteImageFiles()
{
    if (!Timeline) {
        return;
    }
    const std::string folder = gFileSystemDelegate->GetCacheSubdirectory("Downloads", true);
    ZLFileSystemDelegate::DownloadList downloads;
    for (const auto& [event, link] : Timeline->GetFirstRemoteImageLinks()) {
        const std::string& address = link->GetAbsolutePath();
        const std::string extension = DownloadExtension(address);
        if (!extension.empty()) {
            downloads.emplace_back(address, folder + "/" + Guid::NewGuidString() + "." + extension);
        }
    }
    if (downloads.empty()) {
        return;
    }
    // The destructor cancels every request, so the completion never reaches a gone document.
    PendingDownloadRequests.push_back(
        gFileSystemDelegate->DownloadUrl(downloads, [this, downloads] { AttachDownloadedFiles(downloads); }));
}

void ZLDocument::AttachDownloadedFiles(const std::vector<std::pair<std::string, std::string>>& downloads)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    // Several events may link one address: each takes the next file fetched for it.
    std::vector<bool> used(downloads.size(), false);
    for (const auto& [event, link] : Timeline->GetFirstRemoteImageLinks()) {
        size_t index = 0;
        while (index < downloads.size() && (used[index] || downloads[index].first != link->GetAbsolutePath())) {
            ++index;
        }
        if (index == downloads.size()) {
            continue;
        }
        used[index] = true;
        const std::string& destination = downloads[index].second;
        if (!gFileSystemDelegate->FileExists(destination)) {
            continue;
        }
        const std::string eventId = event->GetId().ToString();
        bool taken = false;
        if (IsUsablePictureFile(destination)) {
            taken = event->GetImage() ? AddAttachment(eventId, destination, link->GetTitle())
                                      : SetImage(eventId, destination, link->GetTitle());
        }
        if (taken) {
            RemoveExternalLink(eventId, link->GetId().ToString());
        }
        // The document keeps its own copy in its working folder.
        gFileSystemDelegate->RemoveFile(destination);
    }
}

// ---- Queries ----

std::vector<std::string> ZLDocument::AllExternalFilePaths() const
{
    return Timeline ? Timeline->GetExternalFilePaths() : std::vector<std::string>();
}

std::int64_t ZLDocument::ExternalFilesTotalSize() const
{
    std::int64_t total = 0;
    for (const std::string& path : AllExternalFilePaths()) {
        // The stored paths are "file://" addresses; the size is that of the file they name.
        total += gFileSystemDelegate->GetFileSize(FMLibrary::RemoveUrlScheme(path));
    }
    return total;
}
