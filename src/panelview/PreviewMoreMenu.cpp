#include "panelview/PreviewMoreMenu.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panel/PanelTexts.h"
#include "panelview/ClipRowContextMenu.h"
#include "panelview/PanelMenuStyle.h"
#include "ui/SymbolRegistry.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tulvo {

namespace {

constexpr double kDarkHoverOpacity = 0.08;

} // namespace

// ---- The menu's items ---------------------------------------------------------------------------------

std::vector<ClipMenuEntry> PreviewMoreMenuModel::entries(const CommandRegistry& registry)
{
    namespace id = panel_command;
    std::vector<ClipMenuEntry> menu;
    const auto add = [&](QStringView commandID, bool showShortcut = true) {
        const Command* command = registry.find(commandID);
        if (!command) return;
        ClipMenuEntry entry = ClipRowMenuModel::commandEntry(*command);
        if (!showShortcut) entry.shortcut = {};
        menu.push_back(std::move(entry));
    };
    add(id::quickLook);
    // Copy here is the strip's, not the Ctrl+C of the list.
    add(id::copy, false);
    add(id::save);
    add(id::pasteAsText);
    menu.push_back(ClipMenuEntry::separator());
    add(id::editAbbreviation);
    menu.push_back(ClipMenuEntry::separator());
    add(id::deleteClips);
    ClipRowMenuModel::tidySeparators(menu);
    return menu;
}

void PreviewMoreMenuModel::run(ClipboardPanelViewModel& model, QStringView commandID)
{
    model.commands().registry().trigger(commandID);
}

// ---- The button ----------------------------------------------------------------------------------------

PreviewHoverMenuButton::PreviewHoverMenuButton(std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : QWidget(parent), m_mainQueue(std::move(mainQueue))
{
    setAttribute(Qt::WA_Hover);
    // The pointer's moves over the button are what open the menu (see enterEvent).
    setMouseTracking(true);
    setFixedSize(sizeHint());
    setCursor(Qt::ArrowCursor);
}

PreviewHoverMenuButton::~PreviewHoverMenuButton()
{
    m_lifetime.end();
    if (m_menu) {
        m_menu->disconnect(this);
        m_menu->close();
        m_menu->deleteLater();
    }
}

void PreviewHoverMenuButton::setTheme(const PanelTheme& theme)
{
    if (m_theme == theme) return;
    m_theme = theme;
    update();
}

void PreviewHoverMenuButton::setLook(double fontSize, double frameSize, double cornerRadius)
{
    m_fontSize = fontSize;
    m_frameSize = frameSize;
    m_cornerRadius = cornerRadius;
    setFixedSize(sizeHint());
    updateGeometry();
    update();
}

QSize PreviewHoverMenuButton::sizeHint() const
{
    const int side = qRound(m_frameSize);
    return {side, side};
}

QColor PreviewHoverMenuButton::hoverFill(const PanelTheme& theme, bool active)
{
    if (!active) return Qt::transparent;
    if (theme.isDark()) {
        QColor white(Qt::white);
        white.setAlphaF(kDarkHoverOpacity);
        return white;
    }
    return theme.backgroundSecondary();
}

QColor PreviewHoverMenuButton::glyphColor(const PanelTheme& theme, bool active)
{
    return active ? theme.fgPrimary() : theme.fgSecondary();
}

bool PreviewHoverMenuButton::pointerInside(const QPoint& pointer, const QRect& button,
                                           const std::vector<QRect>& menus)
{
    const QMargins slack(kPointerSlack, kPointerSlack, kPointerSlack, kPointerSlack);
    if (!button.isNull() && button.marginsAdded(slack).contains(pointer)) return true;
    for (const QRect& menu : menus)
        if (menu.marginsAdded(slack).contains(pointer)) return true;
    return false;
}

QPoint PreviewHoverMenuButton::menuPosition(const QRect& buttonOnScreen, const QSize& menuSize)
{
    // QRect's right and top are the last pixels inside it.
    const int right = buttonOnScreen.x() + buttonOnScreen.width();
    return {right - menuSize.width(), buttonOnScreen.y() - kMenuGap - menuSize.height()};
}

QMenu* PreviewHoverMenuButton::currentMenu() const
{
    return m_menu.data();
}

QPoint PreviewHoverMenuButton::pointer() const
{
    return m_pointer ? m_pointer() : QCursor::pos();
}

void PreviewHoverMenuButton::showMenu()
{
    if (m_menuOpen || !m_factory) return;
    std::unique_ptr<QMenu> made = m_factory();
    if (!made) return;
    m_menuOpen = true;
    m_hovered = true;
    update();
    QMenu* menu = made.release();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    connect(menu, &QMenu::aboutToHide, this, &PreviewHoverMenuButton::menuDidClose);
    // The open menu takes every press, and one beside it closes it: a click on this button (which
    // the pointer's arrival has already opened the menu for) must leave it open instead.
    menu->installEventFilter(this);
    const QRect button(mapToGlobal(QPoint(0, 0)), size());
    const QPoint at = menuPosition(button, menu->sizeHint());
    scheduleCloseCheck(++m_generation);
    menu->popup(at);
}

void PreviewHoverMenuButton::scheduleCloseCheck(int generation)
{
    if (!m_mainQueue) return;
    m_mainQueue->after(kCloseCheckSeconds, m_lifetime, [this, generation] {
        if (generation != m_generation || !m_menuOpen) return;
        if (m_menu) {
            const QRect button(mapToGlobal(QPoint(0, 0)), size());
            std::vector<QRect> menus;
            if (m_menu->isVisible()) menus.push_back(m_menu->geometry());
            if (!pointerInside(pointer(), isVisible() ? button : QRect(), menus)) {
                m_menu->close();
                return;
            }
        }
        scheduleCloseCheck(generation);
    });
}

void PreviewHoverMenuButton::menuDidClose()
{
    if (!m_menuOpen) return;
    ++m_generation;
    if (m_menu) m_menu->disconnect(this);
    m_menu = nullptr;
    m_menuOpen = false;
    m_hovered = false;
    m_waitForLeave = rect().contains(mapFromGlobal(pointer()));
    update();
}

bool PreviewHoverMenuButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_menu && event->type() == QEvent::MouseButtonPress && isVisible()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (rect().contains(mapFromGlobal(global))) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewHoverMenuButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (m_waitForLeave) return;
    // An entry alone opens nothing: the window system also reports one when the panel appears
    // under a pointer that rests where the button is. The menu waits for the pointer to move.
    m_hovered = true;
    update();
}

void PreviewHoverMenuButton::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (m_waitForLeave || !m_hovered) return;
    showMenu();
}

void PreviewHoverMenuButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_waitForLeave = false;
    if (m_menuOpen) return;
    m_hovered = false;
    update();
}

void PreviewHoverMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    showMenu();
}

void PreviewHoverMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = m_hovered || m_menuOpen;
    const QRectF frame = QRectF(rect());
    if (active) {
        QPainterPath path;
        path.addRoundedRect(frame, m_cornerRadius, m_cornerRadius);
        painter.fillPath(path, hoverFill(m_theme, true));
    }
    // The glyph fits a 15-point square; the symbol's size follows the font size.
    const double side = std::min(kGlyphSide, m_fontSize + 2);
    const QRectF glyph(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
    Symbols::paint(painter, glyph, QStringLiteral("ellipsis"), glyphColor(m_theme, active));
}

// ---- Bound to the view model -----------------------------------------------------------------------------

PreviewMoreMenu::PreviewMoreMenu(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                                 QWidget* parent)
    : PreviewHoverMenuButton(std::move(mainQueue), parent), m_model(&model)
{
    const QString more = panelText(model.texts(), QStringLiteral("a11y.more"));
    setToolTip(more);
    setAccessibleName(more);
    setMenuFactory([this] { return makeMenu(); });
}

std::unique_ptr<QMenu> PreviewMoreMenu::makeMenu()
{
    if (!m_model) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    const PanelTheme look = theme();
    const auto icons = [look](const QString& name) { return panel_menu_style::symbolIcon(name, look); };
    QPointer<ClipboardPanelViewModel> model = m_model;
    ClipRowContextMenu::fill(
        *menu, PreviewMoreMenuModel::entries(m_model->commands().registry()),
        [model](const QString& id, const std::optional<QString>&) {
            if (model) PreviewMoreMenuModel::run(*model, id);
        },
        m_model->texts(), icons);
    panel_menu_style::apply(*menu, look);
    return menu;
}

} // namespace tulvo
