#pragma once

// Why the whole reading of a text (ZLCalendar::ParseWholeDate) takes it for no date: the texts
// it refuses are the user's own, and the reason tells them what the date lacks.
enum class ZLWholeDateRefusal {
    None,          // it reads as a date
    NoDate,        // nothing in it reads as a date
    NoYear,        // a day without its year: "May 5", "4 July", "March 5th"
    ShortYear,     // a year of one or two digits with no era: "25.12.21", "1 March 50", "12"
    DateOfTheDay,  // a word whose date is the day of the reading: "today", "now"
    NotAllDate,    // words, numbers or signs left over: "Chapter 12", "Q1 2024", "1850 -"
    LongYear,      // a bare number of five or more digits with no era: "18500301"
    UnknownEra,    // an era word the calendar has no era for: "55 BC" where the eras are others
    BackwardRange, // a range whose second date comes before its first: "Between 1850 and 1840"
    DecimalComma,  // a number of millions or billions with a comma: "1,5 million BC"
    DualYear,      // a year, a slash and one digit, as dual dates are written: "1688/9"
};
