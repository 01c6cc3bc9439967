#pragma once

#include <string>

// The content and selection of a text field after an edit that a range property made.
struct ZLTextFieldState {
    std::string text;
    // First selected character; -1 when not set.
    int selectionStart = -1;
    // 0 places a plain caret.
    int selectionLength = 0;
};
