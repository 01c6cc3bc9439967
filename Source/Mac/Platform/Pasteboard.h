#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The clipboard: data under named types, all replaced at once by declareTypes.
// Data are bytes held in a std::string. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Makes the types the only ones offered, dropping whatever the pasteboard held; answers
    // the new change count.
    virtual std::int64_t declareTypes(const std::vector<std::string>& types) = 0;
    // False, storing nothing, for a type that is not declared.
    virtual bool setData_forType(const std::string& data, const std::string& type) = 0;
    // The first of the types that is declared; none when none is.
    virtual std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& types) const = 0;
    // None when the type is not declared or has no data yet.
    virtual std::optional<std::string> dataForType(const std::string& type) const = 0;
    // Grows with every declareTypes.
    virtual std::int64_t changeCount() const = 0;
};
