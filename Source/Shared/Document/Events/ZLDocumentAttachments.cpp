#include "Document/ZLDocument.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "Document/Events/ZLDocumentIdLists.h"
#include "Library/FMConsole.h"
#include "Library/FMFileLimits.h"
#include "Library/FMPictureCheck.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;

namespace {

// The copy's bare name in the working folder: the Guid text, ".", and the extension of the
// source's own name (never of a folder above it), so no part of the source path can lead
// the copy elsewhere.
std::string CopiedFileName(const Guid& id, const std::string& sourcePath)
{
    return id.ToString() + "." + FMLibrary::GetFileExtension(FMLibrary::GetLastPathComponent(sourcePath));
}

// Whether the file is within the attachment limit; one that is not is told on the console
// as "Could not attach file: ... file too big".
bool WithinAttachmentLimit(const std::string& sourcePath, std::int64_t limit)
{
    const std::int64_t size = gFileSystemDelegate->GetFileSize(sourcePath);
    if (size <= limit) {
        return true;
    }
    FMLibrary::WriteConsoleLine("Could not attach file: " + sourcePath + "... file too big (" +
                                std::to_string(size / 1048576) + "MB)");
    return false;
}

// Whether the package could hold the picture and open again. A picture up to the package's
// fixed budget it always can; a larger one only when it deflates well enough, which only the
// package writer knows: it writes a trial package of the picture alone, under its own limits
// and with its own reason. A refusal is told on the console.
bool PackageCouldHoldPicture(const std::string& sourcePath, std::uint64_t alwaysHeld)
{
    if (std::uint64_t(gFileSystemDelegate->GetFileSize(sourcePath)) <= alwaysHeld) {
        return true;
    }
    const std::string folder = gFileSystemDelegate->GetCacheSubdirectory("TempSaving", true);
    if (folder.empty()) {
        return true;
    }
    const std::string trial = folder + "/" + Guid::NewGuidString() + ".zip";
    std::string problem;
    const bool written = gFileSystemDelegate->ZipFilesTellingWhy({sourcePath}, trial, problem);
    gFileSystemDelegate->RemoveFile(trial);
    // A failure without a reason (the source unreadable) is the copy's to tell; one the system
    // gives a reason for (the cache full) fails the copy all the same, so it is told here.
    if (written || problem.empty()) {
        return true;
    }
    FMLibrary::WriteConsoleLine("Could not use image file: " + sourcePath + "... " + problem);
    return false;
}

// Why a file of the risk is refused as an event's picture; empty for one a browser could run
// no script in.
std::string ScriptRiskReason(FMLibrary::FMScriptRisk risk)
{
    switch (risk) {
    case FMLibrary::FMScriptRisk::None:
        return {};
    case FMLibrary::FMScriptRisk::Script:
        return "an SVG that could run script";
    case FMLibrary::FMScriptRisk::OwnMarkup:
        return "an SVG that declares its own markup";
    case FMLibrary::FMScriptRisk::OtherMarkup:
        return "markup that could run script";
    case FMLibrary::FMScriptRisk::UnreadableCompressed:
        return "a compressed file that is damaged or holds more than " +
               std::to_string(FMLibrary::FMTextLimits().maxFileBytes >> 20) + " MiB, so what it holds cannot be checked";
    }
    return {};
}

// Whether a browser could run no script in the copy of an image file, judged on the copy
// itself so the file cannot change between the check and the copy. One that it could, or
// that cannot be read back, is removed and told on the console as "Could not use image
// file: ... " with the reason.
bool CopyRunsNoScript(const std::string& sourcePath, const std::string& copy)
{
    std::ifstream stream = gFileSystemDelegate->OpenForReading(copy);
    const std::string reason =
        stream.is_open() ? ScriptRiskReason(FMLibrary::JudgeScriptRiskStream(stream)) : "its copy could not be read";
    if (reason.empty()) {
        return true;
    }
    gFileSystemDelegate->RemoveFile(copy);
    FMLibrary::WriteConsoleLine("Could not use image file: " + sourcePath + "... " + reason);
    return false;
}

// Copies a regular file (a folder, pipe or device is refused) to the destination; a failure
// is told on the standard output as "Could not copy <kind> file: ...".
bool CopySourceFile(const std::string& sourcePath, const std::string& destination, const char* kind)
{
    if (gFileSystemDelegate->IsRegularFile(sourcePath) && gFileSystemDelegate->CopyFile(sourcePath, destination)) {
        return true;
    }
    FMLibrary::WriteConsoleLine(std::string("Could not copy ") + kind + " file: " + sourcePath + " to path: " + destination);
    return false;
}

}

void ZLDocument::AddExternalLink(const std::string& eventIds, const std::string& path,
                                 const std::string& description)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    const Guid linkId = Guid::NewGuid();
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.AddExternalLink(eventId, linkId, path, path, description);
    });
}

bool ZLDocument::AddAttachment(const std::string& eventIds, const std::string& sourcePath, const std::string& title)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return false;
    }
    if (!WithinAttachmentLimit(sourcePath, AttachmentSizeLimit)) {
        return false;
    }
    const Guid attachmentId = Guid::NewGuid();
    const std::string folder = GetWorkingFolder();
    const std::string fileName = CopiedFileName(attachmentId, sourcePath);
    // Without a working folder the copy would land at the file system's root.
    if (folder.empty() || !CopySourceFile(sourcePath, folder + "/" + fileName, "attachment")) {
        return false;
    }
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.AddAttachment(eventId, attachmentId, fileName, title, folder);
    });
    return true;
}

bool ZLDocument::SetImage(const std::string& eventIds, const std::string& sourcePath, const std::string& title)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return false;
    }
    // Pictures have no size limit of their own, but one the package cannot hold would make
    // every later save fail.
    if (!PackageCouldHoldPicture(sourcePath, PictureSizeAlwaysHeld)) {
        return false;
    }
    const Guid imageId = Guid::NewGuid();
    const std::string folder = GetWorkingFolder();
    const std::string fileName = CopiedFileName(imageId, sourcePath);
    const std::string destination = folder + "/" + fileName;
    // Any file may be an event's picture, but the page shows it and a web export publishes
    // it: one a browser could run script in is refused, whatever its name and however it comes.
    if (folder.empty() || !CopySourceFile(sourcePath, destination, "image") ||
        !CopyRunsNoScript(sourcePath, destination)) {
        return false;
    }
    // Without a thumbnail the image record shows the image itself; that is no reason to fail.
    gFileSystemDelegate->ConvertImage(destination, folder + "/thumb_" + fileName, ZLAttachment::kThumbnailWidth,
                                      ZLAttachment::kThumbnailHeight);
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.SetEventImage(eventId, imageId, fileName, title, folder);
    });
    return true;
}

void ZLDocument::EditExternalLink(const std::string& eventIds, const std::string& linkId, const std::string& path,
                                  const std::string& description)
{
    auto group = OpenEventGroup();
    RemoveExternalLink(eventIds, linkId);
    AddExternalLink(eventIds, path, description);
}

void ZLDocument::RemoveExternalLink(const std::string& eventIds, const std::string& linkId)
{
    auto group = OpenEventGroup();
    const Guid link(linkId);
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.RemoveExternalLink(eventId, link);
    });
}

void ZLDocument::RenameAttachment(const std::string& eventIds, const std::string& attachmentId,
                                  const std::string& title)
{
    auto group = OpenEventGroup();
    const Guid attachment(attachmentId);
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.RenameAttachment(eventId, attachment, title);
    });
    SetViewUpdateRequired();
}

void ZLDocument::RemoveAttachment(const std::string& eventIds, const std::string& attachmentId)
{
    auto group = OpenEventGroup();
    const Guid attachment(attachmentId);
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& eventId) {
        timeline.RemoveAttachment(eventId, attachment);
    });
}

bool ZLDocument::RemoveImageForEvents(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    ZLDocumentIdLists::ForEach(Timeline.get(), eventIds,
                               [](ZLTimeline& timeline, const Guid& eventId) { timeline.RemoveEventImage(eventId); });
    return true;
}
