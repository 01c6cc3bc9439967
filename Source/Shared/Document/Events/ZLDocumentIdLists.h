#pragma once

#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Model/ZLTimeline.h"

// The page sends lists of events as Guid texts joined by ","; these read them the one way
// every document operation does.
namespace ZLDocumentIdLists {

// Empty pieces are dropped; each piece is read as a Guid text.
inline std::vector<FMLibrary::Guid> Parse(const std::string& ids)
{
    return FMLibrary::GuidsFromString(ids, ",");
}

// Runs the step on the timeline for each listed Guid, in list order; nothing without a
// timeline. The timeline's own operations skip Guids that name nothing.
template <class Step>
void ForEach(ZLTimeline* timeline, const std::string& ids, Step step)
{
    if (!timeline) {
        return;
    }
    for (const FMLibrary::Guid& id : Parse(ids)) {
        step(*timeline, id);
    }
}

}
