#include "presentationview/QtPresentationMenus.h"

#include "hotkeys/HotkeyBinding.h"
#include "liveoverlay/LiveContextMenu.h"
#include "liveoverlayview/LiveContextMenuPresenter.h"
#include "platform/SyntheticEvents.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace tulvo::presentationview {

QtPresentationMenus::QtPresentationMenus(const Localizer& texts) : m_texts(texts) {}

QtPresentationMenus::~QtPresentationMenus()
{
    replace(nullptr);
}

namespace {

// The item's key as a Qt key sequence; empty when the key has no Qt name.
QKeySequence presentationMenuKeys(const PresentationMenuItem& item)
{
    if (item.keyEquivalent.isEmpty()) return {};
    Qt::KeyboardModifiers modifiers;
    if (item.keyModifiers & KeyFlags::command) modifiers |= Qt::ControlModifier;
    if (item.keyModifiers & KeyFlags::shift) modifiers |= Qt::ShiftModifier;
    if (item.keyModifiers & KeyFlags::option) modifiers |= Qt::AltModifier;
    if (item.keyModifiers & KeyFlags::control) modifiers |= Qt::MetaModifier;
    const QKeySequence key(item.keyEquivalent.toUpper());
    if (key.isEmpty()) return {};
    return QKeySequence(key[0].key() | modifiers);
}

} // namespace

QString presentationMenuShortcut(const PresentationMenuItem& item)
{
    const QKeySequence keys = presentationMenuKeys(item);
    return keys.isEmpty() ? item.keyEquivalent : hotkey_binding::keySequenceLabel(keys);
}

namespace {

std::unique_ptr<QMenu> plainMenu(const std::vector<PresentationMenuItem>& items)
{
    auto menu = std::make_unique<QMenu>();
    for (const PresentationMenuItem& item : items) {
        QAction* action = menu->addAction(item.title);
        action->setData(item.tag);
        action->setCheckable(item.isOn);
        action->setChecked(item.isOn);
        if (const QKeySequence keys = presentationMenuKeys(item); !keys.isEmpty()) action->setShortcut(keys);
    }
    return menu;
}

} // namespace

int QtPresentationMenus::menuHeight(const std::vector<PresentationMenuItem>& items) const
{
    return plainMenu(items)->sizeHint().height();
}

void QtPresentationMenus::replace(QMenu* menu)
{
    if (m_menu) {
        QMenu* old = m_menu;
        m_menu = nullptr;
        old->close();
        old->deleteLater();
    }
    m_menu = menu;
}

void QtPresentationMenus::popUp(const std::vector<PresentationMenuItem>& items, QPoint topLeft,
                                std::function<void(int tag)> chosen)
{
    QMenu* menu = plainMenu(items).release();
    replace(menu);
    QObject::connect(menu, &QMenu::triggered, menu, [chosen = std::move(chosen)](QAction* action) {
        if (chosen) chosen(action->data().toInt());
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] { menu->deleteLater(); });
    menu->popup(topLeft);
}

void QtPresentationMenus::popUpLiveMenu(const LiveContextMenuContext& context, QPoint point,
                                        std::function<void(const LiveContextMenuAction& action)> chosen,
                                        std::function<void()> closed)
{
    // The presenter outlives the menu's closing: a row's choice arrives after aboutToHide.
    m_presenter = std::make_unique<liveoverlayview::LiveContextMenuPresenter>(std::move(chosen));
    QMenu* menu = m_presenter->menu(LiveContextMenu::toolbarNodes(context, m_texts)).release();
    replace(menu);
    QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, closed = std::move(closed)] {
        // After the chosen row's action, which Qt delivers once the menu has hidden.
        QMetaObject::invokeMethod(
            menu,
            [menu, closed] {
                if (closed) closed();
                menu->deleteLater();
            },
            Qt::QueuedConnection);
    });
    menu->popup(point);
}

bool QtPresentationMenus::isLiveMenuTracking() const
{
    return liveoverlayview::LiveContextMenuPresenter::isMenuTracking();
}

} // namespace tulvo::presentationview
