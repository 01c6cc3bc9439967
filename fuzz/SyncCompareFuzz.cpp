// Three texts (last synced, item, event) of every field kind through the sync manager's
// comparisons. Nothing may crash, every status is a known one, and the change markers of
// both sides open and close in pairs (for values that hold no marker text of their own).
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

size_t Count(std::string_view text, std::string_view marker)
{
    size_t count = 0;
    for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + marker.size()))
        ++count;
    return count;
}

bool Balanced(const std::string& text)
{
    return Count(text, "[zell-insert]") == Count(text, "[/zell-insert]") &&
           Count(text, "[zell-delete]") == Count(text, "[/zell-delete]");
}

void CheckRow(const ZLSyncFieldStatus& row)
{
    Check(row.status >= 0 && row.status <= 11);
    Check(row.resolution >= 0 && row.resolution <= 4);
    Check(Balanced(row.eventVal));
    Check(Balanced(row.itemVal));
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-sync-compare-fuzz"), "ZellSyncCompareFuzz");
    return 0;
}

// The first byte chooses the field kind and whether the item value counts as left empty; the
// rest holds the last, item and event texts separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::unique_ptr<ZLTimeline> timeline = ZLTimeline::CreateNew();
    static ZLSyncManager manager(nullptr, timeline.get());
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string parts[3];
    size_t part = 0;
    for (char c : text) {
        if (c == '\0' && part < 2)
            ++part;
        else
            parts[part] += c;
    }
    ZLSyncFieldValues values;
    values.kind = data[0] % 12;
    values.fieldKey = "Field";
    values.lastValue = parts[0];
    values.itemValue = parts[1];
    values.eventValue = parts[2];
    values.itemLeftEmpty = (data[0] / 12) % 2 == 1;
    // Marker texts in the values themselves are the user's; only those a comparison adds count.
    for (const std::string& value : parts) {
        if (value.find("zell-") != std::string::npos)
            return 0;
    }
    auto link = ZLSyncLink::Create("1", FMLibrary::Guid());
    link->SetSyncValue("Field", parts[0]);
    link->SetItemLeftEmpty("Field", values.itemLeftEmpty);
    if (values.kind == 8 || values.kind == 10)
        CheckRow(manager.CompareListValues(values));
    else
        CheckRow(manager.CompareSingleValues(values, link.get()));
    ZLSyncFieldValues end = values;
    end.fieldKey = "End";
    CheckRow(manager.CompareDateValues(values, end, true, data[0] % 2 == 0, data[0] % 3 == 0, link.get()));
    manager.GetFieldKind(parts[0]);
    return 0;
}
