#include "Model/Ranges/ZLDateRangeValue.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"

ZLDateRangeValue::ZLDateRangeValue() = default;

ZLDateRangeValue::~ZLDateRangeValue()
{
    if (observedValue) {
        observedValue->RemoveObserver(this);
    }
}

void ZLDateRangeValue::FinishInit()
{
    AddObserver(this, ZLDateRangeValueKeys::Position);
    AddObserver(this, ZLDateRangeValueKeys::Span);
    observedValue = this;
    UpdateEndPosition();
}

void ZLDateRangeValue::ObservableChanged(ZLDateRangeValue*, ZLDateRangeValueKeys)
{
    UpdateEndPosition();
}

void ZLDateRangeValue::ObservableDestroyed(ZLDateRangeValue*)
{
    observedValue = nullptr;
}

void ZLDateRangeValue::UpdateEndPosition()
{
    ZLDateRangeProperty* property = GetRangeProperty();
    if (!property || !GetPosition() || !GetSpan()) {
        endPosition.reset();
        return;
    }
    std::unique_ptr<ZLRangePosition> end = property->AddSpan(GetPosition(), GetSpan());
    endPosition = ZLRangeKinds::Take<ZLDateRangePosition>(end);
}

void ZLDateRangeValue::SetPosition(std::unique_ptr<ZLRangePosition> position)
{
    auto start = ZLRangeKinds::Take<ZLDateRangePosition>(position);
    if (!start) {
        return;
    }
    ZLDateRangeValue_Auto::SetPosition(std::move(start));
    // The end is current when the call returns, also while nothing observes the value.
    if (IsRecordingUndo()) {
        UpdateEndPosition();
    }
}

void ZLDateRangeValue::SetSpan(std::unique_ptr<ZLRangeSpan> span)
{
    auto length = ZLRangeKinds::Take<ZLDateRangeSpan>(span);
    if (!length) {
        return;
    }
    ZLDateRangeValue_Auto::SetSpan(std::move(length));
    if (IsRecordingUndo()) {
        UpdateEndPosition();
    }
}

void ZLDateRangeValue::SetEndPosition(std::unique_ptr<ZLRangePosition> position)
{
    ZLDateRangeProperty* property = GetRangeProperty();
    if (!property || !position) {
        return;
    }
    SetSpan(property->SpanBetween(GetPosition(), position.get()));
}

// The file forms are written by this axis kind's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLDateRangeValue::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("DateRangeValue");
}

Json::Value ZLDateRangeValue::ToJson(const std::string&)
{
    return GetKeptJson();
}
