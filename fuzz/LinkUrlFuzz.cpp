// An arbitrary link text, opened as a window opens an event's link and shown as the one entry
// of a preview group. Whatever is opened or previewed is an address of one of the four allowed
// schemes, plain ASCII without blanks, and never something a program would read as an
// option; a text without a scheme comes back as the file it names.
#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACLinkURL.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/RecordingWorkspace.h"
#include "Platform/Shell/PreviewPanel.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void CheckAddress(const std::string& url)
{
    const std::string scheme = ZLMACLinkURLScheme(url);
    Check(scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file");
    Check(!url.empty() && url.front() != '-');
    for (const char character : url) {
        const auto byte = static_cast<unsigned char>(character);
        Check(byte > 0x20 && byte < 0x7F);
    }
}

std::string Lowered(std::string text)
{
    for (char& character : text) {
        if (character >= 'A' && character <= 'Z')
            character = static_cast<char>(character - 'A' + 'a');
    }
    return text;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    HeadlessPlatform platform;
    auto window = std::make_shared<ZLMACDocument>(platform.services());

    const std::optional<std::string> url = ZLMACLinkURLForText(text);
    window->openExternalLink_isWebLink(text, size % 2 == 0);
    const auto& opened = platform.workspace().opened();
    Check(opened.size() <= 1);
    if (!opened.empty())
        Check(url && opened.front() == *url);

    ScriptValue group(Json::arrayValue);
    group.append(ScriptValue(Json::objectValue));
    group[0]["filepath"] = text;
    window->quicklookExternalLinkGroup_atIndex(group, static_cast<std::int32_t>(size) - 1);
    const std::optional<std::string> previewed = platform.previewPanel().currentPreviewItem();
    Check(previewed == url);

    if (!url)
        return 0;
    CheckAddress(*url);
    std::string spaced = text;
    for (std::size_t at = spaced.find("%20"); at != std::string::npos; at = spaced.find("%20", at + 1))
        spaced.replace(at, 3, " ");
    const bool namedAFile = url->starts_with("file://") && !Lowered(spaced).starts_with("file:");
    if (namedAFile && !spaced.starts_with("localhost/"))
        Check(ZLMACLinkFilePath(*url) == spaced);
    return 0;
}
