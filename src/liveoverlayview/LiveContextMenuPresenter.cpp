#include "liveoverlayview/LiveContextMenuPresenter.h"

#include "liveoverlayview/LiveColorStripView.h"
#include "ui/SymbolRegistry.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QWidgetAction>

#include <utility>

namespace tulvo::liveoverlayview {

namespace {

// Only one popup menu can be open at a time, so one flag serves every presenter.
bool gMenuTracking = false;

constexpr double kSymbolPoints = 14;

QIcon symbolIcon(const QString& name, const QMenu& menu)
{
    if (!Symbols::source(name)) return {};
    // A template image: drawn in the menu's text colour.
    const QImage image =
        Symbols::image(name, kSymbolPoints, menu.devicePixelRatioF(), menu.palette().color(QPalette::Text));
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

// Every menu from `menu` up to the top-level one it opened from.
void closeMenuChain(QMenu* menu)
{
    while (menu) {
        QMenu* parent = qobject_cast<QMenu*>(menu->parentWidget());
        menu->close();
        menu = parent;
    }
}

} // namespace

QKeySequence keySequence(const LiveContextMenuKey& key)
{
    if (key.key.size() != 1) return QKeySequence::fromString(key.key);
    const QChar character = key.key.front();
    int code = 0;
    if (character == QChar(0x1B)) {
        code = Qt::Key_Escape;
    } else if (character == QChar(0x08)) {
        code = Qt::Key_Backspace;
    } else if (character >= u'a' && character <= u'z') {
        code = Qt::Key_A + (character.unicode() - u'a');
    } else {
        // Digits, brackets and other printable keys: Qt's key codes are their upper-case code points.
        code = character.toUpper().unicode();
    }
    return QKeySequence(QKeyCombination(key.modifiers, static_cast<Qt::Key>(code)));
}

LiveContextMenuPresenter::LiveContextMenuPresenter(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler))
{
}

LiveContextMenuPresenter::~LiveContextMenuPresenter()
{
    // A presenter dropped while its menu shows leaves no stale flag behind.
    if (m_rootMenu && m_rootMenu->isVisible()) gMenuTracking = false;
}

bool LiveContextMenuPresenter::isMenuTracking()
{
    return gMenuTracking;
}

std::unique_ptr<QMenu> LiveContextMenuPresenter::menu(const std::vector<LiveContextMenuNode>& nodes,
                                                      QWidget* parent)
{
    auto root = std::make_unique<QMenu>(parent);
    m_rootMenu = root.get();
    const QMenu* rootPointer = root.get();
    connect(root.get(), &QMenu::aboutToShow, this, [this, rootPointer] { menuWillOpen(rootPointer); });
    connect(root.get(), &QMenu::aboutToHide, this, [this, rootPointer] { menuDidClose(rootPointer); });
    append(nodes, *root);
    return root;
}

void LiveContextMenuPresenter::menuWillOpen(const QMenu* menu)
{
    if (m_rootMenu && m_rootMenu == menu) gMenuTracking = true;
}

void LiveContextMenuPresenter::menuDidClose(const QMenu* menu)
{
    if (m_rootMenu && m_rootMenu == menu) gMenuTracking = false;
}

void LiveContextMenuPresenter::append(const std::vector<LiveContextMenuNode>& nodes, QMenu& menu)
{
    for (const LiveContextMenuNode& node : nodes) {
        if (const auto action = node.action()) {
            const int tag = static_cast<int>(m_actions.size()) + 1;
            m_actions.insert_or_assign(tag, *action);
            QAction* item = menu.addAction(node.title);
            // The item's tag.
            item->setData(tag);
            if (node.isOn) {
                item->setCheckable(true);
                item->setChecked(true);
            }
            item->setEnabled(node.isEnabled);
            if (node.symbol) {
                const QIcon icon = symbolIcon(*node.symbol, menu);
                if (!icon.isNull()) item->setIcon(icon);
            }
            if (node.keyEquivalent) {
                item->setShortcut(keySequence(*node.keyEquivalent));
                // The key acts only while the menu is open, never in the windows behind it.
                item->setShortcutContext(Qt::WidgetShortcut);
                item->setShortcutVisibleInContextMenu(true);
            }
            // The presenter as context: once it is gone the item does nothing.
            connect(item, &QAction::triggered, this, [this, item] { choose(*item); });
        } else if (const auto* children = node.children()) {
            auto* submenu = new QMenu(node.title, &menu);
            append(*children, *submenu);
            QAction* item = menu.addMenu(submenu);
            item->setEnabled(node.isEnabled);
        } else if (const auto* strip = std::get_if<LiveContextMenuNode::ColorStrip>(&node.content)) {
            const auto& palette = LiveContextMenu::palette();
            auto* view = new LiveColorStripView({palette.begin(), palette.end()}, strip->current);
            QPointer<QMenu> owner(&menu);
            QPointer<LiveContextMenuPresenter> presenter(this);
            view->onPick = [owner, presenter](const annotation::RGBAColor& picked) {
                if (owner) closeMenuChain(owner.data());
                if (presenter) presenter->m_handler(LiveContextMenuAction::color(picked));
            };
            auto* item = new QWidgetAction(&menu);
            item->setDefaultWidget(view);
            menu.addAction(item);
        } else {
            menu.addSeparator();
        }
    }
}

void LiveContextMenuPresenter::choose(const QAction& item)
{
    const QVariant tag = item.data();
    if (!tag.isValid()) return;
    const auto found = m_actions.find(tag.toInt());
    if (found == m_actions.end()) return;
    // The handler may drop this presenter: call it with a copy of the action.
    const LiveContextMenuAction action = found->second;
    const Handler handler = m_handler;
    handler(action);
}

} // namespace tulvo::liveoverlayview
