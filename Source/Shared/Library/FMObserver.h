#pragma once

#include <cstdint>

namespace FMLibrary {

// Keeps the promise that an observer destroyed while a notice is running is never called
// by the snapshot that still holds it. Snapshots remember the death clock at the time they
// were taken; an observer that dies while any notice runs is stamped with a later tick and
// skipped. Everything is per thread because observation is single-threaded by design.
namespace ObserverLiveness {

// Per thread: how many notices are running, a clock that ticks at each observer death during
// them, and when each such observer died (null while none did). Inline so that the common
// path, where nobody dies, costs a few plain reads.
struct DeathRecord;
inline thread_local int activeNotices = 0;
inline thread_local std::uint64_t deathClock = 0;
inline thread_local DeathRecord* deaths = nullptr;

bool DiedAfter(const DeathRecord& record, const void* observer, std::uint64_t clock);
void ObserverDied(const void* observer);
void ForgetDeaths();

struct NoticeScope {
    NoticeScope() : clockAtStart(deathClock) { ++activeNotices; }
    ~NoticeScope()
    {
        if (--activeNotices == 0 && deaths) {
            ForgetDeaths();
        }
    }
    NoticeScope(const NoticeScope&) = delete;
    NoticeScope& operator=(const NoticeScope&) = delete;

    // True when the observer at this address died after the scope began.
    bool DiedSince(const void* observer) const { return deaths && DiedAfter(*deaths, observer, clockAtStart); }

private:
    std::uint64_t clockAtStart;
};

inline void ObserverDying(const void* observer)
{
    if (activeNotices != 0) {
        ObserverDied(observer);
    }
}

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
