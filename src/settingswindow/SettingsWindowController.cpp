#include "settingswindow/SettingsWindowController.h"

#include "core/MainQueue.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowSettings.h"
#include "ui/PanelTheme.h"
#include "ui/ThemedPalette.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

class SettingsWindowController::Window : public QWidget {
public:
    explicit Window(SettingsWindowController& owner) : QWidget(nullptr, Qt::Window), m_owner(owner)
    {
        setObjectName(QStringLiteral("settingsWindow"));
        setMinimumSize(kWidth, kMinHeight);
        setMaximumSize(10000, 10000);
        setAutoFillBackground(true);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        // A page that needs more than the usual width (longer texts in some languages) widens the
        // window instead of being cut at its right edge.
        if (event->type() == QEvent::LayoutRequest && layout()) {
            const int needed = std::max(int(kWidth), layout()->totalMinimumSize().width());
            if (needed != minimumWidth()) setMinimumWidth(needed);
        }
        return handled;
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_owner.frameChanged();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_owner.frameChanged();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The window manager's close: the window is hidden, never destroyed.
        event->ignore();
        m_owner.hide();
    }

private:
    SettingsWindowController& m_owner;
};

// Takes Tab for section cycling only in the settings window while it has the keyboard, and only
// when no control there wants Tab itself; Ctrl+Tab always cycles there.
class SettingsWindowController::TabCycler : public QObject {
public:
    TabCycler(SettingsWindowController& owner) : QObject(&owner), m_owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
        QWidget* window = m_owner.window();
        auto* target = qobject_cast<QWidget*>(watched);
        if (!window || !target || target->window() != window) return false;
        if (!window->isActiveWindow() || QApplication::activeWindow() != window) return false;
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        QWidget* focus = QApplication::focusWidget();
        const bool controlFocused = focus && focus != m_owner.root() && focus->window() == window;
        if (!control && controlFocused) return false;
        const bool backward = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        m_owner.root()->cycleSection(backward);
        return true;
    }

private:
    SettingsWindowController& m_owner;
};

SettingsWindowController::SettingsWindowController(SettingsWindowDeps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps))
{
    Q_ASSERT(m_deps.keyCodeFor && m_deps.mainQueue);
}

SettingsWindowController::~SettingsWindowController()
{
    if (m_window) {
        saveFrame();
        qApp->removeEventFilter(m_tabCycler);
        delete m_window.data();
    }
}

bool SettingsWindowController::frameIsOnSomeScreen(const QRect& frame, const std::vector<QRect>& screens)
{
    for (const QRect& screen : screens) {
        const QRect overlap = frame.intersected(screen);
        if (overlap.width() >= kOnScreenOverlap && overlap.height() >= kOnScreenOverlap) return true;
    }
    return false;
}

QRect SettingsWindowController::centred(const QRect& frame, const QRect& screen)
{
    QRect result = frame;
    result.moveTopLeft(QPoint(screen.x() + (screen.width() - frame.width()) / 2,
                              screen.y() + (screen.height() - frame.height()) / 2));
    return result;
}

QWidget* SettingsWindowController::window() const
{
    return m_window;
}

SettingsRootView* SettingsWindowController::root() const
{
    return m_window ? m_root : nullptr;
}

SettingsNavigator* SettingsWindowController::navigator() const
{
    return m_window ? &m_root->navigator() : nullptr;
}

bool SettingsWindowController::isVisible() const
{
    return m_window && m_window->isVisible();
}

std::optional<QRect> SettingsWindowController::savedFrame() const
{
    const std::optional<QString>& stored = m_deps.settings.current<SettingsWindowSettings>().frame;
    if (!stored) return std::nullopt;
    const QStringList parts = stored->split(u' ');
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
    }
    if (values[2] < kWidth || values[3] < kMinHeight) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

void SettingsWindowController::saveFrame()
{
    if (!m_window) return;
    m_pendingFrameSave.cancel();
    const QRect frame = m_window->geometry();
    const QString stored =
        QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    m_deps.settings.set(&SettingsWindowSettings::frame, std::optional<QString>(stored));
}

void SettingsWindowController::frameChanged()
{
    // Only a frame the user can see is worth keeping; the frame of a hidden window is written on hiding.
    if (!m_window || !m_window->isVisible()) return;
    m_pendingFrameSave.cancel();
    m_pendingFrameSave = m_deps.mainQueue->after(kFrameSaveDelaySeconds, m_lifetime, [this] { saveFrame(); });
}

void SettingsWindowController::placeOnScreen(QScreen* screen)
{
    std::vector<QRect> screens;
    for (QScreen* each : QGuiApplication::screens())
        screens.push_back(each->availableGeometry());
    if (frameIsOnSomeScreen(m_window->geometry(), screens)) return;
    QScreen* chosen = screen ? screen : QGuiApplication::primaryScreen();
    if (!chosen) return;
    m_window->setGeometry(centred(m_window->geometry(), chosen->availableGeometry()));
}

void SettingsWindowController::create(QScreen* screen)
{
    m_window = new Window(*this);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_root = new SettingsRootView(m_deps, m_window);
    layout->addWidget(m_root);
    registerSettingsPages(*m_root);
    connect(m_root, &SettingsRootView::closeRequested, this, &SettingsWindowController::hide);
    m_window->setWindowTitle(m_deps.localization.string(QStringLiteral("settings.title")));
    // The frame's title follows the language as the window's content does.
    connect(&m_deps.localization, &LocalizationManager::languageChanged, m_window, [this] {
        if (m_window) m_window->setWindowTitle(m_deps.localization.string(QStringLiteral("settings.title")));
    });
    m_window->resize(kWidth, kHeight);
    QScreen* chosen = screen ? screen : QGuiApplication::primaryScreen();
    if (const auto frame = savedFrame())
        m_window->setGeometry(*frame);
    else if (chosen)
        m_window->setGeometry(centred(QRect(0, 0, kWidth, kHeight), chosen->availableGeometry()));
    applyTheme();
    m_appearance = m_deps.settings.subscribe<LookSettings>(
        [this](const LookSettings&, const LookSettings&) { applyTheme(); });
    m_tabCycler = new TabCycler(*this);
    qApp->installEventFilter(m_tabCycler);
}

void SettingsWindowController::applyTheme()
{
    if (!m_window) return;
    const LookSettings& look = m_deps.settings.current<LookSettings>();
    const PanelTheme theme =
        PanelTheme::forSettings(look.appearanceMode, look.accentColor, m_deps.appearance.systemIsDark());
    m_window->setPalette(themedWindowPalette(theme, m_window->palette()));
}

void SettingsWindowController::show(QScreen* screen)
{
    if (!m_window) create(screen);
    placeOnScreen(screen);
    const bool wasVisible = m_window->isVisible();
    applyTheme();
    // A minimized window stays visible to Qt but unseen: it is brought back, its other states kept.
    if (m_window->isMinimized()) m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    if (!wasVisible) Q_EMIT visibilityChanged(true);
}

void SettingsWindowController::open(const SettingsTarget& target, QScreen* screen)
{
    if (!m_window) create(screen);
    m_root->setSearchQuery({});
    m_root->navigator().open(target);
    show(screen);
}

bool SettingsWindowController::offers(SettingsSection section) const
{
    if (!settingsPageRegistered(section, m_deps)) return false;
    const auto feature = requiredFeature(section);
    return !feature || m_deps.features.has(*feature);
}

void SettingsWindowController::hide()
{
    if (!m_window || !m_window->isVisible()) return;
    saveFrame();
    m_window->hide();
    Q_EMIT visibilityChanged(false);
}

} // namespace tulvo
