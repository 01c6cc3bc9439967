#include "Library/FMObservable.h"

#include <unordered_map>

namespace FMLibrary::ObserverLiveness {

namespace {

// Per thread: how many notices are running, a clock that ticks at each observer death during
// them, and when each such observer died. The record is dropped when the last notice ends.
thread_local int activeNotices = 0;
thread_local std::uint64_t deathClock = 0;
thread_local std::unordered_map<const void*, std::uint64_t>* deaths = nullptr;

}

NoticeScope::NoticeScope() : clockAtStart(deathClock)
{
    ++activeNotices;
}

NoticeScope::~NoticeScope()
{
    if (--activeNotices == 0 && deaths) {
        delete deaths;
        deaths = nullptr;
    }
}

bool NoticeScope::DiedSince(const void* observer) const
{
    if (!deaths) {
        return false;
    }
    auto found = deaths->find(observer);
    return found != deaths->end() && found->second > clockAtStart;
}

void ObserverDying(const void* observer)
{
    if (activeNotices == 0) {
        return;
    }
    if (!deaths) {
        deaths = new std::unordered_map<const void*, std::uint64_t>();
    }
    (*deaths)[observer] = ++deathClock;
}

}
