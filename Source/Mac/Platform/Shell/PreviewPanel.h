#pragma once

#include <cstddef>
#include <optional>
#include <string>

class PreviewPanel;

// A key or mouse event as the preview panel passes it to its delegate.
struct PreviewPanelEvent {
    static constexpr int KeyDown = 10;
    // The first characters of the arrow keys.
    static constexpr char32_t UpArrow = 0xF700;
    static constexpr char32_t DownArrow = 0xF701;
    static constexpr char32_t LeftArrow = 0xF702;
    static constexpr char32_t RightArrow = 0xF703;

    int type = KeyDown;
    std::u32string characters;
};

// Whoever may drive the panel: the panel asks along the responder chain and takes the first
// that accepts.
class PreviewPanelController {
public:
    virtual ~PreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void beginPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel* panel) = 0;
};

class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual std::size_t numberOfPreviewItemsInPreviewPanel(PreviewPanel* panel) = 0;
    // The item's address; none when there is nothing to show.
    virtual std::optional<std::string> previewPanel_previewItemAtIndex(PreviewPanel* panel, std::size_t index) = 0;
};

class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    // True when the delegate took the event.
    virtual bool previewPanel_handleEvent(PreviewPanel* panel, const PreviewPanelEvent& event) = 0;
};

// The application's one file preview panel. It shows, as data, the item its data source gives
// at the current index; the headless tests read it, a desktop form would draw it. Main thread
// only.
class PreviewPanel {
public:
    bool isVisible() const { return m_visible; }
    void makeKeyAndOrderFront(void* sender);
    void orderOut(void* sender);

    // Takes the candidate as controller when it accepts, ending the control of the one before.
    void updateController(PreviewPanelController* candidate);
    // Lets go of the controller (its window goes): control ends, and data source and delegate
    // are cleared when they are the controller's.
    void releaseController(PreviewPanelController* controller, const void* dataSource, const void* delegate);
    PreviewPanelController* currentController() const { return m_controller; }

    PreviewPanelDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(PreviewPanelDataSource* dataSource) { m_dataSource = dataSource; }
    PreviewPanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(PreviewPanelDelegate* delegate) { m_delegate = delegate; }

    // Asks the data source again.
    void reloadData();
    std::size_t reloadCount() const { return m_reloadCount; }
    // What the panel shows: the data source's first item; none without one.
    std::optional<std::string> currentPreviewItem();

    // An event for the panel: the delegate first; false when nobody took it.
    bool handleEvent(const PreviewPanelEvent& event);

private:
    PreviewPanelController* m_controller = nullptr;
    PreviewPanelDataSource* m_dataSource = nullptr;
    PreviewPanelDelegate* m_delegate = nullptr;
    std::size_t m_reloadCount = 0;
    bool m_visible = false;
};
