// Arbitrary display settings text from the page, taken by a view manager over a timeline
// with properties and roles, then written back and read again from the stored state. Nothing
// may throw or crash; what goes back to the page must be JSON, and reading the stored names
// again must resolve only entries the template knows.
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "View/ZLViewManager.h"

#include "../Tests/Support/ConditionTimeline.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

ZellTest::ConditionTimeline* fixture = nullptr;
ZLViewManager* view = nullptr;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-display-settings-fuzz"), "ZellDisplaySettingsFuzz");
    fixture = new ZellTest::ConditionTimeline();
    view = new ZLViewManager(fixture->timeline.get());
    view->SetRangeProperty(fixture->dates);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    view->SetDisplaySettings(std::string(reinterpret_cast<const char*>(data), size));
    Json::Value written;
    if (!ParseFuzzJson(view->GetDisplaySettingsJson(), written) || !written.isObject())
        __builtin_trap();
    view->ReadDisplaySettings();
    for (const auto* column : {&view->GetDisplaySettings().moreInfoLeftColumn,
                               &view->GetDisplaySettings().moreInfoRightColumn}) {
        for (const ZLMoreInfoColumnOption& entry : *column) {
            if (entry.type.empty() || !entry.show)
                __builtin_trap();
        }
    }
    view->BuildUpdatesJson();
    return 0;
}
