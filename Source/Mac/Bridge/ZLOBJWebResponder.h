#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Web/ScriptValue.h"

class UserDefaults;
class ZLBRGDocumentBridge;
class ZLOBJDocumentViewProtocol;

// The page's script object, installed as "ApplicationInterface": each call of the page
// reaches one bridge operation or one window operation, by its script name or through the
// message entry. It keeps nothing of its own and never keeps the window or the bridge alive.
// Held by a shared pointer. Main thread only.
class ZLOBJWebResponder : public ScriptObject, public std::enable_shared_from_this<ZLOBJWebResponder> {
public:
    ZLOBJWebResponder(std::weak_ptr<ZLOBJDocumentViewProtocol> documentView, UserDefaults& defaults);
    ~ZLOBJWebResponder() override;

    std::shared_ptr<ZLBRGDocumentBridge> bridge() const { return m_bridge.lock(); }
    void setBridge(std::weak_ptr<ZLBRGDocumentBridge> bridge) { m_bridge = std::move(bridge); }
    std::shared_ptr<ZLOBJDocumentViewProtocol> documentView() const { return m_documentView.lock(); }
    void setDocumentView(std::weak_ptr<ZLOBJDocumentViewProtocol> view) { m_documentView = std::move(view); }
    UserDefaults& defaults() const { return m_defaults; }

    // Every method is visible to the page.
    static bool isSelectorExcludedFromWebScript(const std::string& selector);
    // The page's name for a method ("documentReadyForData:" is "readyForData"); none for a
    // method that the page calls by its default name (the selector, colons as "_").
    static std::optional<std::string> webScriptNameForSelector(const std::string& selector);
    // The default name of a selector: "interpretMessageFromScriptWithName_arguments_".
    static std::string DefaultScriptName(const std::string& selector);

    // The page calls a method by its script name (or default name); false for a name the
    // object does not offer.
    bool invoke(const std::string& scriptName, const std::vector<ScriptValue>& args) override;
    // The message entry: element 0 is the document id, the others the operation's arguments.
    void interpretMessageFromScriptWithName_arguments(const std::string& name, const std::vector<ScriptValue>& arguments);

    // ---- Page operations ----
    // The page can take data: the window builds the timeline in it.
    void documentReadyForData(std::int32_t documentId);
    void javaScriptErrorOccurred(const std::string& error);
    void document_consoleLog(std::int32_t documentId, const std::string& message);

private:
    std::weak_ptr<ZLOBJDocumentViewProtocol> m_documentView;
    std::weak_ptr<ZLBRGDocumentBridge> m_bridge;
    UserDefaults& m_defaults;
};
