#pragma once

// The last control of the preview's bottom strip: a square button with an ellipsis that opens the
// clip's menu of further actions (view, copy, save to a file, paste as text, the abbreviation,
// delete) as soon as the pointer moves onto it, or on a click, and closes the menu again once the
// pointer has left both the button and the menu. A pointer that rests where the button appears (the
// panel opened under it) opens nothing until it moves.
//
//   - PreviewMoreMenuModel: the menu's layout of the panel's commands (as the row menu's model
//     renders them), read once when the menu opens; each runs on the panel's selected clip, which is
//     the clip the strip shows.
//   - PreviewHoverMenuButton: the button. Idle (no fill, secondary glyph); hovered (hover fill,
//     primary glyph) while the pointer is over it; open from the moment the pointer moves over it or
//     clicks it until the menu closes for any reason.
//     While the menu is open a check every 0.05 seconds closes it when the pointer is neither over
//     the button nor over the menu, each grown by 4 points (so the gap between them can be crossed).
//     After the menu has closed the button opens it again only once the pointer has left and come
//     back, or on a click. A click on the button while its menu is open leaves the menu open. The checks run
//     on the main queue, so tests step them by hand.
//   - PreviewMoreMenu: that button bound to the panel's view model.
//
// Main thread.

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "panelview/ClipRowMenuModel.h"
#include "ui/PanelTheme.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace tulvo {

class ClipboardPanelViewModel;
class Localizer;
class MainQueue;

class CommandRegistry;

namespace PreviewMoreMenuModel {

// The items, top to bottom: the commands of the layout that `registry` holds.
std::vector<ClipMenuEntry> entries(const CommandRegistry& registry);

// Runs an item's command on the model's selected clip; with no clip selected, copy and the
// abbreviation do nothing (and save, paste and delete find nothing to act on).
void run(ClipboardPanelViewModel& model, QStringView commandID);

} // namespace PreviewMoreMenuModel

class PreviewHoverMenuButton : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultFontSize = 13;
    static constexpr double kDefaultFrameSize = 26;
    static constexpr double kDefaultCornerRadius = 7;
    static constexpr double kGlyphSide = 15;
    // The menu's lower edge stands this far above the button's top.
    static constexpr int kMenuGap = 4;
    // The button and the menu count this much larger when deciding whether the pointer left them.
    static constexpr int kPointerSlack = 4;
    static constexpr double kCloseCheckSeconds = 0.05;

    // Makes the menu each time it opens; none: the button opens nothing.
    using MenuFactory = std::function<std::unique_ptr<QMenu>()>;

    PreviewHoverMenuButton(std::shared_ptr<MainQueue> mainQueue, QWidget* parent = nullptr);
    ~PreviewHoverMenuButton() override;

    void setMenuFactory(MenuFactory factory) { m_factory = std::move(factory); }
    // The look; a change repaints.
    void setTheme(const PanelTheme& theme);
    void setLook(double fontSize, double frameSize, double cornerRadius);
    // Where the pointer is on the screen; by default the system's cursor (tests hand in their own).
    void setPointerPosition(std::function<QPoint()> position) { m_pointer = std::move(position); }

    bool isHovered() const { return m_hovered; }
    bool isMenuOpen() const { return m_menuOpen; }
    QMenu* currentMenu() const;
    const PanelTheme& theme() const { return m_theme; }

    // Opens the menu unless it is open already.
    void showMenu();
    // The fill behind the glyph: white at 0.08 in dark appearance, backgroundSecondary in light;
    // clear when neither hovered nor open.
    static QColor hoverFill(const PanelTheme& theme, bool active);
    static QColor glyphColor(const PanelTheme& theme, bool active);
    // Whether the pointer is over the button or one of the menu's frames, each grown by 4 points.
    static bool pointerInside(const QPoint& pointer, const QRect& button, const std::vector<QRect>& menus);
    // Where the menu's top-left corner goes, in screen coordinates: its right edge on the button's
    // right edge, its lower edge 4 points above the button's top.
    static QPoint menuPosition(const QRect& buttonOnScreen, const QSize& menuSize);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void scheduleCloseCheck(int generation);
    void menuDidClose();
    QPoint pointer() const;

    std::shared_ptr<MainQueue> m_mainQueue;
    MenuFactory m_factory;
    std::function<QPoint()> m_pointer;
    PanelTheme m_theme;
    double m_fontSize = kDefaultFontSize;
    double m_frameSize = kDefaultFrameSize;
    double m_cornerRadius = kDefaultCornerRadius;
    bool m_hovered = false;
    bool m_menuOpen = false;
    // The menu closed with the pointer over the button: entering again waits for a leave first.
    bool m_waitForLeave = false;
    QPointer<QMenu> m_menu;
    // Each opening's close checks carry its number; a check of an earlier opening does nothing.
    int m_generation = 0;
    Lifetime m_lifetime;
};

class PreviewMoreMenu final : public PreviewHoverMenuButton {
    Q_OBJECT

public:
    PreviewMoreMenu(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                    QWidget* parent = nullptr);

    // The clip the strip shows (the model's selected clip).
    void setClip(const ClipItem& clip) { m_clip = clip; }
    // The menu of the clip as it would open now.
    std::unique_ptr<QMenu> makeMenu();

private:
    QPointer<ClipboardPanelViewModel> m_model;
    ClipItem m_clip;
};

} // namespace tulvo
