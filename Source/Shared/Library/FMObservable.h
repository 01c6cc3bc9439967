#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "Library/FMObserver.h"

namespace FMLibrary {

// Change notification by key. T is the observed class (it has FMObservable<T, Keys> among its
// bases); Keys is the record's key enumeration, or std::string for text-keyed stores.
// Notices always pass the full object as T*.
template <class T, class Keys>
class FMObservable {
public:
    using Observer = FMObserver<T, Keys>;

    FMObservable() = default;
    // Observers belong to one object: a copy starts with nobody watching it.
    FMObservable(const FMObservable&) {}
    FMObservable& operator=(const FMObservable&) { return *this; }
    virtual ~FMObservable();

    // Registering twice under one key has the effect of registering once.
    void AddObserver(Observer* observer, const Keys& key)
    {
        for (const Entry& entry : observers) {
            if (entry.observer == observer && entry.key == key) {
                return;
            }
        }
        // Records are watched under a few keys at once (an event by itself under three):
        // room for those in one step instead of growing one entry at a time.
        if (observers.capacity() == 0) {
            observers.reserve(kFirstCapacity);
        }
        observers.push_back(Entry{key, observer});
    }

    // Registers under each of the keys, with room for all of them made in one step: a view
    // watches each of thousands of records under a dozen keys.
    template <std::size_t N>
    void AddObserver(Observer* observer, const Keys (&keys)[N])
    {
        observers.reserve(observers.size() + N);
        for (const Keys& key : keys) {
            AddObserver(observer, key);
        }
    }

    void RemoveObserverForKey(Observer* observer, const Keys& key)
    {
        std::erase_if(observers, [&](const Entry& entry) { return entry.observer == observer && entry.key == key; });
    }

    void RemoveObserver(Observer* observer)
    {
        std::erase_if(observers, [observer](const Entry& entry) { return entry.observer == observer; });
    }

    // Runs on a snapshot of the key's observers, in the order they registered: one added
    // during the notice first hears the next one; one removed by another observer during
    // the notice still hears this one, unless it has been destroyed meanwhile.
    void NotifyObservers(const Keys& key);

private:
    // One registration. A flat list in registration order: records have a handful of
    // observers each, and a document has many records.
    struct Entry {
        Keys key;
        Observer* observer;
    };

    // A copy of one key's observers that does not allocate for the usual handful.
    class Snapshot {
    public:
        Snapshot(const std::vector<Entry>& entries, const Keys& key)
        {
            for (const Entry& entry : entries) {
                count += entry.key == key ? 1 : 0;
            }
            Observer** target = inlineItems;
            if (count > kInline) {
                heapItems = std::make_unique<Observer*[]>(count);
                target = heapItems.get();
            }
            std::size_t index = 0;
            for (const Entry& entry : entries) {
                if (entry.key == key) {
                    target[index++] = entry.observer;
                }
            }
        }
        Observer* const* begin() const { return heapItems ? heapItems.get() : inlineItems; }
        Observer* const* end() const { return begin() + count; }
        bool empty() const { return count == 0; }

    private:
        static constexpr std::size_t kInline = 8;
        Observer* inlineItems[kInline];
        std::unique_ptr<Observer*[]> heapItems;
        std::size_t count = 0;
    };

    // Called while the derived part may already be destroyed, so the sanitizer's dynamic-type
    // check does not apply: the result is only handed on as an identity.
#if defined(__clang__) || defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    T* Self() { return static_cast<T*>(this); }

    static constexpr std::size_t kFirstCapacity = 4;

    std::vector<Entry> observers;
};

template <class T, class Keys>
void FMObservable<T, Keys>::NotifyObservers(const Keys& key)
{
    if (observers.empty()) {
        return;
    }
    Snapshot snapshot(observers, key);
    if (snapshot.empty()) {
        return;
    }
    ObserverLiveness::NoticeScope scope;
    T* object = Self();
    for (Observer* observer : snapshot) {
        if (scope.DiedSince(observer)) {
            continue;
        }
        observer->ObservableChanged(object, key);
    }
}

template <class T, class Keys>
FMObservable<T, Keys>::~FMObservable()
{
    if (observers.empty()) {
        return;
    }
    // Key by key in key order, each observer once for every key it is registered under then.
    // One scope for all keys: an observer destroyed by another's farewell is skipped under
    // every later key too.
    std::vector<Keys> keys;
    keys.reserve(observers.size());
    for (const Entry& entry : observers) {
        keys.push_back(entry.key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    ObserverLiveness::NoticeScope scope;
    T* object = Self();
    for (const Keys& key : keys) {
        Snapshot snapshot(observers, key);
        for (Observer* observer : snapshot) {
            if (scope.DiedSince(observer)) {
                continue;
            }
            observer->ObservableDestroyed(object);
        }
    }
}

}
