#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Bridge/ZLOBJScriptValues.h"

class ZLOBJWebResponder;

// The arguments of one page call, read by position; a position past the end reads as null,
// so nothing is read that is not there.
class ZLOBJPageArgs {
public:
    explicit ZLOBJPageArgs(const std::vector<ScriptValue>& values)
        : m_values(values)
    {
    }

    std::size_t Count() const { return m_values.size(); }
    const ScriptValue& Value(std::size_t index) const;
    std::int32_t Int(std::size_t index) const { return ZLOBJScriptInt32(Value(index)); }
    std::int64_t Int64(std::size_t index) const { return ZLOBJScriptInt64(Value(index)); }
    double Number(std::size_t index) const { return ZLOBJScriptNumber(Value(index)); }
    bool Flag(std::size_t index) const { return ZLOBJScriptFlag(Value(index)); }
    std::string Text(std::size_t index) const { return ZLOBJScriptText(Value(index)); }

private:
    const std::vector<ScriptValue>& m_values;
};

// What the message entry does with a name.
enum class ZLOBJMessageForm {
    // Not offered: logged as unknown.
    None,
    // The same method as the named route.
    Same,
    // Accepted and ignored.
    Accepted,
    // A step of the message entry's own.
    Own,
};

using ZLOBJPageMethod = void (*)(ZLOBJWebResponder& responder, const ZLOBJPageArgs& args);

// One name the page can call. The named route offers it when `named` is set, under the
// script name and the selector's default name; the message entry by `messageForm`, once the
// list holds `messageElements` elements (the document id first).
struct ZLOBJPageCall {
    const char* scriptName;
    const char* selector;
    ZLOBJMessageForm messageForm;
    std::size_t messageElements;
    ZLOBJPageMethod named;
    ZLOBJPageMethod message;
};

// Every name, in the message entry's order of comparison.
extern const ZLOBJPageCall kZLOBJPageCalls[];
extern const std::size_t kZLOBJPageCallCount;
