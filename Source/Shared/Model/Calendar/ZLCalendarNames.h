#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Names of months, eras and weekdays go into the calendar's date patterns as they stand, so
// every reader stores them cleaned of the characters that mean something in a pattern.
namespace ZLCalendarNames {

// The text without - [ ] { } ( ) * + ? . , \ ^ $ | # and without blanks at either end:
// "A.D." becomes "AD", " (Common Era) " becomes "Common Era".
std::string Clean(const std::string& name);

// The first count characters of UTF-8 text (all of it when shorter), so that a default short
// name cut from a Greek or Cyrillic name stays valid UTF-8.
std::string FirstCharacters(const std::string& text, std::size_t count);

// Which Gregorian era a word names, whatever its letter case and dots: 0 for the era before
// ("BC", "B.C.", "BCE", "Before Christ"), 1 for the era after ("AD", "A.D.", "CE", "Anno
// Domini"), -1 for any other word.
int GregorianEra(const std::string& word);

// The spellings of the short era words a date may carry besides a calendar's own era names
// ("B.C.E.", "BCE", "A.D." ...), a longer spelling before the one it begins with.
const std::vector<std::string>& GregorianEraSpellings();

}
