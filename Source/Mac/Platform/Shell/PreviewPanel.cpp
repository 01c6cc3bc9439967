/*
 * Tracks whether the panel is shown and hands its control from one controller to the next, ending
 * the old one's control before the new one begins. The item and the handling of events come from a
 * data source and a delegate, which are not owned and may be null.
 */
#include "Platform/Shell/PreviewPanel.h"

void PreviewPanel::makeKeyAndOrderFront(void*)
{
    m_visible = true;
}

void PreviewPanel::orderOut(void*)
{
    m_visible = false;
}

void PreviewPanel::updateController(PreviewPanelController* candidate)
{
    if (candidate == m_controller)
        return;
    if (m_controller)
        m_controller->endPreviewPanelControl(this);
    // Cleared before the candidate is asked, so one that declines leaves the panel without a
    // controller.
    m_controller = nullptr;
    if (candidate && candidate->acceptsPreviewPanelControl(this)) {
        m_controller = candidate;
        candidate->beginPreviewPanelControl(this);
    }
}

// Data source and delegate are compared as bare addresses, so the caller must pass pointers
// converted from those same interface types.
void PreviewPanel::releaseController(PreviewPanelController* controller, const void* dataSource, const void* delegate)
{
    if (controller && m_controller == controller) {
        // Cleared first, so a call back into the panel from the controller finds it already
        // released.
        m_controller = nullptr;
        controller->endPreviewPanelControl(this);
    }
    // The window goes: nothing may call it afterwards.
    if (m_dataSource && static_cast<const void*>(m_dataSource) == dataSource)
        m_dataSource = nullptr;
    if (m_delegate && static_cast<const void*>(m_delegate) == delegate)
        m_delegate = nullptr;
}

void PreviewPanel::reloadData()
{
    ++m_reloadCount;
}

std::optional<std::string> PreviewPanel::currentPreviewItem()
{
    if (!m_dataSource || m_dataSource->numberOfPreviewItemsInPreviewPanel(this) == 0)
        return std::nullopt;
    return m_dataSource->previewPanel_previewItemAtIndex(this, 0);
}

bool PreviewPanel::handleEvent(const PreviewPanelEvent& event)
{
    return m_delegate && m_delegate->previewPanel_handleEvent(this, event);
}
