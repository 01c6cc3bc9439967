#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMObserver.h"
#include "Library/FMUndoManager.h"

namespace ZellTest {

// Hears every notice of one record and keeps the keys in order.
template <class T, class Keys>
class KeyRecorder : public FMLibrary::FMObserver<T, Keys> {
public:
    KeyRecorder(T& record, std::initializer_list<Keys> keys) : record(&record)
    {
        for (Keys key : keys)
            record.AddObserver(this, key);
    }
    ~KeyRecorder()
    {
        if (record)
            record->RemoveObserver(this);
    }

    void ObservableChanged(T*, Keys key) override { heard.push_back(key); }
    void ObservableDestroyed(T*) override { record = nullptr; }

    std::vector<Keys> heard;

private:
    T* record;
};

// An enabled undo manager whose top step names the single item registered outside a group.
struct UndoProbe {
    UndoProbe() { manager.Enable(); }

    // The label of the one item the action registered, or "" when it registered none.
    template <class Action>
    std::string LabelOf(Action&& action)
    {
        int before = manager.GetUndoCount();
        action();
        if (manager.GetUndoCount() != before + 1)
            return manager.GetUndoCount() == before ? "" : "<several>";
        return manager.GetUndoName();
    }

    FMLibrary::FMUndoManager manager;
};

// The action registers exactly the labelled item and notifies exactly the key, once.
template <class T, class Keys, class Action>
void ExpectRecorded(UndoProbe& probe, T& record, Keys key, const std::string& label, Action&& action)
{
    KeyRecorder<T, Keys> keys(record, {key});
    EXPECT_EQ(probe.LabelOf(action), label);
    EXPECT_EQ(keys.heard, std::vector<Keys>{key}) << label;
}

}
