#include "core/UTI.h"
#include "fakes/FakeMemoryPressure.h"
#include "fakes/FakePanelRequests.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/X11SuiteApplication.h"
#include "fakes/XvfbSession.h"
#include "interfacesettings/LookSettings.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"
#include "panelview/BarPanelView.h"
#include "panelview/ClipListPane.h"
#include "panelview/ClipboardPanelView.h"
#include "panelview/PanelTopBar.h"
#include "panelview/PreviewBottomBar.h"
#include "panelview/PreviewColumn.h"
#include "panelview/PreviewMoreMenu.h"
#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11ApplicationControl.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputWatcher.h"
#include "platform/x11/X11KeyMonitor.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"
#include "shell/PanelKeyFilter.h"
#include "shell/PanelPlacement.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowController.h"
#include "shell/ScreenCoordinates.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>

#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace tulvo::window_testing {

// The desktop-wide click watcher, counting what it delivers: the sentinel that a click has been seen.
class CountingWatcher final : public KeyEventMonitoring {
public:
    explicit CountingWatcher(std::unique_ptr<KeyEventMonitoring> inner) : m_inner(std::move(inner)) {}
    bool start(std::function<void(const ObservedEvent&)> onEvent) override
    {
        listening = m_inner->start([this, onEvent = std::move(onEvent)](const ObservedEvent& event) {
            if (event.type == ObservedEvent::Type::mouseDown) ++clicks;
            onEvent(event);
        });
        return listening;
    }
    void stop() override
    {
        listening = false;
        m_inner->stop();
    }
    bool isSecureEventInputEnabled() override { return false; }
    int clicks = 0;
    bool listening = false;

private:
    std::unique_ptr<KeyEventMonitoring> m_inner;
};

// Counts the key presses that reach a widget, modifier keys aside.
class KeyCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++presses;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The panel on a real X server with a window manager: the window opens with the keyboard and gives
// it back to the application the user came from. The application object lives on that server for
// the suite, and goes before the server does.
class PanelWindowX11Test : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        for (const char* tool : {"xdotool", "xmessage"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed";
            }
        }
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto connection = X11Connection::open();
        ASSERT_TRUE(connection) << connection.error().description().toStdString();
        auto control = X11ApplicationControl::open(
            *connection, std::make_shared<DesktopEntries>(QStringList{}, QString()));
        ASSERT_TRUE(control) << control.error().description().toStdString();
        applications = std::move(*control);
        inputWatcher = std::make_shared<X11InputWatcher>(*connection);

        executor->setRunsAtOnce(true);
        defaults = std::make_unique<UserDefaults>(folder.filePath(QStringLiteral("settings.json")));
        settingsStore = std::make_unique<SettingsStore>(*defaults);
        settingsService = std::make_unique<SettingsService>(*settingsStore);
        makeModel();
    }

    // The view model over the store, with the features in `features`; `settle`: once the store has
    // answered its first requests (otherwise they wait in the executor, as just after launch).
    void makeModel(bool settle = true)
    {
        PanelServices services;
        services.store = store;
        services.settings = settingsService.get();
        services.clock = clock;
        services.mainQueue = mainQueue;
        services.executor = executor;
        services.memoryPressure = memoryPressure;
        model = std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests(features));
        if (settle) pump();
    }

    void TearDown() override
    {
        controller.reset();
        clickWatcher.reset();
        model.reset();
        // Work still waiting on the clock (a search restart's debounce) holds parts of the graph.
        clock->advance(60);
        if (target) {
            target->kill();
            target->waitForFinished(5000);
        }
        target.reset();
    }

    // The panel's settings as `settings` has them (the tests change only the panel's group).
    void writePanelSettings(const PanelSettings& settings)
    {
        model->editPanelSettings([&](PanelSettings& current) { current = settings; });
    }

    // What the fixture answers for the application: the content it is given, the log it keeps and
    // the screens it sets.
    class Host final : public PanelWindowHost {
    public:
        explicit Host(PanelWindowX11Test& test) : m_test(test) {}
        std::function<std::unique_ptr<QWidget>(ClipboardPanelViewModel&)> rootView;
        std::unique_ptr<QWidget> makeRootView(ClipboardPanelViewModel& model) override
        {
            return rootView ? rootView(model) : std::make_unique<QWidget>();
        }
        bool systemIsDark() const override { return false; }
        void panelWillOpen() override {}
        void quit() override {}
        bool settingsHaveKeyboard() const override { return false; }
        void breadcrumb(const QString&) override {}
        void log(const QString& line) override { m_test.log.push_back(line); }
        std::optional<ScreenLayout> screens() const override
        {
            return m_test.screens ? m_test.screens : screen_coordinates::currentLayout();
        }

    private:
        PanelWindowX11Test& m_test;
    };

    void makeController(std::function<std::unique_ptr<QWidget>(ClipboardPanelViewModel&)> rootView = {})
    {
        host.rootView = std::move(rootView);
        controller = std::make_unique<PanelWindowController>(PanelWindowController::Deps{
            .viewModel = *model,
            .mainQueue = mainQueue,
            .applications = applications.get(),
            .clickWatcher = clickWatcher.get(),
            .host = host,
        });
    }

    // Lets Qt, the background work and the main queue run.
    void pump()
    {
        QCoreApplication::processEvents();
        for (int round = 0; round < 5; ++round) {
            executor->runAll();
            mainQueue->runPending();
        }
    }

    bool eventually(const std::function<bool()>& condition)
    {
        return waitUntil([&] {
            pump();
            return condition();
        });
    }

    static QString activeWindow()
    {
        return QString::fromLatin1(
                   runChild(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).output)
            .trimmed();
    }

    // Another application with a window, made active: the one the panel is opened over.
    QString startTarget()
    {
        target = std::make_unique<QProcess>();
        target->start(
            QStringLiteral("xmessage"),
            {QStringLiteral("-title"), QStringLiteral("TulvoPasteTarget"), QStringLiteral("target")});
        if (!target->waitForStarted(5000)) return {};
        const ChildRun search = runChild(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--sync"),
                                          QStringLiteral("--name"), QStringLiteral("^TulvoPasteTarget$")});
        const QString id = QString::fromLatin1(search.output).trimmed().section(u'\n', 0, 0);
        if (id.isEmpty() || !activateWindow(id)) return {};
        return id;
    }

    QString panelWindowID() const { return QString::number(controller->panel()->winId()); }

    // Opens the whole panel view in the window layout over the clips of the store, with the keyboard.
    ClipboardPanelView* openPanelView()
    {
        makeController([](ClipboardPanelViewModel& viewModel) {
            return std::make_unique<ClipboardPanelView>(viewModel);
        });
        controller->openPanel();
        if (!eventually([&] { return activeWindow() == panelWindowID(); })) return nullptr;
        if (!eventually([&] { return QApplication::activeWindow() == controller->panel(); })) return nullptr;
        return controller->panel()->findChild<ClipboardPanelView*>();
    }

    static void xdotool(const QStringList& arguments) { runChild(QStringLiteral("xdotool"), arguments); }
    static void pressKey(const QString& name) { xdotool({QStringLiteral("key"), name}); }
    static void clickAt(QPoint global, int button)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                 QStringLiteral("click"), QString::number(button)});
    }
    // The menu open now, if any.
    static QMenu* openMenu()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible() ? menu : nullptr;
    }

    static inline X11SuiteApplication x11{"tulvo_shell_tests"};

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeMemoryPressure> memoryPressure = std::make_shared<FakeMemoryPressure>();
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>(clock);
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<SettingsStore> settingsStore;
    std::unique_ptr<SettingsService> settingsService;
    FakePanelRequests requests;
    FeatureSet features = FakePanelRequests::allFeatures();
    std::unique_ptr<ClipboardPanelViewModel> model;
    std::unique_ptr<X11ApplicationControl> applications;
    OwnKeyEvents ownEvents;
    std::shared_ptr<X11InputWatcher> inputWatcher;
    std::unique_ptr<CountingWatcher> clickWatcher;
    Host host{*this};
    std::unique_ptr<PanelWindowController> controller;
    std::unique_ptr<QProcess> target;
    std::vector<QString> log;
    // The screens the controller sees; Qt's when none.
    std::optional<ScreenLayout> screens;
};

TEST_F(PanelWindowX11Test, OpensWithTheKeyboardAndEscapeGivesItBack)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    makeController([](ClipboardPanelViewModel&) { return std::make_unique<QLineEdit>(); });

    controller->openPanel();
    ASSERT_TRUE(controller->capturedApp());
    EXPECT_EQ(QString::number(controller->capturedApp()->windowID), targetID);
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }))
        << activeWindow().toStdString();
    ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() == controller->panel(); }));
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("toggle open frontmost=")))
        << log.front().toStdString();

    // Typed text reaches the panel; Escape there hides it and the target is active again.
    runChild(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("abc")});
    auto* field = qobject_cast<QLineEdit*>(controller->panel()->rootView());
    ASSERT_TRUE(eventually([&] { return field->text() == QStringLiteral("abc"); }));
    runChild(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible() && activeWindow() == targetID; }))
        << activeWindow().toStdString();
    EXPECT_FALSE(controller->panelIsHiding());
    EXPECT_TRUE(model->query().isEmpty());
}

TEST_F(PanelWindowX11Test, ToggleHidesAVisiblePanelAndReopensIt)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    makeController();
    int hidden = 0;
    QObject::connect(controller.get(), &PanelWindowController::panelHidden, [&] { ++hidden; });

    controller->togglePanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    controller->togglePanel();
    ASSERT_TRUE(eventually([&] { return hidden == 1 && activeWindow() == targetID; }));
    EXPECT_FALSE(controller->isPanelVisible());

    // The same window comes back, again with the keyboard.
    PanelWindow* first = controller->panel();
    controller->togglePanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    EXPECT_EQ(controller->panel(), first);
}

TEST_F(PanelWindowX11Test, AClickInAnotherApplicationClosesThePanelUnlessItIsPinned)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    clickWatcher = std::make_unique<CountingWatcher>(
        std::make_unique<X11KeyMonitor>(mainQueue, inputWatcher, clock, ownEvents, X11KeyMonitor::clicks));
    makeController([](ClipboardPanelViewModel&) { return std::make_unique<QLineEdit>(); });
    int hidden = 0;
    QObject::connect(controller.get(), &PanelWindowController::panelHidden, [&] { ++hidden; });
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    // The watcher starts once the panel's first frame is painted.
    ASSERT_TRUE(eventually([&] { return clickWatcher->listening; }));
    const QRect panel = controller->panel()->frameGeometry();
    const auto clickAt = [](QPoint point) {
        runChild(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                  QStringLiteral("click"), QStringLiteral("1")});
    };
    const QPoint outside = panel.left() > 20 ? QPoint(5, 5) : QPoint(1270, 790);

    // A click on the panel itself leaves it open.
    clickAt(panel.center());
    ASSERT_TRUE(eventually([&] { return clickWatcher->clicks >= 1; }));
    EXPECT_TRUE(controller->isPanelVisible());
    // Pinned, a click elsewhere leaves it open too.
    model->setPinned(true);
    clickAt(outside);
    ASSERT_TRUE(eventually([&] { return clickWatcher->clicks >= 2; }));
    EXPECT_TRUE(controller->isPanelVisible());
    EXPECT_EQ(hidden, 0);

    model->setPinned(false);
    clickAt(outside);
    ASSERT_TRUE(eventually([&] { return hidden == 1; }));
    EXPECT_FALSE(controller->isPanelVisible());
    EXPECT_TRUE(eventually([&] { return activeWindow() == targetID; }));
}

TEST_F(PanelWindowX11Test, KeysReachTheirActionsButNotWhileAnInputMethodComposes)
{
    store->addTextClips(1, 3);
    pump();
    makeController([](ClipboardPanelViewModel&) { return std::make_unique<QLineEdit>(); });
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    ASSERT_TRUE(eventually([&] { return QApplication::focusWidget() == controller->panel()->rootView(); }));
    ASSERT_EQ(model->items().size(), 3u);
    const ClipID first = model->items()[0].id;
    const ClipID second = model->items()[1].id;
    model->selectionRules().setSelectedID(first);
    const auto key = [](const char* name) {
        runChild(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(name)});
    };

    // While an input method shows uncommitted text, Down belongs to it: it reaches the field.
    KeyCounter reachingField;
    controller->panel()->rootView()->installEventFilter(&reachingField);
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QApplication::sendEvent(controller->panel()->rootView(), &composing);
    key("Down");
    ASSERT_TRUE(eventually([&] { return reachingField.presses == 1; }));
    EXPECT_EQ(model->state().selection.selection.selectedID, first);

    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(controller->panel()->rootView(), &committed);
    key("Down");
    ASSERT_TRUE(eventually([&] { return model->state().selection.selection.selectedID == second; }));
    key("ctrl+Return");
    key("Return");
    ASSERT_TRUE(eventually([&] { return requests.pasted().size() == 2; }));
    EXPECT_EQ(requests.pasted()[0], std::make_pair(second, true));
    EXPECT_EQ(requests.pasted()[1], std::make_pair(second, false));
    // The panel's keys were consumed; only the composed Down reached the field.
    EXPECT_EQ(reachingField.presses, 1);
    EXPECT_TRUE(std::ranges::any_of(log, [](const QString& line) {
        return line == QStringLiteral("Return keyCode=36 action=paste(plainText: true) settingsIsKey=false "
                                      "textInputActive=true modifiers=1048576");
    }));

    // Escape closes an open rename first, and only the next one hides the panel.
    model->clipEditing().setRenamingItemID(second);
    key("Escape");
    key("Escape");
    ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible(); }));
    EXPECT_FALSE(model->state().editing.renamingItemID);
}

TEST_F(PanelWindowX11Test, ABottomBarSlidesInAndOutOnTheScreenUnderThePointer)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    PanelSettings settings = model->settings();
    settings.panelDisplayMode = PanelDisplayMode::bottomBar;
    settings.barHeight = 300;
    writePanelSettings(settings);
    makeController();
    int hidden = 0;
    QObject::connect(controller.get(), &PanelWindowController::panelHidden, [&] { ++hidden; });

    controller->openPanel();
    // The virtual screen is 1280 × 800 and all of it is free: 8 points from the left, right and
    // bottom edges.
    const QRect target(8, 800 - 8 - 300, 1280 - 16, 300);
    ASSERT_TRUE(controller->panel()->isBar());
    EXPECT_GT(controller->panel()->geometry().top(), target.top()); // starts below its place
    ASSERT_TRUE(eventually([&] { return controller->panel()->geometry() == target; }));
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));

    controller->hide();
    EXPECT_TRUE(controller->panelIsHiding());
    ASSERT_TRUE(eventually([&] { return hidden == 1; }));
    EXPECT_FALSE(controller->isPanelVisible());
    EXPECT_FALSE(controller->panelIsHiding());
    EXPECT_TRUE(eventually([&] { return activeWindow() == targetID; }));
}

struct BarDrag {
    PanelDisplayMode mode;
    int dragBy; // downwards positive
    int height;
};

TEST_F(PanelWindowX11Test, ABarsHeightHandleResizesItWithinTheLimitsKeepingItsScreenEdge)
{
    // The virtual screen is 1280 x 800: a bar may be 240 to 560 high.
    const BarDrag drags[] = {
        {PanelDisplayMode::bottomBar, -60, 360}, {PanelDisplayMode::bottomBar, -900, 560},
        {PanelDisplayMode::bottomBar, 900, 240}, {PanelDisplayMode::topBar, 60, 360},
        {PanelDisplayMode::topBar, 900, 560},    {PanelDisplayMode::topBar, -900, 240},
    };
    for (const BarDrag& drag : drags) {
        PanelSettings settings = model->settings();
        settings.panelDisplayMode = drag.mode;
        settings.barHeight = 300;
        writePanelSettings(settings);
        makeController([](ClipboardPanelViewModel& viewModel) {
            return std::make_unique<ClipboardPanelView>(viewModel);
        });
        controller->openPanel();
        const bool bottom = drag.mode == PanelDisplayMode::bottomBar;
        const QRect placed(8, bottom ? 800 - 8 - 300 : 8, 1280 - 16, 300);
        ASSERT_TRUE(eventually([&] { return controller->panel()->geometry() == placed; }))
            << qPrintable(QDebug::toString(controller->panel()->geometry()));
        auto* root = controller->panel()->findChild<ClipboardPanelView*>();
        ASSERT_NE(root, nullptr);
        BarHeightHandle* handle = root->barPanel()->heightHandle();
        ASSERT_TRUE(handle->isVisible());
        const QPointF from = handle->mapToGlobal(QRectF(handle->rect()).center());
        const auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, handle->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(handle, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPointF(0, drag.dragBy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPointF(0, drag.dragBy), Qt::NoButton);
        const QRect resized(8, bottom ? placed.bottom() + 1 - drag.height : 8, placed.width(), drag.height);
        EXPECT_TRUE(eventually([&] { return controller->panel()->geometry() == resized; }))
            << drag.dragBy << " " << qPrintable(QDebug::toString(controller->panel()->geometry()));
        EXPECT_EQ(model->settings().barHeight, drag.height);
        controller->hide();
        ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible(); }));
        controller.reset();
    }
}

TEST_F(PanelWindowX11Test, AVisibleBarFollowsItsScreenWhenTheScreensChange)
{
    PanelSettings settings = model->settings();
    settings.panelDisplayMode = PanelDisplayMode::bottomBar;
    settings.barHeight = 300;
    writePanelSettings(settings);
    makeController();
    controller->openPanel();
    const QRect full(8, 800 - 8 - 300, 1280 - 16, 300);
    ASSERT_TRUE(eventually([&] { return controller->panel()->geometry() == full; }));

    // The screen shrinks to its top 1024 × 700 (placement coordinates count from the bottom).
    screens = ScreenLayout{
        {PanelScreen{PanelRect{0, 100, 1024, 700}, PanelRect{0, 100, 1024, 700}}}, PanelPoint{500, 500}, 0};
    controller->screensChanged();
    EXPECT_EQ(controller->panel()->geometry(), QRect(8, 700 - 8 - 300, 1024 - 16, 300));
}

TEST_F(PanelWindowX11Test, AWindowIsNotMovedWhenTheScreensChange)
{
    makeController();
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return controller->isPanelVisible(); }));
    const QRect before = controller->panel()->geometry();
    screens = ScreenLayout{
        {PanelScreen{PanelRect{0, 100, 1024, 700}, PanelRect{0, 100, 1024, 700}}}, PanelPoint{500, 500}, 0};
    controller->screensChanged();
    EXPECT_EQ(controller->panel()->geometry(), before);
}

// The desktop is reset before every test while windows of this program may still be listed by the
// window manager (their destruction not yet seen under load): the reset must not kill their client,
// which is this program's own connection to the display.
TEST_F(PanelWindowX11Test, TheDesktopResetLeavesThisProgramsOwnWindowsAndConnection)
{
    QWidget own;
    own.setWindowTitle(QStringLiteral("TulvoOwnWindow"));
    own.resize(200, 100);
    own.show();
    const ChildRun search =
        runChild(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--name"), QStringLiteral("^TulvoOwnWindow$")});
    ASSERT_FALSE(QString::fromLatin1(search.output).trimmed().isEmpty());
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());

    auto again = x11.acquire();
    ASSERT_TRUE(again) << again.error().toStdString();
    auto* native = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(xcb_connection_has_error(native->connection()), 0);
    // The other program's window is gone; this program's is still there.
    const auto named = [](const char* pattern) {
        return QString::fromLatin1(
                   runChild(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                        QString::fromLatin1(pattern)})
                       .output)
            .trimmed();
    };
    EXPECT_TRUE(eventually([&] { return named("^TulvoPasteTarget$").isEmpty(); }));
    EXPECT_FALSE(named("^TulvoOwnWindow$").isEmpty());
    EXPECT_TRUE(own.isVisible());
}

TEST_F(PanelWindowX11Test, RemembersThePositionOnHideAndHidesWhenAnotherWindowTakesTheKeyboard)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    PanelSettings settings = model->settings();
    settings.openWindowPosition = OpenWindowPosition::lastPosition;
    settings.previewVisible = false;
    settings.windowWidth = 400;
    settings.windowHeight = 300;
    // Stored on a screen to the right that is no longer there.
    settings.windowOriginX = 2000;
    settings.windowOriginY = 100;
    writePanelSettings(settings);
    makeController();
    int hidden = 0;
    QObject::connect(controller.get(), &PanelWindowController::panelHidden, [&] { ++hidden; });
    runChild(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("10"), QStringLiteral("10")});
    ASSERT_TRUE(eventually([] { return QCursor::pos() == QPoint(10, 10); }));

    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    // Centred on the only screen, 10 % of its height above the centre.
    EXPECT_EQ(controller->panel()->geometry(), QRect(440, 170, 400, 300));

    // The user moves it; another window taking the keyboard hides the panel and saves the place.
    controller->panel()->move(100, 200);
    ASSERT_TRUE(eventually([&] { return controller->panel()->geometry().topLeft() == QPoint(100, 200); }));
    ASSERT_TRUE(activateWindow(targetID));
    ASSERT_TRUE(eventually([&] { return hidden == 1; }));
    EXPECT_EQ(model->settings().windowOriginX, 100);
    EXPECT_EQ(model->settings().windowOriginY, 800 - 200 - 300);

    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    EXPECT_EQ(controller->panel()->geometry(), QRect(100, 200, 400, 300));

    // A size the user gave it is kept too.
    runChild(QStringLiteral("xdotool"),
             {QStringLiteral("windowsize"), panelWindowID(), QStringLiteral("520"), QStringLiteral("460")});
    ASSERT_TRUE(eventually([&] { return controller->panel()->size() == QSize(520, 460); }));
    controller->hide();
    ASSERT_TRUE(eventually([&] { return hidden == 2; }));
    EXPECT_EQ(model->settings().windowWidth, 520);
    EXPECT_EQ(model->settings().windowHeight, 460);
}

TEST_F(PanelWindowX11Test, ANewDisplayModeMakesANewPanelAndItsKeySwitchesBack)
{
    makeController();
    std::vector<PanelDisplayMode> requested;
    // As the application wires it: the key writes the mode, the settings change reaches the window.
    const auto follow = [&](const PanelSettings&, const PanelSettings& current) {
        controller->settingsChanged(current);
    };
    const Subscription followed = settingsService->subscribe<PanelSettings>(follow);
    const Subscription followedLook = settingsService->subscribe<LookSettings>(
        [&](const LookSettings& previous, const LookSettings& current) {
            controller->lookChanged(previous, current);
        });
    PanelSettings settings = model->settings();
    settings.panelDisplayMode = PanelDisplayMode::topBar;
    writePanelSettings(settings);
    pump();
    settings.panelDisplayMode = PanelDisplayMode::window;
    writePanelSettings(settings);
    pump();
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    const PanelWindow* windowPanel = controller->panel();
    EXPECT_FALSE(windowPanel->isBar());

    // Ctrl+L asks for the bar used last; the change rebuilds the visible panel as that bar.
    runChild(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+l")});
    ASSERT_TRUE(eventually([&] {
        return controller->panel() && controller->panel()->displayMode() == PanelDisplayMode::topBar;
    }));
    EXPECT_NE(controller->panel(), windowPanel);
    EXPECT_TRUE(controller->isPanelVisible());
    // A top bar 8 points below the top of the screen.
    ASSERT_TRUE(eventually([&] { return controller->panel()->geometry() == QRect(8, 8, 1264, 340); }));
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));

    // Dark appearance follows at once.
    model->editLook([](LookSettings& current) { current.appearanceMode = AppearanceMode::dark; });
    EXPECT_TRUE(controller->panel()->isDark());
}

TEST_F(PanelWindowX11Test, DrawsThePanelWhereThePlacementPutsIt)
{
    makeController([](ClipboardPanelViewModel&) {
        auto label = std::make_unique<QLabel>(QStringLiteral("Tulvo clipboard"));
        label->setAlignment(Qt::AlignCenter);
        return label;
    });
    PanelSettings settings = model->settings();
    settings.openWindowPosition = OpenWindowPosition::nearMouse;
    settings.previewVisible = false;
    settings.windowWidth = 400;
    settings.windowHeight = 320;
    writePanelSettings(settings);
    runChild(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("1000"), QStringLiteral("100")});
    ASSERT_TRUE(eventually([] { return QCursor::pos() == QPoint(1000, 100); }));

    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    // Right of the pointer there is no room for 400 points: the panel opens to its left, its top
    // edge 8 points below the pointer.
    EXPECT_EQ(controller->panel()->geometry(), QRect(1000 - 8 - 400, 108, 400, 320));

    QImage screen;
    ASSERT_TRUE(eventually([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixelColor(600, 120) == QColor(0xf6, 0xf6, 0xf7);
    }));
    // Outside the panel the desktop shows.
    EXPECT_NE(screen.pixelColor(590, 120), QColor(0xf6, 0xf6, 0xf7));
    if (const QByteArray path = qgetenv("TULVO_SHELL_SCREENSHOT"); !path.isEmpty()) {
        screen.save(QString::fromLocal8Bit(path));
    }
}

// The key commands of a feature the build lacks are left to whoever else wants the key; with the
// feature, each one asks the application.
TEST_F(PanelWindowX11Test, KeyCommandsOfAnAbsentFeaturePassThrough)
{
    struct Case {
        const char* name;
        Feature feature;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // How many requests of the feature the application has seen.
        std::function<std::size_t(const FakePanelRequests&)> asked;
    };
    const std::vector<Case> cases{
        {"Ctrl+I views the clip", Feature::quickLook, Qt::Key_I, Qt::ControlModifier,
         [](const FakePanelRequests& r) { return static_cast<std::size_t>(r.quickLookToggles); }},
        {"Ctrl+, opens the settings", Feature::settingsWindow, Qt::Key_Comma, Qt::ControlModifier,
         [](const FakePanelRequests& r) { return r.settingsOpenings.size(); }},
        {"Ctrl+E annotates an image", Feature::annotation, Qt::Key_E, Qt::ControlModifier,
         [](const FakePanelRequests& r) { return r.annotatedImages.size(); }},
        {"Ctrl+H hides or shows the pins", Feature::pinning, Qt::Key_H, Qt::MetaModifier,
         [](const FakePanelRequests& r) { return static_cast<std::size_t>(r.pinVisibilityToggles); }},
    };

    // One decodable image, the only clip, selected.
    QImage pixels(5, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(pixels.save(&buffer, "PNG"));
    ClipItem image;
    image.id = 1;
    image.kind = ClipKind::image;
    image.preview = QStringLiteral("image");
    image.lastUsedAt = image.createdAt = image.updatedAt = 1000.0;
    store->add(image);
    store->setRepresentations(1, {{UTI::png, png}});

    for (const Case& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (present ? "" : ", without the feature"));
            features =
                present ? FakePanelRequests::allFeatures() : FakePanelRequests::allFeaturesWithout(c.feature);
            makeModel();
            ASSERT_EQ(model->items().size(), 1u);
            model->selectionRules().setSelectedID(1);
            PanelWindow panel(PanelDisplayMode::window);
            PanelKeyFilter filter(*model, panel, {});
            const std::size_t before = c.asked(requests);

            QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
            EXPECT_EQ(filter.handleKeyPress(press), present);
            ASSERT_TRUE(eventually([&] { return c.asked(requests) == before + (present ? 1 : 0); }));
            pump();
            EXPECT_EQ(c.asked(requests), before + (present ? 1 : 0));
        }
    }
}

// While a menu of the panel is open it alone gets the keys: the arrows move its highlight and not the
// list's selection, Return chooses its highlighted item for the clip it was opened on, and Escape
// closes the menu, not the panel.
TEST_F(PanelWindowX11Test, AnOpenRowMenuTakesTheKeys)
{
    store->addTextClips(1, 3);
    for (ClipID id = 1; id <= 3; ++id)
        store->setRepresentations(id, {{UTI::plainText, QStringLiteral("clip %1").arg(id).toUtf8()}});
    pump();
    ClipboardPanelView* root = openPanelView();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(model->items().size(), 3u);
    const ClipID first = model->items()[0].id;
    ASSERT_TRUE(eventually([&] { return model->state().selection.selection.selectedID == first; }));
    ClipListPane& list = *root->listPane();
    clickAt(list.viewport()->mapToGlobal(list.rowRect(0).center().toPoint()), 3);
    QMenu* menu = nullptr;
    ASSERT_TRUE(eventually([&] { return (menu = openMenu()) != nullptr; }));
    const QString copy = panelText(model->texts(), QStringLiteral("menu.copy"));
    int moves = 0;
    while (!menu->activeAction() || menu->activeAction()->text() != copy) {
        ASSERT_LT(moves, menu->actions().size()) << "no Copy item";
        QAction* before = menu->activeAction();
        pressKey(QStringLiteral("Down"));
        ++moves;
        ASSERT_TRUE(eventually([&] { return menu->activeAction() != before; }));
    }
    EXPECT_EQ(model->state().selection.selection.selectedID, first);

    pressKey(QStringLiteral("Return"));
    ASSERT_TRUE(eventually([&] { return requests.clipboardWrites.size() == 1 && !openMenu(); }));
    EXPECT_EQ(requests.clipboardWrites[0],
              (std::vector<Representation>{{UTI::plainText, QStringLiteral("clip %1").arg(first).toUtf8()}}));
    EXPECT_TRUE(requests.pasted().empty());
    EXPECT_EQ(model->state().selection.selection.selectedID, first);

    clickAt(list.viewport()->mapToGlobal(list.rowRect(1).center().toPoint()), 3);
    ASSERT_TRUE(eventually([&] { return openMenu() != nullptr; }));
    pressKey(QStringLiteral("Escape"));
    ASSERT_TRUE(eventually([&] { return openMenu() == nullptr; }));
    // The panel's own Escape would have hidden it; a key it takes after the menu is gone shows it
    // still listens.
    const auto afterMenu = model->state().selection.selection.selectedID;
    pressKey(QStringLiteral("Down"));
    ASSERT_TRUE(eventually([&] { return model->state().selection.selection.selectedID != afterMenu; }));
    EXPECT_TRUE(controller->isPanelVisible());
}

// The rows the list listed when the first event of a type reached the object it watches.
class RowsWitness final : public QObject {
public:
    RowsWitness(const ClipboardPanelViewModel& model, QEvent::Type type) : m_model(model), m_type(type) {}
    std::optional<std::size_t> rows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type && !rows) rows = m_model.items().size();
        return QObject::eventFilter(watched, event);
    }

private:
    const ClipboardPanelViewModel& m_model;
    QEvent::Type m_type;
};

// Opened just after launch, before the store has listed the history, the panel waits for the first
// page and comes on screen with it: its first frame has the rows.
TEST_F(PanelWindowX11Test, TheFirstFrameHasTheRowsAlsoJustAfterLaunch)
{
    store->addTextClips(1, 30);
    makeModel(false);
    ASSERT_FALSE(model->isListLoaded());
    // The panel's content is watched from the moment it is made.
    RowsWitness atShow(*model, QEvent::Show);
    RowsWitness atFirstPaint(*model, QEvent::Paint);
    QPointer<ClipboardPanelView> root;
    makeController([&](ClipboardPanelViewModel& viewModel) {
        auto view = std::make_unique<ClipboardPanelView>(viewModel);
        view->installEventFilter(&atShow);
        view->listPane()->viewport()->installEventFilter(&atFirstPaint);
        root = view.get();
        return view;
    });
    controller->openPanel();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->panelIsOpening());
    EXPECT_FALSE(controller->isPanelVisible());

    ASSERT_TRUE(eventually([&] { return atFirstPaint.rows.has_value(); }));
    EXPECT_EQ(atShow.rows, std::optional<std::size_t>(30));
    EXPECT_EQ(atFirstPaint.rows, std::optional<std::size_t>(30));
    EXPECT_TRUE(controller->isPanelVisible());
    EXPECT_FALSE(controller->panelIsOpening());
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    ASSERT_TRUE(root);
    root->removeEventFilter(&atShow);
    root->listPane()->viewport()->removeEventFilter(&atFirstPaint);
}

// A store that does not answer holds the panel back only so long; the hotkey pressed again meanwhile
// leaves it closed.
TEST_F(PanelWindowX11Test, APanelWaitingForTheHistoryComesAfterTheLimitOrNotAtAllWhenToggledAgain)
{
    store->addTextClips(1, 3);
    // The store's answers go to a queue of the model's own that the test never runs.
    auto modelClock = std::make_shared<ManualClock>();
    PanelServices services;
    services.store = store;
    services.settings = settingsService.get();
    services.clock = modelClock;
    services.mainQueue = std::make_shared<ManualMainQueue>(modelClock);
    services.executor = executor;
    model = std::make_unique<ClipboardPanelViewModel>(std::move(services), requests.requests(features));
    makeController();
    controller->togglePanel();
    ASSERT_TRUE(controller->panelIsOpening());
    controller->togglePanel();
    EXPECT_FALSE(controller->panelIsOpening());
    clock->advance(PanelWindowController::kFirstPageWaitSeconds);
    mainQueue->runPending();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isPanelVisible());

    controller->togglePanel();
    ASSERT_TRUE(controller->panelIsOpening());
    clock->advance(PanelWindowController::kFirstPageWaitSeconds / 2);
    mainQueue->runPending();
    EXPECT_FALSE(controller->isPanelVisible());
    clock->advance(PanelWindowController::kFirstPageWaitSeconds / 2);
    mainQueue->runPending();
    EXPECT_TRUE(controller->isPanelVisible());
    EXPECT_FALSE(controller->panelIsOpening());
    EXPECT_TRUE(model->items().empty());
}

// Counts the events of one type that reach an object: the sentinel that the server's event arrived.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_type(type) {}
    int seen = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == m_type) ++seen;
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type m_type;
};

// The preview's "..." menu: the pointer's arrival opens it as a popup, a click on the button leaves
// it open, and hiding the panel closes it.
TEST_F(PanelWindowX11Test, TheMoreMenuOpensAsAPopupStaysOpenOnAClickAndClosesWithThePanel)
{
    store->addTextClips(1, 2);
    pump();
    ClipboardPanelView* root = openPanelView();
    ASSERT_NE(root, nullptr);
    PreviewMoreMenu* more = root->previewPane()->bottomBar()->moreMenu();
    ASSERT_TRUE(eventually([&] { return more->isVisible(); }));
    const QPoint button = more->mapToGlobal(more->rect().center());
    const auto moveTo = [](QPoint global) {
        xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    };
    moveTo(root->listPane()->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(eventually([&] { return QCursor::pos() != button; }));

    moveTo(button);
    ASSERT_TRUE(eventually([&] { return openMenu() != nullptr; }));
    QMenu* menu = more->currentMenu();
    ASSERT_EQ(openMenu(), menu);
    EXPECT_EQ(menu->windowType(), Qt::Popup);

    EventCounter releases(QEvent::MouseButtonRelease);
    qApp->installEventFilter(&releases);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(eventually([&] { return releases.seen > 0; }));
    qApp->removeEventFilter(&releases);
    pump();
    EXPECT_TRUE(more->isMenuOpen());
    EXPECT_EQ(openMenu(), menu);

    controller->hide();
    ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible(); }));
    EXPECT_FALSE(more->isMenuOpen());
    EXPECT_EQ(openMenu(), nullptr);
}

// The panel reopened under a pointer that rests where the "..." button appears: the server's entry
// reaches the button and opens nothing, so Escape pressed at once closes the panel (a menu opened by
// that entry would take the key); the pointer's first move opens the menu.
TEST_F(PanelWindowX11Test, APanelReopenedUnderARestingPointerOpensNoMenuAndEscapeClosesIt)
{
    store->addTextClips(1, 2);
    pump();
    ClipboardPanelView* root = openPanelView();
    ASSERT_NE(root, nullptr);
    PreviewMoreMenu* more = root->previewPane()->bottomBar()->moreMenu();
    ASSERT_TRUE(eventually([&] { return more->isVisible(); }));
    const QPoint button = more->mapToGlobal(more->rect().center());
    controller->hide();
    ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible(); }));
    xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y())});
    ASSERT_TRUE(eventually([&] { return QCursor::pos() == button; }));

    EventCounter entries(QEvent::Enter);
    more->installEventFilter(&entries);
    const auto reopen = [&] {
        const int before = entries.seen;
        controller->openPanel();
        return eventually([&] { return activeWindow() == panelWindowID() && entries.seen > before; });
    };
    ASSERT_TRUE(reopen());
    ASSERT_EQ(more->mapToGlobal(more->rect().center()), button) << "the panel opened elsewhere";
    pump();
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_FALSE(more->isMenuOpen());
    EXPECT_TRUE(more->isHovered());
    pressKey(QStringLiteral("Escape"));
    ASSERT_TRUE(eventually([&] { return !controller->isPanelVisible(); }));

    // Open again (whether the server reports another entry depends on what Qt last saw of the
    // pointer): its first move opens the menu.
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    EXPECT_EQ(openMenu(), nullptr);
    xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("1"),
             QStringLiteral("0")});
    ASSERT_TRUE(eventually([&] { return openMenu() != nullptr; }));
    EXPECT_EQ(openMenu(), more->currentMenu());
    more->removeEventFilter(&entries);
}

// A dialog of the panel closed: the window manager may give the keyboard to another window only after
// the panel asked for it back (on a busy machine). The panel stays and asks again instead of hiding.
TEST_F(PanelWindowX11Test, AKeyboardLostJustAfterAPanelDialogClosedIsAskedBackInsteadOfHidingThePanel)
{
    const QString targetID = startTarget();
    ASSERT_FALSE(targetID.isEmpty());
    makeController();
    int hidden = 0;
    QObject::connect(controller.get(), &PanelWindowController::panelHidden, [&] { ++hidden; });
    controller->openPanel();
    ASSERT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));

    // The dialog closes; before the panel's request for the keyboard is handled, the window
    // manager gives it to the other window, and the panel hears that it lost it.
    model->setSavePanelOpen(true);
    model->setSavePanelOpen(false);
    ASSERT_TRUE(activateWindow(targetID));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::processEvents();
        return !controller->panel()->isActiveWindow();
    }));
    EXPECT_TRUE(eventually([&] { return activeWindow() == panelWindowID(); }));
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(controller->isPanelVisible());

    // Once the window manager has settled, another window taking the keyboard hides the panel.
    clock->advance(PanelWindowController::kDialogSettleSeconds);
    ASSERT_TRUE(activateWindow(targetID));
    EXPECT_TRUE(eventually([&] { return hidden == 1; }));
}

} // namespace tulvo::window_testing
