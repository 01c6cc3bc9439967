#include "Model/Ranges/ZLIntegerRangeValue.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"

ZLIntegerRangeValue::ZLIntegerRangeValue() = default;

ZLIntegerRangeValue::~ZLIntegerRangeValue()
{
    RemoveObserver(this);
}

void ZLIntegerRangeValue::FinishInit()
{
    AddObserver(this, ZLIntegerRangeValueKeys::Position);
    AddObserver(this, ZLIntegerRangeValueKeys::Span);
    UpdateEndPosition();
}

void ZLIntegerRangeValue::ObservableChanged(ZLIntegerRangeValue*, ZLIntegerRangeValueKeys key)
{
    if (key == ZLIntegerRangeValueKeys::Position || key == ZLIntegerRangeValueKeys::Span)
        UpdateEndPosition();
}

void ZLIntegerRangeValue::UpdateEndPosition()
{
    if (!GetRangeProperty() || !GetPosition() || !GetSpan()) {
        endPosition.reset();
        return;
    }
    // Wraps instead of overflowing: an axis of integers keeps whatever the user typed.
    const auto start = static_cast<uint64_t>(GetPosition()->GetValue());
    const auto length = static_cast<uint64_t>(GetSpan()->GetValue());
    endPosition = ZLIntegerRangePosition_Auto::Create(GetRangeProperty(), static_cast<int64_t>(start + length));
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeValue::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("IntegerRangeValue");
}

Json::Value ZLIntegerRangeValue::ToJson(const std::string&)
{
    return GetKeptJson();
}
