#pragma once

#include <string>

// Why the whole reading of a duration (ZLTimeSpan::ReadWhole) takes a text for no span: the
// texts it refuses come from files, and the reason tells the user what the text lacks.
enum class ZLWholeSpanRefusal {
    None,            // it reads as a span
    NoSpan,          // nothing in it reads as a span: "soon"
    NoUnit,          // a number without its unit: "90"
    NotAllSpan,      // words, numbers or signs left over: "3 days ago", "1 day -2 hours"
    UnitTwice,       // one unit given twice: "1 day 2 days"
    MonthsOrMinutes, // an "m" that may be either: "1y 6m 30s"
    Fraction,        // a fraction that no whole count of a smaller unit gives: "1.5 months"
    TooLarge,        // a count beyond what a span holds
};

// What the whole reading of one duration text found.
struct ZLWholeSpanReading {
    ZLWholeSpanRefusal refusal = ZLWholeSpanRefusal::None;
    // The part of the text at fault, as written: "ago", "90", "2 days", "1.5 months".
    std::string part;
    // Fraction: the unit of which a fraction is left ("month", "second").
    std::string unit;
};
