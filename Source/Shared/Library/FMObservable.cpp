#include "Library/FMObservable.h"

#include <unordered_map>

namespace FMLibrary::ObserverLiveness {

struct DeathRecord {
    std::unordered_map<const void*, std::uint64_t> deathTimes;
};

bool DiedAfter(const DeathRecord& record, const void* observer, std::uint64_t clock)
{
    auto found = record.deathTimes.find(observer);
    return found != record.deathTimes.end() && found->second > clock;
}

void ObserverDied(const void* observer)
{
    if (!deaths) {
        deaths = new DeathRecord();
    }
    deaths->deathTimes[observer] = ++deathClock;
}

// Once no notice runs, no snapshot can hold a dead observer any more.
void ForgetDeaths()
{
    delete deaths;
    deaths = nullptr;
}

}
