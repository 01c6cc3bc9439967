#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The one error record of the core. Readers and loaders never throw across a layer:
// they fill this and return nothing. Code 0 means no error.
struct ErrorReport {
    int code = 0;
    std::string message;
    std::vector<std::string> details;

    // What a failing reader returns after filling the report: it converts to the reader's
    // empty result (a null pointer or false), so that each failure is one statement.
    struct Failure {
        template <class T>
        operator std::unique_ptr<T>() const { return nullptr; }
        operator bool() const { return false; }
    };

    Failure Fail(int failureCode, std::string failureMessage)
    {
        code = failureCode;
        message = std::move(failureMessage);
        return {};
    }

    // Codes that mean the same in every layer: a file or text beyond a stated bound of its
    // reader, refused before it is read whole; and work that ran out of memory, given up with
    // the files as they were.
    static constexpr int kPastBound = 10;
    static constexpr int kOutOfMemory = 12;
};
