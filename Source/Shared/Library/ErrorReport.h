#pragma once

#include <string>
#include <vector>

// The one error record of the core. Readers and loaders never throw across a layer:
// they fill this and return nothing. Code 0 means no error.
struct ErrorReport {
    int code = 0;
    std::string message;
    std::vector<std::string> details;
};
