#pragma once

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZellTest {

// The element the markup (no declaration) holds; markup that does not parse fails the test.
inline std::unique_ptr<FMLibrary::FMXmlElement> ParseElement(std::string markup)
{
    ErrorReport error;
    auto element = FMLibrary::FMXmlElement::Parse(markup, error);
    EXPECT_NE(element, nullptr) << error.message;
    return element;
}

// A timeline whose template has a date axis "Date" (the first in Guid order) and an integer
// axis "Pages", the readers' way to find their axis.
struct RangeTimeline {
    static inline const FMLibrary::Guid kDateId{"10000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kPagesId{"20000000-0000-4000-8000-000000000002"};

    RangeTimeline()
    {
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, kDateId, "Date", "second", "billion", "year",
                                                        ZLCalendar::CreateDefault()));
        axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 1, kPagesId, "Pages", 0.025, 2500000.0, 2.5));
        timeline = std::make_unique<ZLTimeline>();
        timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Story", "", {}, {}, {}, std::move(axes)));
        dates = dynamic_cast<ZLDateRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperty(kDateId));
        pages = dynamic_cast<ZLIntegerRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperty(kPagesId));
    }

    std::unique_ptr<ZLTimeline> timeline;
    ZLDateRangeProperty* dates = nullptr;
    ZLIntegerRangeProperty* pages = nullptr;
};

}
