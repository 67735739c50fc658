#include "shell/PanelWindowController.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "platform/SyntheticEvents.h"
#include "shell/PanelKeyFilter.h"
#include "shell/PanelWindow.h"
#include "shell/ScreenCoordinates.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

namespace tulvo {

namespace {

QString describe(const std::optional<RunningApplication>& app)
{
    if (!app) return QStringLiteral("nil");
    return QStringLiteral("%1(pid=%2)")
        .arg(app->bundleID.value_or(app->name.value_or(QStringLiteral("?"))))
        .arg(app->processID);
}

// The window's title, in the interface language.
void titlePanel(PanelWindow& panel, const ClipboardPanelViewModel& model)
{
    if (const Localizer* texts = model.texts())
        panel.setWindowTitle(texts->text(QStringLiteral("panel.window.title")));
}

bool isDark(AppearanceMode mode, const PanelWindowHost& host)
{
    switch (mode) {
    case AppearanceMode::dark: return true;
    case AppearanceMode::light: return false;
    case AppearanceMode::system: return host.systemIsDark();
    }
    return false;
}

// Where a bar slides in from and out to. A bottom bar moves below the screen's bottom edge by its own
// height. A top bar folds up into its top edge instead of moving above the screen: window managers
// (openbox among them) pull a window that is placed above the top of the screen back down and cut
// its height.
PanelRect offEdgeFrame(const PanelRect& frame, PanelDisplayMode mode)
{
    if (mode == PanelDisplayMode::topBar) return {frame.x, frame.maxY() - 1, frame.width, 1};
    return {frame.x, frame.y - frame.height, frame.width, frame.height};
}

} // namespace

PanelWindowController::PanelWindowController(Deps deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps))
{
    Q_ASSERT(m_deps.mainQueue);
    m_appliedSettings = m_deps.viewModel.settings();
    m_savePanelWasOpen = m_deps.viewModel.savePanelOpen();
    connect(&m_deps.viewModel, &ClipboardPanelViewModel::windowFlagsChanged, this,
            &PanelWindowController::windowFlagsChanged);
    registerWindowCommands();
}

void PanelWindowController::registerWindowCommands()
{
    const auto command = [](QStringView id, const char* labelKey, const char* shortcut,
                            std::function<void()> run) {
        Command made;
        made.id = id.toString();
        made.scope = CommandScope::panel;
        made.feature = Feature::clipboardPanel;
        made.labelKey = QString::fromLatin1(labelKey);
        made.defaultShortcut = QString::fromLatin1(shortcut);
        made.run = std::move(run);
        return made;
    };
    std::vector<Command> commands;
    // Clears the search and hides the panel.
    commands.push_back(command(panel_command::close, "sc.close.title", "Esc", [this] {
        m_deps.viewModel.setQuery(QString());
        hide();
    }));
    commands.push_back(
        command(panel_command::quit, "sc.quit.title", "Ctrl+Q", [this] { m_deps.host.quit(); }));
    commands.push_back(command(panel_command::toggleDisplayMode, "panel.displayMode", "Ctrl+L", [this] {
        // The panel is rebuilt by the change, so not from inside its own key handling or menu.
        m_deps.mainQueue->async(m_lifetime, [this] {
            ClipboardPanelViewModel& model = m_deps.viewModel;
            model.setDisplayMode(isBar(model.settings().panelDisplayMode) ? PanelDisplayMode::window
                                                                          : model.lastBarDisplayMode());
        });
    }));
    m_windowCommands = m_deps.viewModel.commands().registry().add(std::move(commands));
}

PanelWindowController::~PanelWindowController()
{
    stopClickWatcher();
    m_keyFilter.reset();
    delete m_panel.data();
}

ScreenLayout PanelWindowController::layout() const
{
    std::optional<ScreenLayout> given = m_deps.host.screens();
    return given ? std::move(*given) : screen_coordinates::currentLayout();
}

void PanelWindowController::rememberExternalApp(const std::optional<RunningApplication>& app)
{
    if (!app) return;
    if (m_deps.applications && app->processID == m_deps.applications->ownProcessID()) return;
    m_lastExternalApp = app;
}

void PanelWindowController::openPanel()
{
    std::optional<RunningApplication> frontmost;
    if (m_deps.applications) frontmost = m_deps.applications->frontmostApplication();
    rememberExternalApp(frontmost);
    // A panel opened over this application (its settings, say) pastes into the last other one.
    const bool frontmostIsOwn =
        frontmost && m_deps.applications && frontmost->processID == m_deps.applications->ownProcessID();
    m_capturedApp = frontmost && !frontmostIsOwn ? frontmost : m_lastExternalApp;
    m_deps.host.log(QStringLiteral("toggle open frontmost=%1 captured=%2 lastExternal=%3")
                        .arg(describe(frontmost), describe(m_capturedApp), describe(m_lastExternalApp)));
    m_deps.host.panelWillOpen();
    showPanel();
}

void PanelWindowController::togglePanel()
{
    if (panelIsOpening()) {
        m_openingGeneration = 0;
    } else if (isPanelVisible()) {
        hide();
    } else {
        openPanel();
    }
}

PanelWindow* PanelWindowController::panel() const
{
    return m_panel;
}

bool PanelWindowController::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

PanelWindow* PanelWindowController::makePanel()
{
    m_deps.host.breadcrumb(QStringLiteral("makePanel"));
    ClipboardPanelViewModel& model = m_deps.viewModel;
    const PanelSettings& settings = model.settings();
    auto* panel = new PanelWindow(settings.panelDisplayMode);
    titlePanel(*panel, model);
    if (panel->isBar()) {
        // Placed for real at every show; the size is right from the start.
        const PanelRect frame = barFrame(std::nullopt);
        panel->resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    } else {
        const PanelSize minimum = panel_placement::minimumSize(settings.previewVisible);
        panel->setMinimumSize(static_cast<int>(minimum.width), static_cast<int>(minimum.height));
        panel->resize(static_cast<int>(settings.windowWidth), static_cast<int>(settings.windowHeight));
    }
    panel->applyAppearance(isDark(model.look().appearanceMode, m_deps.host));
    m_deps.host.breadcrumb(QStringLiteral("makePanel: first render of the panel view"));
    panel->setRootView(m_deps.host.makeRootView(model));
    connect(panel, &PanelWindow::resignedKey, this, &PanelWindowController::onResignedKey);
    connect(panel, &PanelWindow::liveResizeEnded, this, &PanelWindowController::persistPanelSize);

    PanelKeyActions actions;
    PanelWindowHost& host = m_deps.host;
    actions.settingsIsKey = [&host] { return host.settingsHaveKeyboard(); };
    actions.log = [&host](const QString& line) { host.log(line); };
    m_keyFilter = std::make_unique<PanelKeyFilter>(model, *panel, std::move(actions));
    m_deps.host.breadcrumb(QStringLiteral("makePanel: done"));
    return panel;
}

void PanelWindowController::destroyPanel()
{
    if (!m_panel) return;
    stopClickWatcher();
    m_keyFilter.reset();
    m_panel->hide();
    delete m_panel.data();
    m_panel = nullptr;
}

PanelRect PanelWindowController::barFrame(std::optional<std::size_t> preferred) const
{
    const PanelSettings& settings = m_deps.viewModel.settings();
    const ScreenLayout screens = layout();
    if (screens.screens.empty()) return {};
    return panel_placement::barTargetFrame(screens, preferred, settings.barHeight,
                                           settings.panelDisplayMode == PanelDisplayMode::topBar);
}

PanelRect PanelWindowController::panelFrame() const
{
    if (!m_panel) return {};
    return screen_coordinates::fromQt(QRectF(m_panel->geometry()), screen_coordinates::primaryGeometry());
}

void PanelWindowController::setPanelFrame(const PanelRect& frame)
{
    const QRectF qt = screen_coordinates::toQt(frame, screen_coordinates::primaryGeometry());
    m_panel->setGeometry(qt.toRect());
}

void PanelWindowController::positionPanel()
{
    if (!m_panel) return;
    const PanelRect frame = panelFrame();
    const auto origin = panel_placement::windowOrigin(layout(), m_deps.viewModel.settings(), frame.size());
    if (!origin) return;
    const QPointF topLeft = screen_coordinates::toQt(PanelPoint{origin->x, origin->y + frame.height},
                                                     screen_coordinates::primaryGeometry());
    m_panel->move(topLeft.toPoint());
}

void PanelWindowController::writeSettings(const std::function<void(PanelSettings&)>& change)
{
    m_deps.viewModel.editPanelSettings(change);
}

void PanelWindowController::enforcePanelMinimumSize()
{
    if (!m_panel || m_panel->isBar()) return;
    const PanelSettings& settings = m_deps.viewModel.settings();
    const PanelSize minimum = panel_placement::minimumSize(settings.previewVisible);
    m_panel->setMinimumSize(static_cast<int>(minimum.width), static_cast<int>(minimum.height));
    const PanelSize raised = panel_placement::raisedSize(settings);
    if (raised == PanelSize{settings.windowWidth, settings.windowHeight}) return;
    m_deps.mainQueue->async(m_lifetime, [this, raised] {
        writeSettings([&](PanelSettings& s) {
            s.windowWidth = raised.width;
            s.windowHeight = raised.height;
        });
    });
}

void PanelWindowController::persistPanelOrigin()
{
    if (!m_panel || m_panel->isBar()) return;
    const PanelSettings& settings = m_deps.viewModel.settings();
    if (settings.openWindowPosition != OpenWindowPosition::lastPosition) return;
    const PanelPoint origin = panelFrame().origin();
    const double x = panel_placement::roundPoint(origin.x);
    const double y = panel_placement::roundPoint(origin.y);
    if (settings.windowOriginX == x && settings.windowOriginY == y) return;
    writeSettings([&](PanelSettings& s) {
        s.windowOriginX = x;
        s.windowOriginY = y;
    });
}

void PanelWindowController::persistPanelSize()
{
    if (!m_panel || m_panel->isBar()) return;
    const auto size = panel_placement::savedSize({double(m_panel->width()), double(m_panel->height())});
    if (!size) return;
    const PanelSettings& settings = m_deps.viewModel.settings();
    if (*size == PanelSize{settings.windowWidth, settings.windowHeight}) return;
    writeSettings([&](PanelSettings& s) {
        s.windowWidth = size->width;
        s.windowHeight = size->height;
    });
}

void PanelWindowController::resizePanelForPreviewToggle(const PanelSettings& settings)
{
    const PanelSize size = panel_placement::previewToggleSize(settings);
    if (m_panel && !m_panel->isBar()) {
        const PanelSize minimum = panel_placement::minimumSize(settings.previewVisible);
        m_panel->setMinimumSize(static_cast<int>(minimum.width), static_cast<int>(minimum.height));
        const PanelSize rounded{panel_placement::roundPoint(size.width),
                                panel_placement::roundPoint(size.height)};
        if (panel_placement::sizeDiffers({double(m_panel->width()), double(m_panel->height())}, rounded)) {
            m_panel->resize(static_cast<int>(rounded.width), static_cast<int>(rounded.height));
        }
        const ScreenLayout screens = layout();
        std::optional<std::size_t> index = screen_coordinates::indexOf(m_panel->screen());
        if (!index || m_deps.host.screens()) index = panel_placement::screenUnderPointer(screens);
        if (!index) index = screens.mainScreen;
        if (index && *index < screens.screens.size()) {
            const PanelRect frame = panelFrame();
            const double x = panel_placement::pulledBackX(frame, screens.screens[*index].visibleFrame);
            if (x != frame.x) setPanelFrame({x, frame.y, frame.width, frame.height});
        }
    }
    m_deps.mainQueue->async(m_lifetime, [this, size] {
        const PanelSettings& current = m_deps.viewModel.settings();
        if (current.windowWidth == size.width && current.windowHeight == size.height) return;
        writeSettings([&](PanelSettings& s) {
            s.windowWidth = size.width;
            s.windowHeight = size.height;
        });
    });
}

void PanelWindowController::activatePanel()
{
    m_panel->raise();
    // On X11 the keyboard comes with activation. The window manager honours a pager's request;
    // Qt's own request is the fallback.
    if (m_deps.applications) {
        RunningApplication self;
        self.processID = m_deps.applications->ownProcessID();
        self.windowID = m_panel->winId();
        m_deps.applications->activate(self);
    } else {
        m_panel->activateWindow();
    }
}

void PanelWindowController::showPanel()
{
    if (!m_panel) m_panel = makePanel();
    ClipboardPanelViewModel& model = m_deps.viewModel;
    if (model.isListLoaded() || isPanelVisible()) {
        m_openingGeneration = 0;
        putPanelOnScreen();
        return;
    }
    // Just after launch the first page may still be on its way: a panel mapped now would show an
    // empty list first. It waits for the page, made and hidden, without holding up the main thread.
    if (panelIsOpening()) return;
    const int generation = m_openingGeneration = ++m_lastOpeningGeneration;
    const auto show = [this, generation] {
        if (m_openingGeneration != generation) return;
        m_openingGeneration = 0;
        putPanelOnScreen();
    };
    model.list().whenLoaded(m_lifetime.bind(show));
    m_deps.mainQueue->after(kFirstPageWaitSeconds, m_lifetime, show);
}

void PanelWindowController::putPanelOnScreen()
{
    if (!m_panel) m_panel = makePanel();
    PanelWindow& panel = *m_panel;
    // Whatever can be done before the window is on the screen is: once it is mapped the main thread
    // should be free to paint it.
    if (m_keyFilter) m_keyFilter->install();
    m_deps.viewModel.prepareForPanelShow();
    // The desktop-wide click watcher opens a connection of its own, which takes tens of
    // milliseconds on a busy desktop: it starts once the first frame is painted.
    if (panel.isVisible()) {
        startClickWatcher();
    } else {
        connect(
            &panel, &PanelWindow::exposed, this,
            [this] {
                if (isPanelVisible() && !m_panelIsHiding) startClickWatcher();
            },
            Qt::SingleShotConnection);
    }
    if (panel.isBar()) {
        const PanelRect target = barFrame(std::nullopt);
        const bool wasVisible = panel.isVisible();
        const PanelRect start = offEdgeFrame(target, panel.displayMode());
        setPanelFrame(wasVisible ? target : start);
        panel.show();
        activatePanel();
        if (!wasVisible) {
            // Slides once the window is on the screen: geometry changes sent before the window
            // manager has placed a newly mapped window are overridden by that placement.
            const QRect end =
                screen_coordinates::toQt(target, screen_coordinates::primaryGeometry()).toRect();
            connect(
                &panel, &PanelWindow::exposed, &panel,
                [&panel, end] {
                    auto* animation = new QPropertyAnimation(&panel, "geometry", &panel);
                    animation->setDuration(static_cast<int>(kBarSlideInSeconds * 1000));
                    animation->setEasingCurve(QEasingCurve::OutCubic);
                    animation->setEndValue(end);
                    animation->start(QAbstractAnimation::DeleteWhenStopped);
                },
                Qt::SingleShotConnection);
        }
    } else {
        enforcePanelMinimumSize();
        const PanelSize wanted = panel_placement::openingSize(m_deps.viewModel.settings());
        if (panel_placement::sizeDiffers({double(panel.width()), double(panel.height())}, wanted)) {
            panel.resize(static_cast<int>(wanted.width), static_cast<int>(wanted.height));
        }
        positionPanel();
        panel.show();
        activatePanel();
    }
    Q_EMIT panelShown();
}

void PanelWindowController::prepareForPanelDismissal()
{
    ClipboardPanelViewModel& model = m_deps.viewModel;
    model.resetSearchStateForPanelDismissal();
    model.releaseLargeImages();
    if (m_keyFilter) m_keyFilter->remove();
    stopClickWatcher();
    model.setPointerOverSelectionBar(false);
}

void PanelWindowController::hide(std::optional<double> barSlideSeconds, std::function<void()> afterOrderOut)
{
    // A panel still waiting for the history never came on screen: it has no place or size to keep.
    if (std::exchange(m_openingGeneration, 0) == 0) {
        persistPanelOrigin();
        // The window manager runs a resize by the grip itself, so its end is not always seen here.
        persistPanelSize();
    }
    prepareForPanelDismissal();
    m_panelIsHiding = true;
    ClipboardPanelViewModel& model = m_deps.viewModel;
    model.setPinned(false);
    model.closeInlineEditors();
    QPointer<PanelWindow> panel = m_panel;
    const std::optional<RunningApplication> captured = m_capturedApp;
    const double slide = barSlideSeconds.value_or(kBarSlideOutSeconds);
    auto finish = [this, captured, afterOrderOut = std::move(afterOrderOut)] {
        m_panelIsHiding = false;
        if (captured && m_deps.applications) m_deps.applications->activate(*captured);
        if (afterOrderOut) afterOrderOut();
        Q_EMIT panelHidden();
    };
    model.list().fetchGlobalHistorySnapshot(
        m_lifetime.bind([this, panel, slide, finish = std::move(finish)](HistorySnapshot snapshot) mutable {
            m_deps.viewModel.setHistorySnapshotAtLastPanelClose(snapshot);
            m_deps.host.panelDidOrderOut();
            if (panel && panel->isBar() && panel->isVisible() && !m_slideOutInProgress) {
                slideOutBar(slide, [panel, finish = std::move(finish)]() mutable {
                    if (panel) panel->hide();
                    finish();
                });
                return;
            }
            if (panel) panel->hide();
            finish();
        }));
}

void PanelWindowController::slideOutBar(double seconds, std::function<void()> done)
{
    m_slideOutInProgress = true;
    const PanelRect frame = panelFrame();
    auto* animation = new QPropertyAnimation(m_panel.data(), "geometry", m_panel.data());
    animation->setDuration(static_cast<int>(seconds * 1000));
    animation->setEasingCurve(seconds > kBarSlideInSeconds ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    animation->setEndValue(screen_coordinates::toQt(offEdgeFrame(frame, m_panel->displayMode()),
                                                    screen_coordinates::primaryGeometry())
                               .toRect());
    // A panel destroyed meanwhile takes the animation with it; the hide still completes.
    QObject::connect(animation, &QObject::destroyed, this, [this, done]() mutable {
        m_slideOutInProgress = false;
        if (done) std::exchange(done, {})();
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool PanelWindowController::shouldKeepPanelVisibleAfterResigningKey() const
{
    if (!m_panel) return false;
    const ClipboardPanelViewModel& model = m_deps.viewModel;
    if (model.isDraggingOut() || model.isPinned() || model.savePanelOpen()) return true;
    const QWidget* active = QApplication::activeWindow();
    if (!active) return false;
    for (const QWidget* window = active; window; window = window->parentWidget()) {
        if (window == m_panel) return true;
    }
    return false;
}

void PanelWindowController::onResignedKey()
{
    if (!isPanelVisible() || m_panelIsHiding) return;
    // The new key window is known one turn later.
    m_deps.mainQueue->async(m_lifetime, [this] {
        if (!isPanelVisible() || m_panelIsHiding || shouldKeepPanelVisibleAfterResigningKey()) return;
        if (m_reclaimingAfterDialog) {
            activatePanel();
            return;
        }
        hide();
    });
}

void PanelWindowController::windowFlagsChanged()
{
    const bool open = m_deps.viewModel.savePanelOpen();
    if (!std::exchange(m_savePanelWasOpen, open) || open) return;
    // The window manager hands the keyboard of a closed dialog to whichever window it likes (the
    // window the panel was opened over, say), while the panel stays up: the panel asks for it back,
    // one turn later, once the dialog is gone. On a busy machine the window manager may move the
    // keyboard away only after that: a loss of the keyboard while it settles asks again rather than
    // hiding the panel.
    m_reclaimingAfterDialog = true;
    m_deps.mainQueue->async(m_lifetime, [this] {
        if (isPanelVisible() && !m_panelIsHiding) activatePanel();
    });
    m_deps.mainQueue->after(kDialogSettleSeconds, m_lifetime, [this] { m_reclaimingAfterDialog = false; });
}

bool PanelWindowController::isPointInsideOwnWindows(const QPoint& globalPoint) const
{
    const auto windows = QApplication::topLevelWidgets();
    return std::ranges::any_of(windows, [&](const QWidget* window) {
        return window->isVisible() && window->frameGeometry().contains(globalPoint);
    });
}

void PanelWindowController::startClickWatcher()
{
    if (!m_deps.clickWatcher) return;
    stopClickWatcher();
    m_clickWatcherRunning = m_deps.clickWatcher->start(m_lifetime.bind([this](const ObservedEvent& event) {
        if (event.type == ObservedEvent::Type::mouseDown) onClickSomewhere();
    }));
}

void PanelWindowController::stopClickWatcher()
{
    if (!m_clickWatcherRunning) return;
    m_clickWatcherRunning = false;
    m_deps.clickWatcher->stop();
}

void PanelWindowController::onClickSomewhere()
{
    if (!isPanelVisible() || m_panelIsHiding) return;
    const ClipboardPanelViewModel& model = m_deps.viewModel;
    if (model.isPinned() || model.savePanelOpen() || model.isDraggingOut()) return;
    if (isPointInsideOwnWindows(QCursor::pos())) return;
    hide();
}

void PanelWindowController::settingsChanged(const PanelSettings& current)
{
    const PanelSettings previous = std::exchange(m_appliedSettings, current);
    if (previous.panelDisplayMode != current.panelDisplayMode) {
        const bool wasVisible = isPanelVisible();
        destroyPanel();
        if (wasVisible) showPanel();
        return;
    }
    if (previous.previewVisible != current.previewVisible) resizePanelForPreviewToggle(current);
}

void PanelWindowController::lookChanged(const LookSettings& previous, const LookSettings& current)
{
    if (m_panel && previous.appearanceMode != current.appearanceMode)
        m_panel->applyAppearance(isDark(current.appearanceMode, m_deps.host));
}

void PanelWindowController::languageChanged()
{
    if (m_panel) titlePanel(*m_panel, m_deps.viewModel);
}

void PanelWindowController::systemAppearanceChanged()
{
    if (m_panel) m_panel->applyAppearance(isDark(m_deps.viewModel.look().appearanceMode, m_deps.host));
}

void PanelWindowController::screensChanged()
{
    if (!m_panel || !m_panel->isBar() || !isPanelVisible() || m_slideOutInProgress) return;
    const PanelRect current = panelFrame();
    const ScreenLayout screens = layout();
    std::optional<std::size_t> holding;
    for (std::size_t index = 0; index < screens.screens.size(); ++index) {
        const PanelRect& frame = screens.screens[index].frame;
        if (current.midX() >= frame.minX() && current.midX() < frame.maxX() &&
            current.midY() >= frame.minY() && current.midY() < frame.maxY()) {
            holding = index;
            break;
        }
    }
    const PanelRect target = barFrame(holding);
    if (target.width > 0 && target.height > 0) setPanelFrame(target);
}

void PanelWindowController::prepareForTermination()
{
    persistPanelOrigin();
    persistPanelSize();
    prepareForPanelDismissal();
}

} // namespace tulvo
