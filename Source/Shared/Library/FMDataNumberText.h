#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Number text of stored values, written and read without the process locale, so a
// toolkit that sets LC_NUMERIC can never put decimal commas into files. The readers
// follow the standard conversions (std::stoi and family): leading white space is
// skipped, a number at the start is read and the rest ignored; they answer false
// where the standard conversion would throw.
namespace FMLibrary::NumberText {

std::string FromInt64(long long value);
std::string FromUInt64(unsigned long long value);
// Fixed notation with six decimals, the form of "%f": 0.5 gives "0.500000".
std::string FromDouble(double value);
// The shortest text that reads back as the same float: 0.3f gives "0.3", not "0.300000" nor
// "0.30000001192092896"; non-finite values give "nan", "inf" or "-inf".
std::string FromFloat(float value);
// The double that the float's shortest text reads as (0.3f gives 0.3): what a JSON writer that
// writes the shortest text of each double writes as that same short text.
double FloatAsShortDouble(float value);
// Each in FromDouble's form, separated by one blank: the stored form of colours and rectangles.
std::string FromDoubles(std::initializer_list<double> values);

bool ToInt(std::string_view text, int& value);
bool ToUInt32(std::string_view text, unsigned int& value);   // std::stoul, low 32 bits
bool ToInt64(std::string_view text, long long& value);
bool ToUInt64(std::string_view text, unsigned long long& value);
bool ToFloat(std::string_view text, float& value);
bool ToDouble(std::string_view text, double& value);

// Convenience forms that answer 0 when the text holds no number.
int IntOr0(std::string_view text);
unsigned int UInt32Or0(std::string_view text);
long long Int64Or0(std::string_view text);
unsigned long long UInt64Or0(std::string_view text);
float FloatOr0(std::string_view text);
double DoubleOr0(std::string_view text);

}
