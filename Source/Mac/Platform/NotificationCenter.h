#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Named notices from one part of the shell to every part that observes the name, whoever
// sent them ("ZLDateFormatChangeNotification"). Main thread only.
class NotificationCenter {
public:
    using Observer = std::function<void(const std::string& name, const void* sender)>;
    using Token = std::uint64_t;

    Token addObserver(const std::string& name, Observer observer);
    // An unknown token does nothing. Safe inside a notice: a removed observer is not called.
    void removeObserver(Token token);
    // Calls the name's observers in the order they were added. Observers added during the
    // notice first hear the next one.
    void post(const std::string& name, const void* sender = nullptr);

private:
    struct Entry {
        std::string name;
        Observer observer;
    };
    std::map<Token, Entry> m_observers;
    Token m_nextToken = 1;
};
