#pragma once

// What the CSV benchmarks share: their floor, and a clock of the thread's own time.

#include <time.h>

#include <string>
#include <vector>

namespace ZellBench {

// Seconds of processor time this thread used: the imports run for seconds on a machine that
// other jobs share, and wall time would count every moment another job held the processor.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The floor: cells and rows of a comma-separated text, quotes honoured, nothing else.
inline std::vector<std::vector<std::string>> BareCsvParse(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (char c : text) {
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            row.push_back(std::move(cell));
            cell.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

}
