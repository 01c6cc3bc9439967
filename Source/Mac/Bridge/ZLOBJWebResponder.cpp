#include "Bridge/ZLOBJWebResponder.h"

#include <cstdlib>
#include <utility>

#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Library/ZLApplicationDelegate.h"

namespace {

// The page's methods by selector and script name.
struct ScriptName {
    const char* selector;
    const char* scriptName;
};

constexpr ScriptName kScriptNames[] = {
    {"documentReadyForData:", "readyForData"},
    {"javaScriptErrorOccurred:", "javaScriptErrorOccurred"},
    {"document:consoleLog:", "consoleLog"},
};

const char* const kMessageSelector = "interpretMessageFromScriptWithName:arguments:";

void Log(const std::string& line)
{
    if (gApplicationDelegate)
        gApplicationDelegate->Log(line);
}

const ScriptValue& Element(const std::vector<ScriptValue>& values, std::size_t index)
{
    static const ScriptValue undefined;
    return index < values.size() ? values[index] : undefined;
}

// A page value as a 32-bit integer: numbers truncate toward zero, texts read their leading
// number; anything else, or a value out of range, is 0.
std::int32_t IntegerValue(const ScriptValue& value)
{
    double number = 0;
    if (value.isNumeric())
        number = value.asDouble();
    else if (value.isString())
        number = std::strtod(value.asCString(), nullptr);
    else if (value.isBool())
        number = value.asBool() ? 1 : 0;
    if (!(number > -2147483649.0 && number < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(number);
}

// A page value as text: texts as they are, numbers as their decimal text, null as "".
std::string TextValue(const ScriptValue& value)
{
    if (value.isString())
        return value.asString();
    if (value.isNull() || value.isArray() || value.isObject())
        return std::string();
    return value.asString();
}

}

ZLOBJWebResponder::ZLOBJWebResponder(std::weak_ptr<ZLOBJDocumentViewProtocol> documentView, UserDefaults& defaults)
    : m_documentView(std::move(documentView))
    , m_defaults(defaults)
{
}

ZLOBJWebResponder::~ZLOBJWebResponder() = default;

bool ZLOBJWebResponder::isSelectorExcludedFromWebScript(const std::string&)
{
    return false;
}

std::optional<std::string> ZLOBJWebResponder::webScriptNameForSelector(const std::string& selector)
{
    for (const ScriptName& entry : kScriptNames) {
        if (selector == entry.selector)
            return std::string(entry.scriptName);
    }
    return std::nullopt;
}

std::string ZLOBJWebResponder::DefaultScriptName(const std::string& selector)
{
    std::string name = selector;
    for (char& character : name) {
        if (character == ':')
            character = '_';
    }
    return name;
}

bool ZLOBJWebResponder::invoke(const std::string& scriptName, const std::vector<ScriptValue>& args)
{
    if (scriptName == DefaultScriptName(kMessageSelector)) {
        std::vector<ScriptValue> arguments;
        const ScriptValue& list = Element(args, 1);
        if (list.isArray()) {
            for (const ScriptValue& element : list)
                arguments.push_back(element);
        }
        interpretMessageFromScriptWithName_arguments(TextValue(Element(args, 0)), arguments);
        return true;
    }

    std::string selector;
    for (const ScriptName& entry : kScriptNames) {
        if (scriptName == entry.scriptName || scriptName == DefaultScriptName(entry.selector))
            selector = entry.selector;
    }
    if (selector == "documentReadyForData:")
        documentReadyForData(IntegerValue(Element(args, 0)));
    else if (selector == "javaScriptErrorOccurred:")
        javaScriptErrorOccurred(TextValue(Element(args, 0)));
    else if (selector == "document:consoleLog:")
        document_consoleLog(IntegerValue(Element(args, 0)), TextValue(Element(args, 1)));
    else
        return false;
    return true;
}

void ZLOBJWebResponder::interpretMessageFromScriptWithName_arguments(const std::string& name,
                                                                     const std::vector<ScriptValue>& arguments)
{
    if (arguments.empty())
        return;
    const std::int32_t documentId = IntegerValue(arguments[0]);
    if (name == "readyForData") {
        documentReadyForData(documentId);
        return;
    }
    // A call with fewer elements than its operation takes is refused: nothing is read that is
    // not there.
    if (name == "consoleLog" && arguments.size() >= 2) {
        Log("Javascript Log: " + TextValue(arguments[1]));
        return;
    }
    Log("Unknown Message received: " + name);
}

void ZLOBJWebResponder::documentReadyForData(std::int32_t)
{
    if (auto view = documentView())
        view->documentReadyForData();
}

void ZLOBJWebResponder::javaScriptErrorOccurred(const std::string& error)
{
    if (auto view = documentView())
        view->javaScriptErrorOccurred(error);
}

void ZLOBJWebResponder::document_consoleLog(std::int32_t, const std::string& message)
{
    if (auto view = documentView())
        view->consoleLog(message);
}
