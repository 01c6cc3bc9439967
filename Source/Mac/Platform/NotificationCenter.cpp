/*
 * Observers sit in a map keyed by a token that only counts up, so walking the map gives the order
 * in which they were added.
 */
#include "Platform/NotificationCenter.h"

#include <utility>
#include <vector>

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer)
{
    const Token token = m_nextToken++;
    m_observers.emplace(token, Entry{name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    m_observers.erase(token);
}

void NotificationCenter::post(const std::string& name, const void* sender)
{
    // Tokens rather than iterators are kept, because an observer may change the map while the
    // second loop runs.
    std::vector<Token> listeners;
    for (const auto& [token, entry] : m_observers) {
        if (entry.name == name)
            listeners.push_back(token);
    }
    for (Token token : listeners) {
        const auto found = m_observers.find(token);
        if (found == m_observers.end())
            continue;
        // A copy, so an observer may remove itself while it runs.
        Observer observer = found->second.observer;
        if (observer)
            observer(name, sender);
    }
}
