#include "panelview/PanelChromeLayout.h"

namespace tulvo::panel_layout {

MinimumSize windowMinimumSize(bool previewVisible)
{
    return previewVisible ? MinimumSize{560, 360} : MinimumSize{200, 300};
}

TopBarArrangement topBarArrangement(bool previewVisible)
{
    return previewVisible ? TopBarArrangement::oneRow : TopBarArrangement::twoRows;
}

bool searchRingShown(const QString& query)
{
    return !query.isEmpty();
}

bool tabsOverflow(double tabsContentWidth, double tabsContainerWidth)
{
    return tabsContainerWidth > 0 && tabsContentWidth + kAddCategoryReserve > tabsContainerWidth;
}

double ListWidthDrag::changed(double delta, double currentWidth)
{
    if (!m_startWidth) m_startWidth = currentWidth;
    return *m_startWidth + delta;
}

} // namespace tulvo::panel_layout

namespace tulvo::PanelBottomOverlay {

bool capsuleShown(std::size_t multiSelectionCount)
{
    return multiSelectionCount >= kMultiSelectionBarMinimumCount;
}

double multiSelectionBarInset(PanelDisplayMode displayMode, bool previewVisible)
{
    if (isBar(displayMode)) return 70;
    return previewVisible ? 64 : 18;
}

double toastInset(PanelDisplayMode displayMode, bool previewVisible, bool capsuleShown)
{
    if (capsuleShown) {
        if (isBar(displayMode)) return 110;
        return previewVisible ? 104 : 58;
    }
    return !isBar(displayMode) && previewVisible ? 64 : 18;
}

} // namespace tulvo::PanelBottomOverlay
