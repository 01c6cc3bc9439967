// Arbitrary JSON and XML into the readers of axes, range values and positions, on a timeline
// whose template has a date axis and an integer axis. Nothing may throw or crash; whatever a
// reader accepts must write itself back, show its page form and format its texts, and an
// accepted axis must compute ticks at any scale the input names.
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

// Holds the one timeline that the readers resolve axes against. Date comes before Pages both in
// number and in id, and ReadJson counts on finding Date first and Pages last.
struct Axes {
    Axes()
    {
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"),
                                                        "Date", "second", "billion", "year",
                                                        ZLCalendar::CreateDefault()));
        axes.push_back(ZLIntegerRangeProperty_Auto::Create(
            true, 1, FMLibrary::Guid("20000000-0000-4000-8000-000000000002"), "Pages", 0.025, 2500000.0, 2.5));
        timeline.SetMetaTemplate(ZLTemplate_Auto::Create("Fuzz", "", {}, {}, {}, std::move(axes)));
    }

    ZLTimeline timeline;
};

// Made once in LLVMFuzzerInitialize and shared by all inputs.
Axes* axes = nullptr;

// The scale the input's last eight bytes spell, any double at all (NaN and infinities too).
double ScaleOf(const std::string& text)
{
    // Texts shorter than eight bytes keep the scale 1. The bytes are copied because the text need
    // not be aligned for a double; they remain part of the text that is parsed as well.
    double scale = 1.0;
    if (text.size() >= sizeof scale)
        std::memcpy(&scale, text.data() + text.size() - sizeof scale, sizeof scale);
    return scale;
}

// The axis was just read from the input and is dropped afterwards, so changing its scale does not
// touch the axes of the shared timeline. Results are ignored: the calls only have to come through.
void Exercise(ZLRangeProperty& axis, double scale)
{
    axis.ToJson();
    axis.ToXml();
    ZLTickMarks marks;
    axis.ComputeTickMarks(200, marks, scale);
    // The second call reuses the filled marks and turns the sign, so one input tries both a scale
    // and its negative. The spans left in marks serve the offset and snapping calls below.
    axis.ComputeTickMarks(1, marks, -scale);
    axis.SetUnitScale(scale);
    // The largest unit count there is, converted at the scale just set, drives the arithmetic to
    // its limits; the position it gives then feeds the calls that follow.
    auto value = axis.CreateValueFromUnits(std::numeric_limits<std::int64_t>::max());
    axis.PositionToUnits(value->GetPosition());
    axis.FormatValue(value.get());
    axis.DivideOffset(value->GetPosition(), marks.majorSpan.get());
    axis.SnapPosition(value->GetPosition(), marks.minorSpan.get());
    axis.GetMinUnitScale();
    axis.GetMaxUnitScale();
    axis.GetDefaultUnitScale();
}

// Null means the reader refused the input, which is a valid outcome.
void Show(std::unique_ptr<ZLRangeValue> value)
{
    if (!value)
        return;
    value->ToJson();
    value->ToXml();
    Json::Value page(Json::objectValue);
    value->ToUiJson(page);
    ZLRangeProperty* axis = value->GetRangeProperty();
    axis->FormatValue(value.get());
    axis->FormatEndPosition(value.get());
    axis->FormatSpan(value->GetSpan());
    // Comes last as it changes the value: the end is put on the start. A copy is needed because
    // the setter takes ownership.
    value->SetEndPosition(axis->CopyPosition(value->GetPosition()));
}

void ShowPosition(std::unique_ptr<ZLRangePosition> position)
{
    if (!position)
        return;
    position->ToJson();
    position->ToXml();
    Json::Value page(Json::objectValue);
    position->ToUiJson(page);
    position->GetRangeProperty()->FormatPosition(position.get());
}

// A template, so that each span goes to WriteBack with its own type.
template <typename Span>
void ShowSpan(std::unique_ptr<Span> span)
{
    if (!span)
        return;
    Json::Value page(Json::arrayValue);
    span->ToUiJson(page);
    // Takes the span away, so it has to be the last use.
    ZellFuzz::WriteBack(std::move(span));
}

// The same JSON is offered to every reader in turn, whatever it was meant to be, so each also
// meets input shaped for the others.
void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ZLTimeline* timeline = &axes->timeline;
    // The cast gives null if the axis at this end is of another kind, so the order set up in Axes
    // matters here.
    auto* dates = dynamic_cast<ZLDateRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperties().begin()->second);
    auto* pages = dynamic_cast<ZLIntegerRangeProperty*>(timeline->GetMetaTemplate()->GetRangeProperties().rbegin()->second);
    ErrorReport error;
    if (auto axis = ZLRangeProperty::FromJson(json, timeline, 2, error))
        Exercise(*axis, ScaleOf(text));
    Show(ZLRangeValue::FromJson(json, timeline, 2, error));
    ShowPosition(ZLDateRangePosition::FromJson(json, dates, 2, error));
    ShowPosition(ZLIntegerRangePosition::FromJson(json, pages, 2, error));
    ShowSpan(ZLDateRangeSpan::FromJson(json, timeline, 2, error));
    ShowSpan(ZLIntegerRangeSpan::FromJson(json, timeline, 2, error));
    // These two read the form the page sends, which needs neither timeline nor error report.
    ShowSpan(ZLDateRangeSpan::FromUiJson(json));
    ShowSpan(ZLIntegerRangeSpan::FromUiJson(json));
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    // A reference into the document, which therefore has to live until the last reader is done.
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    ZLTimeline* timeline = &axes->timeline;
    ErrorReport error;
    if (auto axis = ZLRangeProperty::FromXml(root, timeline, 2, error))
        Exercise(*axis, ScaleOf(text));
    Show(ZLRangeValue::FromXml(root, timeline, 2, error));
    // One reader serves both kinds of position here and is given the timeline, where ReadJson
    // calls one reader per kind with its axis.
    ShowPosition(ZLRangePosition::FromXml(root, timeline, 2, error));
    ShowSpan(ZLDateRangeSpan::FromXml(root, timeline, 2, error));
    ShowSpan(ZLIntegerRangeSpan::FromXml(root, timeline, 2, error));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-range-fuzz"), "ZellRangeFuzz");
    axes = new Axes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZellFuzz::ReadJsonOrXml(data, size, ReadJson, ReadXml);
    return 0;
}
