/*
 * Fills the document's Timeline from a file or from XML text. Load picks a reader by the template
 * flag and the file extension: packages are unpacked into the working folder and their
 * timeline.json is parsed, while the XML forms are read directly. Each reader stores its result
 * with SetTimeline and reports through the error, and an open succeeds only with a timeline and
 * error code 0. FinishLoading then runs once, in Load or LoadXmlText, so a reader called on its
 * own leaves the document unfinished. Reported failures end in DiscardTimeline.
 */
#include "Document/ZLDocument.h"

#include <json/json.h>

#include <cstdint>
#include <exception>
#include <new>

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/ErrorReport.h"
#include "Library/FMFileLimits.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"

namespace {

void SetError(ErrorReport& error, int code, const std::string& message)
{
    error.code = code;
    error.message = message;
}

// A timeline reader that gave a timeline without any range property leaves the document no
// axis to show; such a file is refused in the form its reader uses for a broken template.
bool HasRangeProperty(const ZLTimeline& timeline)
{
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    return metaTemplate && !metaTemplate->GetRangeProperties().empty();
}

void RefuseWithoutRangeProperty(const ZLTimeline* timeline, int code, ErrorReport& error)
{
    // An error the reader has already set is kept, since it says more than this one. A null
    // timeline is left for the caller to test. The code depends on the format: callers pass 3 for
    // JSON and 4 for XML.
    if (error.code == 0 && timeline && !HasRangeProperty(*timeline)) {
        SetError(error, code, "Template does not have any rangeProperties");
    }
}

// A timeline or template file within the bounds every timeline reader keeps.
std::unique_ptr<FMLibrary::FMXmlDocument> LoadBoundedXml(const std::string& path, const std::string& what,
                                                          ErrorReport& error)
{
    return FMLibrary::FMXmlDocument::LoadFile(path, FMLibrary::FMTextLimits(), what, error);
}

}

// Gives 1 for the current XML form, 2 for the older one and 0 for everything else, which Load then
// opens as a zip package. Only the extension counts, in either case: "Plan.ZELL2" gives 1.
int ZLDocument::FileKindForPath(const std::string& path)
{
    std::string extension = FMLibrary::GetFileExtension(path);
    if (FMLibrary::EqualsIgnoreCase(extension, "zell2")) {
        return 1;
    }
    if (FMLibrary::EqualsIgnoreCase(extension, "zellxml")) {
        return 2;
    }
    return 0;
}

// Built from the document's own id, so two open documents with different ids do not unpack into
// the same folder.
std::string ZLDocument::WorkingFolderName() const
{
    return "OpenDocuments/" + DocumentGuid.ToString();
}

std::string ZLDocument::GetWorkingFolder() const
{
    return gFileSystemDelegate->GetCacheSubdirectory(WorkingFolderName(), true);
}

std::string ZLDocument::TimelineJsonPath() const
{
    // Without a working folder (the cache cannot be made) there is no such file: nothing is
    // then read from or written to the file system's root.
    const std::string folder = GetWorkingFolder();
    return folder.empty() ? std::string() : folder + "/timeline.json";
}

bool ZLDocument::Load(const std::string& path, bool isTemplate, ErrorReport& error)
{
    bool result = false;
    // Running out of memory fails the open as a broken file does, the file untouched.
    try {
        // A template is read as XML whatever its extension.
        if (isTemplate) {
            std::unique_ptr<FMLibrary::FMXmlDocument> xml = LoadBoundedXml(path, "The template", error);
            if (!xml || error.code != 0) {
                DiscardTimeline();
                return false;
            }
            result = LoadTemplateXml(*xml, path, error);
        } else {
            switch (FileKindForPath(path)) {
            case 2:
                result = LoadVersion1Xml(path, error);
                break;
            case 1:
                result = LoadXml(path, error);
                break;
            default:
                result = LoadZipPackage(path, error);
                break;
            }
        }
        // A reader's true is not enough by itself: a set error code or a missing timeline also
        // counts as failure.
        if (result && error.code == 0 && Timeline) {
            FinishLoading();
            return true;
        }
    } catch (const std::bad_alloc&) {
        // Replaced by a fresh report so that nothing a reader had written before memory ran out is
        // mixed with this error.
        error = ErrorReport();
        error.Fail(ErrorReport::kOutOfMemory, "not enough memory to open the timeline");
    }
    // Several readers have already discarded the timeline when they fail, so DiscardTimeline must
    // tolerate being called twice in a row.
    DiscardTimeline();
    return false;
}

// On failure the timeline stays set, and the caller has to discard it. The path goes to the
// timeline only; unlike the timeline readers, this one does not make it the document's file path.
bool ZLDocument::LoadTemplateXml(const FMLibrary::FMXmlDocument& xml, const std::string& path, ErrorReport& error)
{
    SetTimeline(ZLTimeline::FromTemplateXmlDocument(xml, path, error));
    RefuseWithoutRangeProperty(Timeline.get(), 4, error);
    if (!Timeline || error.code != 0) {
        return false;
    }
    AddTemplateSuggestions();
    return true;
}

void ZLDocument::AddTemplateSuggestions()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    std::vector<std::string> steps = metaTemplate->GetOnboardingSteps();
    // When all the template's steps are already complete, none is added again.
    if (AreOnboardingStepsComplete(steps)) {
        return;
    }
    for (const std::string& step : steps) {
        AddSuggestion(step);
    }
    // Runs after the loop above, so a desktop step that the template also lists is already among
    // the suggestions when it is marked.
    for (const std::string& step : DesktopOnboardingSteps()) {
        MarkSuggestionsComplete(step);
    }
}

bool ZLDocument::LoadZipPackage(const std::string& path, ErrorReport& error)
{
    std::string folder = GetWorkingFolder();
    std::string reason;
    if (folder.empty() || !gFileSystemDelegate->UnzipFileTellingWhy(path, folder, reason)) {
        // The system's reason (a full disk, a cache folder the user cannot write) is what the
        // user can act on.
        SetError(error, 9,
                 "Could not decompress file to temporary directory" + (reason.empty() ? "" : ": " + reason));
        DiscardTimeline();
        return false;
    }
    bool result = LoadTimelineJson(TimelineJsonPath(), path, error);
    SetFilePath(path);
    return result;
}

bool ZLDocument::LoadTimelineJson(const std::string& jsonPath, const std::string& packagePath, ErrorReport& error)
{
    // Refused before it is read whole, and before it is parsed: a crafted package deflates
    // gigabytes of one title into a few hundred kilobytes.
    const FMLibrary::FMTextLimits limits;
    const std::int64_t size = gFileSystemDelegate->GetFileSize(jsonPath);
    // A size of zero or less is not judged here but left to the read below, which reports its own
    // failure. The test also keeps a negative size from turning into a huge unsigned number in the
    // cast.
    if (size > 0 && !limits.AllowsSize("The timeline", static_cast<std::uint64_t>(size), error)) {
        DiscardTimeline();
        return false;
    }
    bool ok = false;
    std::string text = gFileSystemDelegate->ReadFile(jsonPath, ok);
    if (!ok) {
        SetError(error, 7, "Could not read contents of file");
        DiscardTimeline();
        return false;
    }
    // A second bound, because a file of acceptable total size can still hold one overlong string.
    // It is measured on the raw text, before the parser makes its own copies.
    if (!limits.AllowsLongestText("The timeline", FMLibrary::LongestJsonString(text), error)) {
        DiscardTimeline();
        return false;
    }
    Json::Value json;
    if (!ParseJsonText(text, json)) {
        SetError(error, 2, "Json file not valid");
        DiscardTimeline();
        return false;
    }
    try {
        SetTimeline(ZLTimeline::FromJson(json, packagePath, GetWorkingFolder(), error));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        SetError(error, 11, "Could not interpret Json file correctly");
        DiscardTimeline();
        return false;
    }
    RefuseWithoutRangeProperty(Timeline.get(), 3, error);
    SetFilePath(packagePath);
    if (error.code == 0 && Timeline) {
        return true;
    }
    DiscardTimeline();
    return false;
}

// The step shared by LoadXml and LoadTimelineXmlText. It neither discards a failed timeline nor
// sets the file path; both are up to the caller.
bool ZLDocument::ReadTimelineXml(const FMLibrary::FMXmlDocument& xml, const std::string& path, ErrorReport& error)
{
    SetTimeline(ZLTimeline::FromXmlDocument(xml, path, GetWorkingFolder(), error));
    RefuseWithoutRangeProperty(Timeline.get(), 4, error);
    return Timeline && error.code == 0;
}

bool ZLDocument::LoadXml(const std::string& path, ErrorReport& error)
{
    std::unique_ptr<FMLibrary::FMXmlDocument> xml = LoadBoundedXml(path, "The timeline", error);
    if (!xml || error.code != 0) {
        DiscardTimeline();
        return false;
    }
    bool read = ReadTimelineXml(*xml, path, error);
    SetFilePath(path);
    if (read) {
        return true;
    }
    DiscardTimeline();
    return false;
}

bool ZLDocument::LoadVersion1Xml(const std::string& path, ErrorReport& error)
{
    std::unique_ptr<FMLibrary::FMXmlDocument> xml = LoadBoundedXml(path, "The timeline", error);
    if (!xml || error.code != 0) {
        DiscardTimeline();
        return false;
    }
    SetTimeline(ZLTimeline::FromVersion1XmlDocument(*xml, path, error));
    RefuseWithoutRangeProperty(Timeline.get(), 4, error);
    if (error.code != 0 || !Timeline) {
        // A file of the current XML form saved under the old extension opens as what it is.
        ErrorReport freshError;
        if (LoadXml(path, freshError)) {
            // Load accepts the timeline only with code 0, so the first reader's error has to go
            // once the second one succeeds.
            error = ErrorReport();
        } else {
            // If both readers fail, the first one's error is what the user sees; the second one's
            // is used only when the first gave no timeline and no code.
            if (error.code == 0) {
                error = freshError;
            }
            DiscardTimeline();
            return false;
        }
    }
    SetFilePath(path);
    return true;
}

bool ZLDocument::LoadTemplateXmlText(const std::string& text, ErrorReport& error)
{
    // Text has no file behind it, so the reader gets an empty path.
    return LoadXmlText(text, error, [this](const FMLibrary::FMXmlDocument& xml, ErrorReport& readError) {
        return LoadTemplateXml(xml, std::string(), readError);
    });
}

bool ZLDocument::LoadTimelineXmlText(const std::string& text, ErrorReport& error)
{
    return LoadXmlText(text, error, [this](const FMLibrary::FMXmlDocument& xml, ErrorReport& readError) {
        return ReadTimelineXml(xml, std::string(), readError);
    });
}

// The counterpart of Load for text already in memory: it parses, hands the result to read and
// finishes the document itself. The callback runs only on XML that parsed without error, so it can
// rely on a valid document.
bool ZLDocument::LoadXmlText(const std::string& text, ErrorReport& error,
                             const std::function<bool(const FMLibrary::FMXmlDocument&, ErrorReport&)>& read)
{
    std::unique_ptr<FMLibrary::FMXmlDocument> xml = FMLibrary::FMXmlDocument::Parse(text, error);
    if (xml && error.code == 0 && read(*xml, error)) {
        FinishLoading();
        return true;
    }
    DiscardTimeline();
    return false;
}
