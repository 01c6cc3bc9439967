/*
 * Guards the lines with one mutex and hands them out as a copy, so a test can walk them while
 * other threads go on logging.
 */
#include "Platform/Headless/RecordingSystemLog.h"

void RecordingSystemLog::log(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line);
}

std::vector<std::string> RecordingSystemLog::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void RecordingSystemLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}
