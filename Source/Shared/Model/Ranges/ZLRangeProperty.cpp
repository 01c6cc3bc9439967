#include "Model/Ranges/ZLRangeProperty.h"

#include "Model/Ranges/ZLRangeNumbers.h"

namespace {

// Major ticks stand at least this far apart on the page.
constexpr int kTickPixels = 200;

}

ZLRangeProperty::ZLRangeProperty() = default;

ZLRangeProperty::~ZLRangeProperty() = default;

void ZLRangeProperty::SetUnitScale(double scale)
{
    unitScale = scale;
    ComputeTickMarks(kTickPixels, tickMarks, unitScale);
}

void ZLRangeProperty::DivideUnitScale(double factor)
{
    if (!ZLRangeNumbers::IsUsableScale(factor)) {
        return;
    }
    SetUnitScale(unitScale / factor);
}
