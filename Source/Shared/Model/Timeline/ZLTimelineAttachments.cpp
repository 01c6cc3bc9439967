/*
 * Edits the images, attachments and external links that events hold, and collects their paths for
 * callers that need the files. Each edit finds its event by Guid and hands the change on to the
 * event or to the item found in it; an unknown Guid changes nothing and reports nothing. The
 * collecting methods walk the events in map order and return path strings, or pairs of pointers to
 * an event and one of its links. They keep duplicates when several events name the same file.
 */
#include "Model/ZLTimeline.h"

#include "Library/FMStringUtilities.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"

using FMLibrary::Guid;

namespace {

// An attachment made by an operation: its thumbnail is made when the folder lacks it.
std::unique_ptr<ZLAttachment> MakeAttachment(const Guid& attachmentId, const std::string& fileName,
                                             const std::string& title, const std::string& folder)
{
    auto attachment = ZLAttachment_Auto::Create(attachmentId, fileName, title, "");
    attachment->SetMakeThumbnail(true);
    attachment->SetFolder(folder);
    return attachment;
}

// Older files keep Windows separators and "file://" addresses; the zip and the web export
// want plain paths with forward slashes.
std::string PackagePath(const std::string& path, bool removeFileScheme)
{
    std::string plain = FMLibrary::ToForwardSlashes(path);
    if (removeFileScheme)
        FMLibrary::ReplaceAll(plain, "file://", "");
    return plain;
}

// The first image in the event's own link order, wherever it is stored; callers test the place
// afterwards. Null when no link is an image.
ZLExternalLink* FirstImageLink(const ZLEvent* event)
{
    for (ZLExternalLink* link : event->GetExternalLinks()) {
        if (link->IsImage())
            return link;
    }
    return nullptr;
}

}  // namespace

void ZLTimeline::SetEventImage(const Guid& eventId, const Guid& attachmentId, const std::string& fileName,
                               const std::string& title, const std::string& folder)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->SetImage(MakeAttachment(attachmentId, fileName, title, folder));
}

void ZLTimeline::RemoveEventImage(const Guid& eventId)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->SetImage(std::shared_ptr<ZLAttachment>());
}

void ZLTimeline::AddAttachment(const Guid& eventId, const Guid& attachmentId, const std::string& fileName,
                               const std::string& title, const std::string& folder)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->AddAttachment(MakeAttachment(attachmentId, fileName, title, folder));
}

void ZLTimeline::RemoveAttachment(const Guid& eventId, const Guid& attachmentId)
{
    ZLEvent* event = GetEvent(eventId);
    // The conditional keeps a missing event from being asked for its attachment; both misses end
    // as null and skip the removal.
    if (ZLAttachment* attachment = event ? event->FindAttachment(attachmentId) : nullptr)
        event->RemoveAttachment(attachment);
}

void ZLTimeline::RenameAttachment(const Guid& eventId, const Guid& attachmentId, const std::string& title)
{
    ZLEvent* event = GetEvent(eventId);
    if (ZLAttachment* attachment = event ? event->FindAttachment(attachmentId) : nullptr)
        attachment->SetTitle(title);
}

void ZLTimeline::AddExternalLink(const Guid& eventId, const Guid& linkId, const std::string& absolutePath,
                                 const std::string& relativePath, const std::string& title)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->AddExternalLink(ZLExternalLink_Auto::Create(linkId, absolutePath, relativePath, title, ""));
}

void ZLTimeline::RemoveExternalLink(const Guid& eventId, const Guid& linkId)
{
    ZLEvent* event = GetEvent(eventId);
    if (ZLExternalLink* link = event ? event->FindExternalLink(linkId) : nullptr)
        event->RemoveExternalLink(link);
}

// Takes every link that is not a web link, image or not, without asking whether the file exists.
std::vector<std::string> ZLTimeline::GetExternalFilePaths() const
{
    std::vector<std::string> paths;
    for (const auto& [id, event] : GetEvents()) {
        for (const ZLExternalLink* link : event->GetExternalLinks()) {
            if (!link->IsWebLink())
                paths.push_back(link->GetAbsolutePath());
        }
    }
    return paths;
}

std::vector<ZLTimeline::EventLink> ZLTimeline::GetFirstLocalImageLinks() const
{
    std::vector<EventLink> found;
    for (const auto& [id, event] : GetEvents()) {
        // Only the first image counts. An event whose first image is on the web and whose second
        // is a local file is left out here and listed by GetFirstRemoteImageLinks.
        ZLExternalLink* link = FirstImageLink(event);
        if (link && link->IsLocalRegularFile())
            found.emplace_back(event, link);
    }
    return found;
}

std::vector<ZLTimeline::EventLink> ZLTimeline::GetFirstRemoteImageLinks() const
{
    std::vector<EventLink> found;
    for (const auto& [id, event] : GetEvents()) {
        ZLExternalLink* link = FirstImageLink(event);
        if (link && link->IsWebLink())
            found.emplace_back(event, link);
    }
    return found;
}

// Unlike the two image queries, this looks at every link, so one event can appear in several
// pairs.
std::vector<ZLTimeline::EventLink> ZLTimeline::GetLocalFileLinks() const
{
    std::vector<EventLink> found;
    for (const auto& [id, event] : GetEvents()) {
        for (ZLExternalLink* link : event->GetExternalLinks()) {
            if (link->IsLocalRegularFile())
                found.emplace_back(event, link);
        }
    }
    return found;
}

std::vector<std::string> ZLTimeline::GetAttachedFilePaths() const
{
    std::vector<std::string> paths;
    for (const auto& [id, event] : GetEvents()) {
        // A file name that could reach outside the folder has no path: nothing to list.
        if (const ZLAttachment* image = event->GetImage(); image && !image->GetFilePath().empty()) {
            std::string file = PackagePath(image->GetFilePath(), true);
            std::string thumbnail = PackagePath(image->GetThumbnailPath(), false);
            paths.push_back(file);
            // An image that serves as its own thumbnail is listed once. The comparison needs both
            // strings whole, so the file is copied into the list and only the thumbnail is moved.
            if (thumbnail != file)
                paths.push_back(std::move(thumbnail));
        }
        // Other attachments give their file only; a thumbnail is listed just for the event's
        // image.
        for (const ZLAttachment* attachment : event->GetAttachments()) {
            if (!attachment->GetFilePath().empty())
                paths.push_back(PackagePath(attachment->GetFilePath(), true));
        }
    }
    return paths;
}
