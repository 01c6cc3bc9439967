#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <unordered_set>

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
    void AddObserver(Observer* observer, const Keys& key) { observers[key].insert(observer); }

    // The key's entry stays even when its set becomes empty.
    void RemoveObserverForKey(Observer* observer, const Keys& key)
    {
        auto entry = observers.find(key);
        if (entry == observers.end()) {
            return;
        }
        entry->second.erase(observer);
    }

    void RemoveObserver(Observer* observer)
    {
        for (auto& entry : observers) {
            entry.second.erase(observer);
        }
    }

    // Runs on a snapshot of the key's observers: one added during the notice first hears the
    // next one; one removed by another observer during the notice still hears this one,
    // unless it has been destroyed meanwhile.
    void NotifyObservers(const Keys& key);

private:
    using ObserverSet = std::unordered_set<Observer*>;

    // A copy of one key's set that does not allocate for the usual handful of observers.
    class Snapshot {
    public:
        explicit Snapshot(const ObserverSet& set) : count(set.size())
        {
            Observer** target = inlineItems;
            if (count > kInline) {
                heapItems = std::make_unique<Observer*[]>(count);
                target = heapItems.get();
            }
            std::size_t index = 0;
            for (Observer* observer : set) {
                target[index++] = observer;
            }
        }
        Observer* const* begin() const { return heapItems ? heapItems.get() : inlineItems; }
        Observer* const* end() const { return begin() + count; }

    private:
        static constexpr std::size_t kInline = 8;
        Observer* inlineItems[kInline];
        std::unique_ptr<Observer*[]> heapItems;
        std::size_t count;
    };

    // Called while the derived part may already be destroyed, so the sanitizer's dynamic-type
    // check does not apply: the result is only handed on as an identity.
#if defined(__clang__) || defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    T* Self() { return static_cast<T*>(this); }

    std::map<Keys, ObserverSet> observers;
};

template <class T, class Keys>
void FMObservable<T, Keys>::NotifyObservers(const Keys& key)
{
    auto entry = observers.find(key);
    if (entry == observers.end() || entry->second.empty()) {
        return;
    }
    ObserverLiveness::NoticeScope scope;
    Snapshot snapshot(entry->second);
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
    // One scope for all keys: an observer destroyed by another's farewell is skipped under
    // every later key too.
    ObserverLiveness::NoticeScope scope;
    T* object = Self();
    for (auto& entry : observers) {
        Snapshot snapshot(entry.second);
        for (Observer* observer : snapshot) {
            if (scope.DiedSince(observer)) {
                continue;
            }
            observer->ObservableDestroyed(object);
        }
    }
}

}
