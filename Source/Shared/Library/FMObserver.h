#pragma once

#include <cstdint>

namespace FMLibrary {

// Keeps the promise that an observer destroyed while a notice is running is never called
// by the snapshot that still holds it. Snapshots remember the death clock at the time they
// were taken; an observer that dies while any notice runs is stamped with a later tick and
// skipped. Everything is per thread because observation is single-threaded by design.
namespace ObserverLiveness {

struct NoticeScope {
    NoticeScope();
    ~NoticeScope();
    NoticeScope(const NoticeScope&) = delete;
    NoticeScope& operator=(const NoticeScope&) = delete;

    // True when the observer at this address died after the scope began.
    bool DiedSince(const void* observer) const;

private:
    std::uint64_t clockAtStart;
};

void ObserverDying(const void* observer);

}

// The receiving side of FMObservable. An observer class may derive from several of these,
// one per observed class. Observers are never deleted through this interface, so the
// destructor is protected and not virtual.
// An observer removes itself (RemoveObserver) before it dies while the observed object lives
// on. That includes a record observing itself: its observer part dies before its observable
// part says farewell, so its destructor must remove it first.
template <class T, class Keys>
class FMObserver {
public:
    // Nothing calls it; it keeps the interface's layout stable for subclasses that override it.
    virtual void Hook() {}
    // The field with this key of the object was set (not necessarily to a different value).
    virtual void ObservableChanged(T* object, Keys key) = 0;
    // The object is dying and its own fields are already gone: use the pointer as an identity only.
    virtual void ObservableDestroyed(T* object) = 0;

protected:
    FMObserver() = default;
    FMObserver(const FMObserver&) = default;
    FMObserver& operator=(const FMObserver&) = default;
    ~FMObserver() { ObserverLiveness::ObserverDying(this); }
};

}
