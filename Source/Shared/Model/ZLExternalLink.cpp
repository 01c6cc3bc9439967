#include "Model/ZLExternalLink.h"

#include <json/value.h>

#include <optional>
#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

const char* const kFileScheme = "file://";

bool IsSchemeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsSlash(char c)
{
    return c == '/' || c == '\\';
}

// Schemes whose addresses have no "//" after the colon ("mailto:ann@example.com"): such an
// address is no file, and "file://" in front of it would make it one. Only these, as a file's
// own name may hold a colon.
bool IsOpaqueScheme(std::string_view scheme)
{
    static constexpr std::string_view kOpaque[] = {"callto", "facetime", "geo", "mailto", "news", "sms", "tel", "urn"};
    return std::any_of(std::begin(kOpaque), std::end(kOpaque),
                       [&](std::string_view known) { return FMLibrary::EqualsIgnoreCase(scheme, known); });
}

// The scheme word of a text that begins with a scheme, a colon and two slashes or
// backslashes, or with one of the schemes above and a colon. Scanned by hand rather than with a regular expression: the library's matcher
// recurses once per character of the scheme run, so a long path of letters would exhaust
// the stack.
std::optional<std::string_view> LeadingScheme(std::string_view path)
{
    size_t length = 0;
    while (length < path.size() && IsSchemeCharacter(path[length]))
        ++length;
    if (length > 0 && path.size() >= length + 3 && path[length] == ':' && IsSlash(path[length + 1]) &&
        IsSlash(path[length + 2]))
        return path.substr(0, length);
    // Something must follow the colon: "tel:1" has a scheme, while "tel:" alone has none.
    if (length > 0 && path.size() > length + 1 && path[length] == ':' && IsOpaqueScheme(path.substr(0, length)))
        return path.substr(0, length);
    return std::nullopt;
}

// The query of a target: its last "?" with at least one character after it, and those
// characters; empty when there is none.
std::string QueryOf(const std::string& path)
{
    const size_t mark = path.rfind('?');
    if (mark == std::string::npos || mark + 1 == path.size())
        return {};
    // The mark is included, so that callers can append the result as it is: "a?b?c" gives "?c".
    return path.substr(mark);
}

std::string WithoutText(std::string text, std::string_view removed)
{
    FMLibrary::ReplaceAll(text, removed, "");
    return text;
}

// The file path that an absolute target names: every "file://" and its query removed. The
// removal is case-sensitive, so a "FILE://" prefix stays.
std::string PlainPath(const std::string& absolutePath)
{
    return WithoutText(WithoutText(absolutePath, kFileScheme), QueryOf(absolutePath));
}

// A title that repeats the whole local target is shortened to the target's last component.
std::string ShortenedTitle(const std::string& title, const std::string& absolutePath)
{
    if (!ZLFileSystemDelegate::IsUrl(absolutePath) && title == absolutePath)
        return FMLibrary::GetLastPathComponent(absolutePath);
    return title;
}

}

bool ZLExternalLink::HasScheme(const std::string& path)
{
    return LeadingScheme(path).has_value();
}

void ZLExternalLink::FinishInit()
{
    if (!HasScheme(absolutePath))
        absolutePath = kFileScheme + absolutePath;
}

void ZLExternalLink::SetPath(const std::string& documentPath, bool preferAbsolute)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    // Slashes are turned forward first, so that a scheme written with backslashes also matches
    // kFileScheme and is removed.
    const std::string baseFolder = files.GetParentPath(WithoutText(FMLibrary::ToForwardSlashes(documentPath), kFileScheme));

    if (ZLFileSystemDelegate::IsUrl(absolutePath))
        return;
    if (const auto scheme = LeadingScheme(absolutePath)) {
        if (!FMLibrary::EqualsIgnoreCase(*scheme, "file")) {
            // Such a target has no place relative to the document, so the relative path just
            // repeats it and no file is looked for.
            relativePath = absolutePath;
            return;
        }
    } else {
        absolutePath = kFileScheme + absolutePath;
    }

    const std::string query = QueryOf(absolutePath);
    const std::string plainPath = PlainPath(absolutePath);
    // The saving case: an existing absolute target wins, and the relative path is computed anew
    // from the document's present folder. The query, cut off for the file check, is put back.
    if (preferAbsolute && files.FileExists(plainPath)) {
        relativePath = files.GetRelativePath(baseFolder, plainPath) + query;
        return;
    }
    if (!relativePath.empty()) {
        const std::string relativeQuery = QueryOf(relativePath);
        const std::string resolved =
            WithoutText(files.GetAbsolutePath(baseFolder, WithoutText(relativePath, relativeQuery)), kFileScheme);
        if (!resolved.empty() && files.FileExists(resolved)) {
            absolutePath = kFileScheme + resolved + relativeQuery;
            return;
        }
    }
    // The relative path led to no file, so it is rebuilt from the absolute one. If that file is
    // gone too, the relative path keeps its value and the link stays broken.
    if (files.FileExists(plainPath))
        relativePath = files.GetRelativePath(baseFolder, plainPath) + query;
}

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"absolutePath", "caption", "guid", "relativePath", "title"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLExternalLink> ZLExternalLink::FromJson(const Json::Value& json, ZLTimeline*,
                                                         const std::string& documentPath, const std::string&, int,
                                                         ErrorReport& error)
{
    auto link = std::make_unique<ZLExternalLink>();
    // ToJson writes these back through AddKeptMembers. A key that ToJson starts to write has to be
    // listed in kWrittenKeys as well, or it would also be kept as unknown.
    link->KeepUnknownMembers(json, kWrittenKeys);

    std::string text;
    link->SetId(ZLJsonMembers::ReadString(json, "guid", text) ? Guid(text) : Guid::NewGuid());
    if (ZLJsonMembers::ReadString(json, "caption", text))
        link->SetCaption(text);
    if (!ZLJsonMembers::ReadString(json, "relativePath", text)) {
        error.Fail(3, "External link missing relative path");
        return nullptr;
    }
    link->SetRelativePath(text);
    if (!ZLJsonMembers::ReadString(json, "absolutePath", text)) {
        error.Fail(3, "External link missing absolute path");
        return nullptr;
    }
    link->SetAbsolutePath(text);

    std::string title;
    if (!ZLJsonMembers::ReadString(json, "title", title))
        title = FMLibrary::GetLastPathComponent(link->GetRelativePath());
    link->SetTitle(ShortenedTitle(title, link->GetAbsolutePath()));

    link->SetPath(documentPath, false);
    link->SetRecordUndo(true);
    return link;
}

std::unique_ptr<ZLExternalLink> ZLExternalLink::FromXml(const FMXmlElement& element, ZLTimeline*,
                                                        const std::string& documentPath, const std::string&, int,
                                                        ErrorReport& error)
{
    const FMXmlElement* guid = element.GetChild("GUID");
    const FMXmlElement* relativePath = element.GetChild("RelativePath");
    if (relativePath == nullptr) {
        error.Fail(1, "ZLExternalLink missing RelativePath element");
        return nullptr;
    }
    const FMXmlElement* absolutePath = element.GetChild("AbsolutePath");
    if (absolutePath == nullptr) {
        error.Fail(1, "ZLExternalLink missing AbsolutePath element");
        return nullptr;
    }
    const FMXmlElement* description = element.GetChild("Description");
    // ToXml stores the title as Description. Without one the title comes from the absolute path
    // here, whereas FromJson takes it from the relative path.
    const std::string title = description != nullptr ? description->GetValue()
                                                     : FMLibrary::GetLastPathComponent(absolutePath->GetValue());

    auto link = std::make_unique<ZLExternalLink>();
    link->SetId(guid != nullptr ? guid->GetGuid() : Guid::NewGuid());
    link->SetAbsolutePath(absolutePath->GetValue());
    link->SetRelativePath(relativePath->GetValue());
    link->SetTitle(ShortenedTitle(title, link->GetAbsolutePath()));
    link->SetPath(documentPath, false);
    link->SetRecordUndo(true);
    return link;
}

std::unique_ptr<FMXmlElement> ZLExternalLink::ToXml(const std::string& documentPath)
{
    // Updates the link itself and not just the output, so it has to run before the paths are read
    // below.
    SetPath(documentPath, true);
    auto element = FMXmlElement::Create("ExternalLink");
    element->AddChild("GUID", GetId());
    element->AddChild("AbsolutePath", GetAbsolutePath());
    element->AddChild("RelativePath", GetRelativePath());
    element->AddChild("Description", GetTitle());
    return element;
}

Json::Value ZLExternalLink::ToJson(const std::string& documentPath)
{
    SetPath(documentPath, true);
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "absolutePath") = GetAbsolutePath();
    Member(json, "relativePath") = GetRelativePath();
    Member(json, "title") = GetTitle();
    Member(json, "caption") = GetCaption();
    AddKeptMembers(json);
    return json;
}

bool ZLExternalLink::IsWebLink() const
{
    return ZLFileSystemDelegate::IsUrl(GetAbsolutePath());
}

bool ZLExternalLink::IsBroken() const
{
    // A web address is never reported as broken, as nothing is looked up for it; a local target is
    // checked again on each call.
    return !IsWebLink() && !gFileSystemDelegate->FileExists(PlainPath(GetAbsolutePath()));
}

bool ZLExternalLink::IsLocalRegularFile() const
{
    return !IsWebLink() && gFileSystemDelegate->IsRegularFile(PlainPath(GetAbsolutePath()));
}

bool ZLExternalLink::IsImage() const
{
    return ZLAttachment::IsImageFileName(GetAbsolutePath());
}

void ZLExternalLink::ToUiJson(Json::Value& object) const
{
    object["linkId"] = GetId().ToString();
    object["filename"] = gFileSystemDelegate->GetLastPathComponent(GetAbsolutePath());
    object["filepath"] = GetAbsolutePath();
    object["description"] = GetTitle();
    object["caption"] = GetCaption();
    object["isWebLink"] = IsWebLink();
    // This asks the file system about a local target, so the answer holds only for the moment of
    // the call.
    object["isBrokenLink"] = IsBroken();
}
