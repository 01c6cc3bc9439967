#pragma once

// The small timeline that the fuzz targets of timeline records read against: two axes, events
// numbered 1, 2, ..., and the top-level items of an input fed to the readers one by one.

#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZellFuzz {

// Axis "Pages" (integer) is 10000000-...-1, "Date" (default calendar) 20000000-...-2. Build
// them once per target: a calendar is costly to build.
inline std::vector<std::unique_ptr<ZLRangeProperty>> FuzzAxes()
{
    std::vector<std::unique_ptr<ZLRangeProperty>> axes;
    axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"),
                                                       "Pages", 0.025, 2500000.0, 2.5));
    axes.push_back(ZLDateRangeProperty_Auto::Create(true, 1, FMLibrary::Guid("20000000-0000-4000-8000-000000000002"),
                                                    "Date", "second", "billion", "year", ZLCalendar::CreateDefault()));
    return axes;
}

// Event n (1 to 9) gets the Guid "00000000-0000-4000-8000-00000000000n", older-file number n,
// the title "En", the tags given and a place at n * 10 lasting n on every axis.
inline ZLEvent* AddNumberedEvent(ZLTimeline& timeline, int n, std::vector<std::string> tags = {})
{
    std::vector<std::unique_ptr<ZLRangeValue>> values;
    for (const auto& [id, axis] : timeline.GetMetaTemplate()->GetRangeProperties())
        values.push_back(axis->CreateValueFromTimestamp(n * 10, n));
    const FMLibrary::Guid id("00000000-0000-4000-8000-00000000000" + std::to_string(n));
    timeline.AddEvent(ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, id, "E" + std::to_string(n), "",
                                           nullptr, {}, {}, std::move(values), {}, std::move(tags), {}, {}));
    timeline.SetEventGuidForLegacyId(n, id);
    return timeline.GetEvent(id);
}

// Every event moves by the amount and takes its size as span on every axis where it has a
// place; placement must come to rest each time.
inline void MoveEverything(ZLTimeline& timeline, std::int64_t amount)
{
    std::vector<ZLEvent*> events;
    for (const auto& [id, event] : timeline.GetEvents())
        events.push_back(event);
    for (ZLEvent* event : events) {
        for (const auto& [axisId, axis] : timeline.GetMetaTemplate()->GetRangeProperties()) {
            const ZLRangeValue* value = event->GetRangeValue(axisId);
            if (!value || !value->GetPosition())
                continue;
            event->SetStart(axis->CreatePositionFromTimestamp(value->GetPosition()->GetValue() + amount, 0), axis, true);
            event->SetSpan(axis->CreateSpanFromSeconds(amount < 0 ? -amount : amount), axis);
        }
    }
}

// A JSON array's first elements (at most the limit), or the value alone.
inline std::vector<Json::Value> TopLevelItems(const Json::Value& json, std::size_t limit)
{
    std::vector<Json::Value> items;
    if (!json.isArray()) {
        items.push_back(json);
        return items;
    }
    for (Json::ArrayIndex i = 0; i < json.size() && items.size() < limit; ++i)
        items.push_back(json[i]);
    return items;
}

// The root element and its first children, at most the limit in all.
inline std::vector<const FMLibrary::FMXmlElement*> TopLevelItems(const FMLibrary::FMXmlElement& root,
                                                                 std::size_t limit)
{
    std::vector<const FMLibrary::FMXmlElement*> items{&root};
    for (const auto& child : root.GetChildren()) {
        if (items.size() < limit)
            items.push_back(child.get());
    }
    return items;
}

}
