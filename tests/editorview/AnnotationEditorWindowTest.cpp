// The editor window: the size it opens at, its layout, and how each way of ending it reaches the
// host exactly once (or, for a failure, not at all while the editor stays open).

#include "EditorViewRowsFixture.h"

#include "annotation/AnnotationFileSaver.h"
#include "editorview/AnnotationCanvasView.h"
#include "editorview/AnnotationEditorWindow.h"
#include "editorview/AnnotationToolbar.h"
#include "fakes/FakeAnnotationSaveDialog.h"
#include "fakes/FakeToasts.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualExecutor.h"
#include "ui/PanelTheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace tulvo::editorview_rows_testing {

using editorview::AnnotationEditorWindow;
using editorview::AnnotationWindowController;

TEST(EditorWindowSizeTest, FitsTheImageIntoElevenHundredBySevenHundredTwentyWithRoomForTheToolbar)
{
    struct Case {
        QSizeF pixels;
        double scale;
        QSizeF expected;
    };
    const Case cases[] = {
        {{2880, 1800}, 2, {1100, 739.5}}, {{100, 100}, 2, {640, 460}}, {{3000, 500}, 1, {1100, 460}},
        {{800, 600}, 0.5, {800, 652}},    {{0.5, 800}, 1, {640, 772}}, {{1000, 600}, 1, {1000, 652}},
    };
    for (const Case& each : cases) {
        const QSizeF size = AnnotationWindowController::initialContentSize(each.pixels, each.scale);
        EXPECT_NEAR(size.width(), each.expected.width(), 0.01)
            << each.pixels.width() << "x" << each.pixels.height();
        EXPECT_NEAR(size.height(), each.expected.height(), 0.01)
            << each.pixels.width() << "x" << each.pixels.height();
    }
}

class EditorWindowTest : public RowsFixture {
protected:
    AnnotationWindowController& windows()
    {
        if (!m_windows)
            m_windows = std::make_unique<AnnotationWindowController>(
                AnnotationWindowController::Deps{.services = services(),
                                                 .toolbar = context(),
                                                 .saver = saver,
                                                 .feedback = feedback,
                                                 .isDark = [this] { return dark; }});
        return *m_windows;
    }

    void open(const QImage& image = plainImage(400, 300), double imageScale = 1)
    {
        windows().present(image, imageScale,
                          [this](const AnnotationResult& result) { results.push_back(result); });
    }

    // Runs what the main queue, the executor and Qt's own queue (closing windows) have waiting.
    void settle()
    {
        while (executor.runNext()) {
        }
        mainQueue->runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QString savePath() const { return saveFolder.filePath(QStringLiteral("marked.png")); }

    // One outcome, a save, whose PNG is what the file at savePath() holds.
    void expectOneSaveWritten()
    {
        ASSERT_EQ(results.size(), 1u);
        ASSERT_FALSE(results[0].isCancelled());
        EXPECT_EQ(results[0].finished->action, AnnotationAction::save);
        QFile written(savePath());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), results[0].finished->png);
    }

    FakeAnnotationSaveDialog dialog;
    ManualExecutor executor;
    QTemporaryDir saveFolder;
    AnnotationFileSaver saver{AnnotationFileSaver::Deps{.dialog = dialog,
                                                        .clock = clock,
                                                        .executor = executor,
                                                        .mainQueue = mainQueue,
                                                        .productName = QStringLiteral("Tulvo"),
                                                        .folder = saveFolder.path()}};
    std::vector<AnnotationResult> results;
    FakeToasts feedback;
    // What the failures told, in order (the toolbar's texts show their keys).
    std::vector<QString> errors() const
    {
        std::vector<QString> told;
        for (const FakeToasts::Toast& toast : feedback.toasts)
            told.push_back(toast.text);
        return told;
    }

private:
    std::unique_ptr<AnnotationWindowController> m_windows;
};

TEST_F(EditorWindowTest, OpensTitledAtItsContentSizeWithTheToolbarAboveTheCanvas)
{
    // Small enough for the test's screen, which is smaller than the largest opening size.
    open(plainImage(1500, 800), 2);
    AnnotationEditorWindow* window = windows().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("annotation.window.title"));
    EXPECT_EQ(window->size(), QSize(750, 460));
    EXPECT_EQ(window->minimumSize(), QSize(640, 460));
    EXPECT_EQ(window->canvas().minimumSize(), QSize(480, 360));
    EXPECT_LT(window->toolbar().geometry().top(), window->canvas().geometry().top());
    EXPECT_EQ(window->controller().document->scale(), 2);
    EXPECT_EQ(window->controller().document->base.size(), QSize(1500, 800));
    EXPECT_TRUE(results.empty());
}

TEST(EditorWindowPlacementTest, OpensCentredAndShrinksToTheScreensFreeAreaWithItsDecorations)
{
    struct Case {
        QSizeF content;
        QRect available;
        QMargins frame;
        QRect expected;
    };
    const Case cases[] = {
        // Room enough: the content size as asked, the whole window centred in the free area.
        {{1000, 652}, {0, 0, 1920, 1080}, {4, 40, 4, 4}, {460, 232, 1000, 652}},
        // A 1400 x 900 picture on a 1280 x 720 screen: title bar and bottom edge stay on screen.
        {{1100, 759.5}, {0, 0, 1280, 720}, {4, 40, 4, 4}, {90, 40, 1100, 676}},
        // A panel along the top leaves less room, further down.
        {{1100, 759.5}, {0, 30, 1280, 690}, {0, 0, 0, 0}, {90, 30, 1100, 690}},
        {{800, 652}, {1280, 0, 1024, 768}, {0, 0, 0, 0}, {1392, 58, 800, 652}},
    };
    for (const Case& each : cases) {
        const QRect geometry =
            AnnotationWindowController::openingGeometry(each.content, each.available, each.frame);
        EXPECT_EQ(geometry, each.expected) << each.content.width() << "x" << each.content.height();
        EXPECT_TRUE(each.available.contains(geometry.marginsAdded(each.frame)));
    }
}

TEST_F(EditorWindowTest, CopyAndPinDeliverTheFlattenedImageOnceAndCloseTheWindow)
{
    for (const AnnotationAction action : {AnnotationAction::copy, AnnotationAction::pin}) {
        results.clear();
        open();
        QPointer<AnnotationEditorWindow> window = windows().window();
        window->toolbar().onFinish(action);
        window->toolbar().onFinish(action);
        settle();
        ASSERT_EQ(results.size(), 1u);
        ASSERT_FALSE(results[0].isCancelled());
        EXPECT_EQ(results[0].finished->action, action);
        EXPECT_EQ(QImage::fromData(results[0].finished->png, "PNG").size(), QSize(400, 300));
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(windows().window(), nullptr);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(EditorWindowTest, TheToolbarsCancelAndTheCloseButtonBothDeliverCancelledOnce)
{
    open();
    windows().window()->toolbar().onCancel();
    settle();
    open();
    QPointer<AnnotationEditorWindow> second = windows().window();
    second->close();
    settle();
    EXPECT_EQ(results,
              (std::vector<AnnotationResult>{AnnotationResult::cancelled(), AnnotationResult::cancelled()}));
    EXPECT_TRUE(second.isNull());
}

TEST_F(EditorWindowTest, APictureLargerThanTheScreenOpensAWindowThatFitsOnIt)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    open(plainImage(available.width() + 600, available.height() + 400), 1);
    AnnotationEditorWindow* window = windows().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    EXPECT_TRUE(results.empty());
}

TEST_F(EditorWindowTest, AToolLetterTypedFirstInANewWindowChoosesItsTool)
{
    open();
    AnnotationEditorWindow* window = windows().window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(window->controller().tool(), AnnotationTool::arrow);
    QTest::keyClick(window->windowHandle(), Qt::Key_R);
    EXPECT_EQ(window->controller().tool(), AnnotationTool::rectangle);
}

TEST_F(EditorWindowTest, TheWindowAndItsQuestionTakeTheProgramsLightOrDarkLook)
{
    for (const bool isDark : {true, false}) {
        dark = isDark;
        open();
        QPointer<AnnotationEditorWindow> window = windows().window();
        const int lightness = window->palette().color(QPalette::Window).lightness();
        EXPECT_EQ(lightness < 64, isDark) << lightness;
        EXPECT_EQ(window->palette().color(QPalette::WindowText), PanelTheme(isDark).fgPrimary());

        addSelected(window->controller(), AnnotationTool::rectangle);
        window->close();
        ASSERT_NE(window->closeQuestion(), nullptr);
        EXPECT_EQ(window->closeQuestion()->palette().color(QPalette::Window),
                  window->palette().color(QPalette::Window));
        window->cancel();
        settle();
    }
}

class EditorWindowCloseTest : public EditorWindowTest {
protected:
    // Opens an editor, draws a mark in it and presses the close button; the question it asks.
    QMessageBox* closeWithAMark()
    {
        open();
        window = windows().window();
        addSelected(window->controller(), AnnotationTool::rectangle);
        window->close();
        return window ? window->closeQuestion() : nullptr;
    }

    void answer(QMessageBox& question, const QString& buttonKey)
    {
        for (QAbstractButton* button : question.buttons())
            if (button->text() == buttonKey) {
                button->click();
                settle();
                return;
            }
        ADD_FAILURE() << "no button " << buttonKey.toStdString();
    }

    QPointer<AnnotationEditorWindow> window;
};

TEST_F(EditorWindowCloseTest, WithoutMarksTheCloseButtonClosesAtOnce)
{
    open();
    window = windows().window();
    window->close();
    settle();
    EXPECT_EQ(results, (std::vector<AnnotationResult>{AnnotationResult::cancelled()}));
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorWindowCloseTest, WithMarksTheCloseButtonAsksAndKeepingThemLeavesTheEditorAsItWas)
{
    QMessageBox* question = closeWithAMark();
    ASSERT_NE(question, nullptr);
    settle();
    EXPECT_TRUE(results.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(question->text(), QStringLiteral("annotation.unsaved.title"));

    answer(*question, QStringLiteral("common.cancel"));
    EXPECT_TRUE(results.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->controller().document->elements.size(), 1u);
}

TEST_F(EditorWindowCloseTest, DiscardingTheMarksCancelsOnce)
{
    QMessageBox* question = closeWithAMark();
    ASSERT_NE(question, nullptr);
    answer(*question, QStringLiteral("annotation.unsaved.discard"));
    EXPECT_EQ(results, (std::vector<AnnotationResult>{AnnotationResult::cancelled()}));
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorWindowCloseTest, SavingTheMarksWritesTheFileBeforeTheWindowCloses)
{
    // A cancelled save dialog keeps the editor and its marks.
    dialog.answer.reset();
    QMessageBox* question = closeWithAMark();
    ASSERT_NE(question, nullptr);
    answer(*question, QStringLiteral("common.save"));
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(results.empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    dialog.answer = savePath();
    window->close();
    ASSERT_NE(window->closeQuestion(), nullptr);
    answer(*window->closeQuestion(), QStringLiteral("common.save"));
    expectOneSaveWritten();
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorWindowTest, OpeningAnotherEditorCancelsTheOneThatIsOpen)
{
    std::vector<AnnotationResult> first;
    windows().present(plainImage(200, 200), 1,
                      [&](const AnnotationResult& result) { first.push_back(result); });
    QPointer<AnnotationEditorWindow> earlier = windows().window();
    open();
    settle();
    EXPECT_EQ(first, (std::vector<AnnotationResult>{AnnotationResult::cancelled()}));
    EXPECT_TRUE(earlier.isNull());
    ASSERT_NE(windows().window(), nullptr);
    EXPECT_TRUE(results.empty());
}

TEST_F(EditorWindowTest, AnImageThatCannotBeMadeIsReportedAndTheEditorStaysOpen)
{
    LogCapture log(QStringLiteral("tulvo.editor.window"));
    open(QImage(), 1);
    QPointer<AnnotationEditorWindow> window = windows().window();
    window->toolbar().onFinish(AnnotationAction::copy);
    settle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(errors(), (std::vector<QString>{QStringLiteral("annotation.renderFailed")}));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].contains(QStringLiteral("copy")));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, SaveFinishesOnlyOnceTheFileIsWritten)
{
    dialog.answer = savePath();
    open();
    QPointer<AnnotationEditorWindow> window = windows().window();
    window->toolbar().onFinish(AnnotationAction::save);
    EXPECT_TRUE(results.empty());
    settle();
    expectOneSaveWritten();
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorWindowTest, ACancelledSaveDialogKeepsTheEditorOpen)
{
    dialog.answer.reset();
    open();
    QPointer<AnnotationEditorWindow> window = windows().window();
    window->toolbar().onFinish(AnnotationAction::save);
    settle();
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(errors().empty());
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(EditorWindowTest, AFailedWriteIsReportedAndTheUserCanSaveAgain)
{
    LogCapture log(QStringLiteral("tulvo.editor.window"));
    dialog.answer = saveFolder.filePath(QStringLiteral("missing/folder/marked.png"));
    open();
    QPointer<AnnotationEditorWindow> window = windows().window();
    window->toolbar().onFinish(AnnotationAction::save);
    settle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(errors(), (std::vector<QString>{QStringLiteral("toast.couldNotSave")}));
    EXPECT_EQ(log.lines().size(), 1u);
    ASSERT_FALSE(window.isNull());

    dialog.answer = savePath();
    window->toolbar().onFinish(AnnotationAction::save);
    settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].finished->action, AnnotationAction::save);
    EXPECT_TRUE(QFile::exists(savePath()));
}

TEST_F(EditorWindowTest, ASaveWritesAndReportsWhatItsPreparationMadeAndCopiesAreLeftAlone)
{
    // Prepared later, as a drop shadow drawn in the background is.
    std::vector<std::pair<QByteArray, std::function<void(const QByteArray&)>>> asked;
    const auto prepare = [&](const QByteArray& png, std::function<void(const QByteArray&)> done) {
        asked.emplace_back(png, std::move(done));
    };
    dialog.answer = savePath();
    windows().present(
        plainImage(400, 300), 1, [this](const AnnotationResult& result) { results.push_back(result); },
        prepare);
    QPointer<AnnotationEditorWindow> window = windows().window();
    window->toolbar().onFinish(AnnotationAction::save);
    // A second press while the first is prepared starts nothing more.
    window->toolbar().onFinish(AnnotationAction::save);
    settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(QImage::fromData(asked[0].first, "PNG").size(), QSize(400, 300));
    EXPECT_TRUE(dialog.asked.empty());
    const QByteArray prepared = asked[0].first + QByteArray("prepared");
    asked[0].second(prepared);
    settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], AnnotationResult::finishedWith(prepared, AnnotationAction::save));
    QFile written(savePath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), prepared);

    // A copy goes out as flattened; the preparation is for saves only.
    results.clear();
    windows().present(
        plainImage(400, 300), 1, [this](const AnnotationResult& result) { results.push_back(result); },
        prepare);
    windows().window()->toolbar().onFinish(AnnotationAction::copy);
    settle();
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(QImage::fromData(results[0].finished->png, "PNG").size(), QSize(400, 300));
}

TEST_F(EditorWindowTest, ASaveAnsweredAfterTheWindowClosedReportsNothingMore)
{
    dialog.holdsAnswers = true;
    dialog.answer = savePath();
    open();
    windows().window()->toolbar().onFinish(AnnotationAction::save);
    windows().window()->close();
    settle();
    dialog.answerHeld();
    settle();
    EXPECT_EQ(results, (std::vector<AnnotationResult>{AnnotationResult::cancelled()}));
    EXPECT_TRUE(errors().empty());
}

} // namespace tulvo::editorview_rows_testing
