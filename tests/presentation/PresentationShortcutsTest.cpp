#include "PresentationControllerFixture.h"

#include "presentation/PresentationPreferences.h"

namespace tulvo::presentation_testing {

namespace {

// Key codes of the ANSI layout.
constexpr std::uint16_t kA = 0;
constexpr std::uint16_t kS = 1;
constexpr std::uint16_t kZ = 6;
constexpr std::uint16_t kC = 8;
constexpr std::uint16_t kB = 11;
constexpr std::uint16_t kE = 14;
constexpr std::uint16_t kP = 35;
constexpr std::uint16_t kH = 4;
constexpr std::uint16_t kFour = 21;
constexpr std::uint16_t kTwo = 19;
constexpr std::uint16_t kRightBracket = 30;

} // namespace

class PresentationShortcutsTest : public PresentationControllerFixture {
public:
    PresentationShortcutsTest()
    {
        PresentationPreferences::setScope(service(), PresentationScope::allScreens);
    }
};

TEST_F(PresentationShortcutsTest, PassingThroughLeavesEveryKeyToTheApplicationsBelow)
{
    controller().start(false);
    for (const std::uint16_t keyCode : {KeyCodes::escape, kP, KeyCodes::tab, kZ})
        EXPECT_FALSE(key(keyCode)) << keyCode;
    EXPECT_FALSE(key(kS, KeyFlags::command));
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::freehand);
    EXPECT_TRUE(toasts.toasts.empty());
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
}

TEST_F(PresentationShortcutsTest, EscapeFirstClearsTheSelectionThenStopsDrawing)
{
    controller().start(true);
    surface(1).drawStroke();
    surface(1).canvas().selectAllElements();
    EXPECT_TRUE(key(KeyCodes::escape));
    EXPECT_FALSE(surface(1).canvas().hasSelection());
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_TRUE(key(KeyCodes::escape));
    EXPECT_EQ(controller().mode(), PresentationInputMode::passthrough);
}

TEST_F(PresentationShortcutsTest, SingleKeysPickToolsAndToggles)
{
    controller().start(true);
    EXPECT_TRUE(key(kE));
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::eraser);
    EXPECT_EQ(surface(2).canvas().tool, annotation::AnnotationTool::eraser);
    EXPECT_TRUE(key(kH));
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::highlighter);
    EXPECT_TRUE(key(kB));
    EXPECT_EQ(controller().toolbarModel().backdrop(), LiveAnnotationBackdrop::whiteboard);
    EXPECT_TRUE(key(kZ));
    EXPECT_NE(windows.magnifier, nullptr);
    EXPECT_TRUE(PresentationPreferences::magnifierEnabled(settings()));
    EXPECT_TRUE(key(kTwo));
    EXPECT_TRUE(PresentationPreferences::effect(settings(), PresentationEffect::spotlight, target));
    EXPECT_TRUE(controller().toolbarModel().effectsOn());
    EXPECT_TRUE(key(KeyCodes::tab));
    EXPECT_EQ(controller().toolbarModel().color(), annotation::colors::yellow);
    EXPECT_TRUE(key(KeyCodes::tab, KeyFlags::shift));
    EXPECT_EQ(controller().toolbarModel().color(), annotation::colors::red);

    // With any modifier held, Caps Lock included, single letters are not shortcuts.
    EXPECT_FALSE(key(kP, PresentationKeyPress::kCapsLock));
    EXPECT_FALSE(key(kP, KeyFlags::option));
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::highlighter);
}

TEST_F(PresentationShortcutsTest, ShiftEClearsTheCanvasUnderThePointerAndCtrlZUndoesIt)
{
    controller().start(true);
    surface(1).drawStroke();
    surface(2).drawStroke();
    desktop.pointer = QPoint(2000, 500);

    EXPECT_TRUE(key(kE, KeyFlags::shift));
    EXPECT_FALSE(surface(2).canvas().hasStrokes());
    EXPECT_TRUE(surface(1).canvas().hasStrokes());
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::freehand);

    EXPECT_TRUE(key(kZ, KeyFlags::command));
    EXPECT_TRUE(surface(2).canvas().hasStrokes());
    EXPECT_TRUE(key(kZ, KeyFlags::command | KeyFlags::shift));
    EXPECT_FALSE(surface(2).canvas().hasStrokes());
    // Only exactly those modifiers undo.
    EXPECT_FALSE(key(kZ, KeyFlags::command | KeyFlags::option));
    EXPECT_FALSE(surface(2).canvas().hasStrokes());
}

TEST_F(PresentationShortcutsTest, CommandKeysActOnTheCanvasUnderThePointerElseTheFirst)
{
    controller().start(true);
    surface(1).drawStroke();
    desktop.pointer = QPoint(-400, -400);

    // Nothing selected: the copy is not ours to report, so the key goes on.
    EXPECT_FALSE(key(kC, KeyFlags::command));
    EXPECT_TRUE(key(kA, KeyFlags::command));
    EXPECT_TRUE(surface(1).canvas().hasSelection());
    EXPECT_TRUE(key(kC, KeyFlags::command));
    EXPECT_TRUE(key(kRightBracket, KeyFlags::command | KeyFlags::shift));

    // Delete and the arrows need a selection.
    const auto before = surface(1).canvas().document().elements.front().geometry;
    EXPECT_TRUE(key(KeyCodes::rightArrow, KeyFlags::shift));
    EXPECT_NE(surface(1).canvas().document().elements.front().geometry, before);
    EXPECT_TRUE(key(KeyCodes::deleteBackward));
    EXPECT_FALSE(surface(1).canvas().hasStrokes());
    EXPECT_FALSE(controller().toolbarModel().hasInk());
    EXPECT_FALSE(key(KeyCodes::leftArrow));
    EXPECT_FALSE(key(KeyCodes::deleteBackward));
}

TEST_F(PresentationShortcutsTest, KeysBelongToAnOpenTextField)
{
    controller().start(true);
    controller().applyTool(annotation::AnnotationTool::text);
    LiveAnnotationCanvas& canvas = surface(1).canvas();
    canvas.mouseDown(LivePointerEvent{{300, 300}, {}, 1});
    canvas.mouseUp(LivePointerEvent{{300, 300}, {}, 1});
    ASSERT_TRUE(canvas.isEditingText());
    for (const std::uint16_t keyCode : {KeyCodes::escape, KeyCodes::tab, kP})
        EXPECT_FALSE(key(keyCode)) << keyCode;
    EXPECT_EQ(controller().mode(), PresentationInputMode::annotate);
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::text);
}

TEST_F(PresentationShortcutsTest, TheKeyDisplayKeyDoesNothingWhereItIsNotOffered)
{
    target = BuildTarget{BuildProduct::tulvo, BuildChannel::appStore};
    controller().start(true);
    EXPECT_FALSE(key(kFour));
    EXPECT_FALSE(PresentationPreferences::effect(settings(), PresentationEffect::keyDisplay,
                                                 BuildTarget{BuildProduct::tulvo, BuildChannel::direct}));
}

TEST_F(PresentationShortcutsTest, TheDesktopWatcherLeavesKeysTypedIntoOurSurfacesToThem)
{
    controller().start(true);
    // Typed into another application: the shortcut acts (and the key still reaches it).
    globalKey(kH);
    EXPECT_EQ(controller().toolbarModel().tool(), annotation::AnnotationTool::highlighter);

    // Typed into a surface: the surface hands it over itself, so the desktop's copy is not
    // handled a second time.
    surface(2).keyWindow = true;
    globalKey(kB);
    EXPECT_EQ(controller().toolbarModel().backdrop(), LiveAnnotationBackdrop::none);
    EXPECT_TRUE(key(kB));
    EXPECT_EQ(controller().toolbarModel().backdrop(), LiveAnnotationBackdrop::whiteboard);
}

TEST_F(PresentationShortcutsTest, CtrlSSavesASnapshotOfTheDisplayUnderThePointer)
{
    controller().start(true);
    surface(2).drawStroke();
    desktop.pointer = QPoint(2000, 500);
    EXPECT_TRUE(key(kS, KeyFlags::command | KeyFlags::shift));
    ASSERT_EQ(snapshots.size(), 1u);
    QImage image;
    ASSERT_TRUE(image.loadFromData(snapshots.front(), "PNG"));
    EXPECT_EQ(image.size(), kRightDisplay.frame.size());
}

} // namespace tulvo::presentation_testing
