#pragma once

#include "Library/FMUndoAccess.h"

namespace ZellTest {

// A model record with one undoable field, shaped like the generated setters.
class Cell final : public FMLibrary::FMUndoAccess {
public:
    void SetValue(int newValue)
    {
        RegisterUndo([this, old = value] { SetValue(old); }, "Cell Value");
        value = newValue;
    }
    int value = 0;
};

}
