#pragma once

#include <string>

// One onboarding suggestion of a timeline: a guided step's id and whether the user did it.
// Kept beside the model like the to-do items: no observers, no undo.
struct ZLTimelineSuggestion {
    std::string id;
    bool complete = false;
};
