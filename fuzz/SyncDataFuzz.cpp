// Arbitrary JSON, XML and version-1 "Narrative" elements into the sync data reader of a
// timeline. Nothing may throw or crash, and whatever a reader accepts must write itself so
// that reading the written form back writes the same again.
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/ZLTimeline.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-sync-fuzz");

void Check(bool condition)
{
    // Callers use Check for results that must not be null, and the trap keeps them from going on
    // to dereference one.
    if (!condition)
        __builtin_trap();
}

// Builds the calendar part of the fixture as text: two eras, twelve months and a weekday.
// Version1Timeline puts it into a whole document, so an element left unclosed here would make
// every input trap.
std::string Version1CalendarXml()
{
    std::string text = R"(<Calendar><CalendarName>Old</CalendarName><HoursInDay>24</HoursInDay><Eras>
        <Era Index="0"><EraName>BC</EraName><EraShortName>BC</EraShortName><EraDuration>9007199254740992</EraDuration>
            <EraIsBackwards>1</EraIsBackwards><EraHasLeapYears>0</EraHasLeapYears><EraFirstDayOfWeekIndex>3</EraFirstDayOfWeekIndex></Era>
        <Era Index="1"><EraName>AD</EraName><EraShortName>AD</EraShortName><EraDuration>9007199254740992</EraDuration>
            <EraIsBackwards>0</EraIsBackwards><EraHasLeapYears>1</EraHasLeapYears><EraFirstDayOfWeekIndex>5</EraFirstDayOfWeekIndex></Era>
        </Eras><Months>)";
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < 12; ++i) {
        // Indexes count from 0, so February is i = 1 and becomes month "M1" with 28 days and 29 in
        // a leap year; for the other months both lengths are the same.
        text += "<Month Index=\"" + std::to_string(i) + "\"><MonthName>M" + std::to_string(i) +
                "</MonthName><MonthShortName>m" + std::to_string(i) + "</MonthShortName><MonthDuration>" +
                std::to_string(kDays[i]) + "</MonthDuration><MonthLeapDuration>" +
                std::to_string(i == 1 ? 29 : kDays[i]) + "</MonthLeapDuration></Month>";
    }
    return text + R"(</Months><Weekdays><Weekday Index="0"><WeekdayName>Sunday</WeekdayName>)"
                  R"(<WeekdayShortName>Sun</WeekdayShortName></Weekday></Weekdays>)"
                  R"(<CalendarType>0</CalendarType><MaximumPrecision>8</MaximumPrecision></Calendar>)";
}

// A version-1 timeline on a Gregorian calendar with events 1 and 2, so links find events
// and dates have a calendar.
ZLTimeline* Version1Timeline()
{
    // Built on the first call and then shared by all later inputs. The static pointer keeps
    // ownership, so callers must not delete what they get. Anything a reader changed in this
    // timeline would carry over to the next input.
    static std::unique_ptr<ZLTimeline> timeline = [] {
        ErrorReport error;
        auto document = ParseFuzzXml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Timeline>" + Version1CalendarXml() +
                                     "<Labels><Label><Name>Work</Name><Color>1 0 0 1</Color></Label></Labels>"
                                     "<Entities/><Arcs><Arc><Name>Main</Name></Arc></Arcs><Events>"
                                     "<Event ID=\"1\"><EventTitle>A</EventTitle><StartDate>1 2000 1 1 0 0 0"
                                     "</StartDate><Arc>Main</Arc></Event><Event ID=\"2\"><EventTitle>B</EventTitle>"
                                     "<StartDate>1 2001 1 1 0 0 0</StartDate><Arc>Main</Arc></Event></Events>"
                                     "</Timeline>");
        std::unique_ptr<ZLTimeline> read;
        if (document)
            read = ZLTimeline::FromVersion1XmlDocument(*document, kScratch + "/old.zellxml", error);
        // A fixture that cannot be read is a fault of the target and not of the input, so it stops
        // the run at once with the reader's message. Going on would hand every reader a null
        // timeline.
        if (!read) {
            fprintf(stderr, "%s\n", error.message.c_str());
            __builtin_trap();
        }
        return read;
    }();
    return timeline.get();
}

// Compares the first written form with the second, not with the input, since a reader may drop or
// tidy parts of what it was given. The values are compared as JSON, so spacing plays no part.
void CheckJsonWritesBackTheSame(ZLSyncData& data)
{
    const Json::Value first = data.ToJson();
    ErrorReport error;
    auto again = ZLSyncData::FromJson(first, Version1Timeline(), error);
    // Refusing arbitrary input is fine, but refusing what the data has just written itself is a
    // failure.
    Check(again != nullptr);
    Check(again->ToJson() == first);
}

void ReadJson(const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ErrorReport error;
    if (auto data = ZLSyncData::FromJson(json, Version1Timeline(), error))
        CheckJsonWritesBackTheSame(*data);
}

void ReadXml(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    ErrorReport error;
    auto data = ZLSyncData::FromXml(*document->GetRoot(), Version1Timeline(), error);
    if (!data)
        return;
    // Goes through text and the parser again, not just the element tree, so that escaping of names
    // and values is tested too. The comparison below is of text, which makes the order of elements
    // and attributes count.
    const std::string first = data->ToXml()->ToString(0);
    auto written = ParseFuzzXml(first);
    Check(written != nullptr);
    auto again = ZLSyncData::FromXml(*written->GetRoot(), Version1Timeline(), error);
    Check(again != nullptr);
    Check(again->ToXml()->ToString(0) == first);
    // Data read from XML must also survive the JSON form, which reaches states that arbitrary JSON
    // may seldom produce.
    CheckJsonWritesBackTheSame(*data);
}

void ReadVersion1(const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    // This reader reports no error text; null is its only refusal. Data it does accept must hold
    // at least one link and have settings.
    if (auto data = ZLSyncData::FromVersion1Xml(*document->GetRoot(), Version1Timeline())) {
        Check(!data->GetLinks().empty());
        Check(data->GetSettings() != nullptr);
        CheckJsonWritesBackTheSame(*data);
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellSyncDataFuzz");
    return 0;
}

// The first byte chooses the form: JSON, XML or a version-1 "Narrative".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without this test an empty input would have no first byte to read, and size - 1 would wrap
    // round to a huge length.
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder picks the reader, so a byte of 3 gives JSON, 4 gives XML and 5 gives version
    // 1. The byte itself is not part of the text, which may be empty.
    switch (data[0] % 3) {
    case 0:
        ReadJson(text);
        break;
    case 1:
        ReadXml(text);
        break;
    default:
        ReadVersion1(text);
        break;
    }
    return 0;
}
