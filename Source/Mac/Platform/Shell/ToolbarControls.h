#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/Shell/Responder.h"

// The controls a window's toolbar holds, as the values they show. Setting a value never sends
// the control's action: the window sends actions itself, with the control as sender.

// A row of segments, each with a tag; one is selected.
class SegmentedControl {
public:
    explicit SegmentedControl(std::vector<int> tags = {})
        : m_tags(std::move(tags))
    {
    }

    int segmentCount() const { return static_cast<int>(m_tags.size()); }
    int selectedSegment() const { return m_selected; }
    // A segment outside the control selects none (-1).
    void setSelectedSegment(int segment) { m_selected = segment >= 0 && segment < segmentCount() ? segment : -1; }
    // The tag of the selected segment; -1 when none is selected.
    int selectedTag() const { return m_selected < 0 ? -1 : m_tags[static_cast<std::size_t>(m_selected)]; }

private:
    std::vector<int> m_tags;
    int m_selected = -1;
};

// A continuous value between a minimum and a maximum. It keeps whatever value it is given,
// beyond its ends too, as the window relies on no limit.
struct SliderControl {
    double minValue = 0;
    double maxValue = 100;
    double value = 0;
};

// A button that stays pressed: state 1 on, 0 off.
struct OnOffButton {
    int state = 0;
};

// The toolbar's search field: the text typed into it. It can take the keyboard.
class SearchField : public Responder {
public:
    const std::string& stringValue() const { return m_text; }
    void setStringValue(std::string text) { m_text = std::move(text); }

private:
    std::string m_text;
};
