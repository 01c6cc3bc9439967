// The timeline's file forms: the package's "timeline.json" and the XML file.

#include "Model/ZLTimeline.h"

#include "Library/FMStringUtilities.h"

std::string ZLTimeline::FindTag(const std::string& text) const
{
    for (const std::string& tag : GetTags()) {
        if (FMLibrary::EqualsIgnoreCase(tag, text))
            return tag;
    }
    return text;
}
