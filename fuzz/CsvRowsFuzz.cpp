// Arbitrary tables into the import of CSV rows, on the built-in template (a date axis) or on
// a template with an integer axis. Lines are rows and tabs part their cells; the first line
// is also the header. Nothing may throw or crash, every row after the first becomes exactly
// one event, and each event's range value must format and write its page form.
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/Filter/ZLFilter.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

ZLTimeline* dated = nullptr;
ZLTimeline* numbered = nullptr;

ZLTimeline* MakeNumberedTimeline()
{
    std::vector<std::unique_ptr<ZLRangeProperty>> axes;
    axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"),
                                                       "Pages", 0.025, 2500000.0, 2.5));
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(ZLNamedColor_Auto::Create(0, FMLibrary::Guid::NewGuid(), "Red", "red"));
    colors.push_back(ZLNamedColor_Auto::Create(1, FMLibrary::Guid::NewGuid(), "Red", "peach"));
    auto* timeline = new ZLTimeline();
    timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Fuzz", "", {}, std::move(colors), {}, std::move(axes)));
    return timeline;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-csv-fuzz"), "ZellCsvRowsFuzz");
    dated = new ZLTimeline();
    dated->SetMetaTemplate(ZLTemplate::CreateDefault());
    numbered = MakeNumberedTimeline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    ZLTimeline& timeline = data[0] % 2 == 0 ? *dated : *numbered;
    timeline.SetEvents({});
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : Split(text, '\n'))
        rows.push_back(Split(line, '\t'));
    // The header may be wider or narrower than any row.
    timeline.ImportCsvRows(rows, rows.front());

    const size_t expected = rows.size() < 2 ? 0 : rows.size() - 1;
    if (timeline.GetEvents().size() != expected)
        std::abort();
    for (const auto& [id, event] : timeline.GetEvents()) {
        for (const auto& [axisId, value] : event->GetRangeValues()) {
            value->GetRangeProperty()->FormatValue(value);
            Json::Value page(Json::objectValue);
            value->ToUiJson(page);
        }
        for (ZLExternalLink* link : event->GetExternalLinks())
            link->IsWebLink();
    }
    return 0;
}
