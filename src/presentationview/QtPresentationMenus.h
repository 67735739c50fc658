#pragma once

// The pop-up menus of presentation mode as Qt menus: the plain menus of the toolbar's buttons and
// the live context menu of the toolbar. A menu pops up without waiting (QMenu::popup); its choice and
// its closing come back later, on the main thread. Only one menu is open at a time: a new one closes
// the one before.

#include "presentation/PresentationPlatform.h"

#include <QMenu>
#include <QPointer>

#include <memory>

namespace tulvo {
class Localizer;
}

namespace tulvo::liveoverlayview {
class LiveContextMenuPresenter;
}

namespace tulvo::presentationview {

class QtPresentationMenus final : public PresentationMenus {
public:
    // `texts` must outlive the menus.
    explicit QtPresentationMenus(const Localizer& texts);
    ~QtPresentationMenus() override;
    QtPresentationMenus(const QtPresentationMenus&) = delete;
    QtPresentationMenus& operator=(const QtPresentationMenus&) = delete;

    int menuHeight(const std::vector<PresentationMenuItem>& items) const override;
    void popUp(const std::vector<PresentationMenuItem>& items, QPoint topLeft,
               std::function<void(int tag)> chosen) override;
    void popUpLiveMenu(const LiveContextMenuContext& context, QPoint point,
                       std::function<void(const LiveContextMenuAction& action)> chosen,
                       std::function<void()> closed) override;
    bool isLiveMenuTracking() const override;

    // The menu open now, if any.
    QMenu* openMenu() const { return m_menu; }

private:
    void replace(QMenu* menu);

    const Localizer& m_texts;
    QPointer<QMenu> m_menu;
    std::unique_ptr<liveoverlayview::LiveContextMenuPresenter> m_presenter;
};

// The shortcut text of a menu row: the modifiers (KeyFlags) by their Linux names, then the key.
QString presentationMenuShortcut(const PresentationMenuItem& item);

} // namespace tulvo::presentationview
