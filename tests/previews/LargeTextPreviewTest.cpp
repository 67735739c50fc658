#include "previews/LargeTextPreview.h"

#include "codehighlight/CodeHighlighter.h"
#include "core/MainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualClock.h"
#include "fakes/WidgetTestApplication.h"
#include "previews/PreviewServices.h"
#include "previews/TextSearchMarks.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tulvo {
namespace large_text_preview_test {

// A main queue on the manual clock that also lets the test wait (with a deadline) for work handed to
// it from another thread, such as the highlighter's result.
class WaitableMainQueue final : public MainQueue {
public:
    explicit WaitableMainQueue(std::shared_ptr<ManualClock> clock) : m_clock(std::move(clock)) {}

    using MainQueue::async;
    void async(std::function<void()> work) override
    {
        m_clock->schedule(0, std::move(work));
        const std::lock_guard lock(m_mutex);
        ++m_posted;
        m_changed.notify_all();
    }
    Cancellable scheduleOnMain(double seconds, std::function<void()> work) override
    {
        return m_clock->schedule(seconds, std::move(work));
    }

    int posted() const
    {
        const std::lock_guard lock(m_mutex);
        return m_posted;
    }
    // Waits until more than `count` items have been posted with async(); false after 30 s.
    bool waitForPostsBeyond(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_posted > count; });
    }

private:
    std::shared_ptr<ManualClock> m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_posted = 0;
};

class LargeTextPreviewTest : public ::testing::Test {
protected:
    LargeTextPreviewTest()
    {
        testing::widgetApplication();
        services.mainQueue = queue;
        services.clock = clock;
        // A real worker thread: the highlight is waited for as it comes back from another thread.
        services.executor = std::make_shared<ThreadPoolExecutor>(1, "highlight-test");
        view = std::make_unique<LargeTextPreview>(services);
        view->resize(420, 260);
        view->show();
    }

    void show(const QString& text, std::int64_t token, bool isCode = false, const QString& needle = {})
    {
        view->update(LargeTextPreviewInput{text, isCode, token, needle});
    }

    // Moves past the highlight delay and waits for the highlighter's answer to be applied.
    void finishHighlight()
    {
        const int before = queue->posted();
        clock->advance(LargeTextPreview::highlightDelaySeconds);
        ASSERT_TRUE(queue->waitForPostsBeyond(before)) << "the highlighter never answered";
        clock->advance(0);
    }

    QPlainTextEdit& edit() { return *view->textView(); }
    QTextDocument& document() { return *edit().document(); }

    // The colour the highlight gave the character at `position`; invalid when none.
    QColor colorAt(int position)
    {
        const QTextBlock block = document().findBlock(position);
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            const int offset = position - block.position();
            if (range.start <= offset && offset < range.start + range.length)
                return range.format.foreground().color();
        }
        return {};
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<WaitableMainQueue> queue = std::make_shared<WaitableMainQueue>(clock);
    PreviewServices services;
    std::unique_ptr<LargeTextPreview> view;
};

TEST_F(LargeTextPreviewTest, AppendsOnlyTheTailOfAGrowingTextAndStartsOverForANewToken)
{
    show(QStringLiteral("first line\nsecond"), 1);
    // A sentinel on the first paragraph: it survives an append, not a fresh render.
    document().firstBlock().setUserState(42);
    struct Change {
        int position, removed, added;
    };
    std::vector<Change> changes;
    QObject::connect(&document(), &QTextDocument::contentsChange, [&](int position, int removed, int added) {
        changes.push_back({position, removed, added});
    });

    show(QStringLiteral("first line\nsecond half\r\nthird"), 1);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("first line\nsecond half\nthird"));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].position, 17);
    EXPECT_EQ(changes[0].removed, 0);
    EXPECT_EQ(changes[0].added, 11);
    EXPECT_EQ(document().firstBlock().userState(), 42);

    // The same text again changes nothing.
    show(QStringLiteral("first line\nsecond half\r\nthird"), 1);
    EXPECT_EQ(changes.size(), 1u);

    // A shorter text of the same content is shown again in full.
    show(QStringLiteral("first"), 1);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("first"));
    EXPECT_NE(document().firstBlock().userState(), 42);

    document().firstBlock().setUserState(7);
    show(QStringLiteral("first and more"), 2);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("first and more"));
    EXPECT_NE(document().firstBlock().userState(), 7);
}

TEST_F(LargeTextPreviewTest, ALineBreakSplitBetweenChunksStaysOneBreak)
{
    show(QStringLiteral("one\r"), 1);
    show(QStringLiteral("one\r\ntwo\rthree"), 1);
    EXPECT_EQ(edit().toPlainText(), QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(document().blockCount(), 3);
}

TEST(LineNumberRulerTest, CountsLinesAndSizesForTheirDigits)
{
    testing::widgetApplication();
    struct Case {
        QString text;
        int lines;
    };
    for (const Case& c : {Case{QString(), 1}, Case{QStringLiteral("a"), 1}, Case{QStringLiteral("a\n"), 2},
                          Case{QStringLiteral("a\r\nb\r\nc"), 3}, Case{QStringLiteral("a\nb\nc"), 3},
                          Case{QStringLiteral("a\rb"), 2}, Case{QStringLiteral("\n\n\n"), 4}})
        EXPECT_EQ(LineNumberRuler::lineCount(c.text), c.lines) << c.text.toStdString();

    const QFont font = CodeHighlighter::monospacedFont(11);
    const int two = LineNumberRuler::thickness(9, font);
    EXPECT_EQ(LineNumberRuler::thickness(1, font), two);
    EXPECT_EQ(LineNumberRuler::thickness(10, font), two);
    EXPECT_EQ(LineNumberRuler::thickness(99, font), two);
    EXPECT_GT(LineNumberRuler::thickness(100, font), two);
    EXPECT_EQ(LineNumberRuler::thickness(100, font), LineNumberRuler::thickness(999, font));
    EXPECT_EQ(two, int(std::ceil(QFontMetricsF(font).horizontalAdvance(QStringLiteral("88")))) + 14);
}

TEST_F(LargeTextPreviewTest, CodeGetsARulerThatFollowsTheLineCountAndLosesItWhenNotCode)
{
    QString lines;
    for (int i = 1; i <= 9; ++i)
        lines += QStringLiteral("x = %1\n").arg(i);
    show(lines.chopped(1), 1, true);
    const int twoDigits = view->rulerWidth();
    EXPECT_GT(twoDigits, 14);
    EXPECT_TRUE(QFontInfo(edit().font()).fixedPitch());

    QString crlf = lines;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    show(crlf + QString(90, u'\n'), 2, true);
    EXPECT_EQ(document().blockCount(), 100);
    EXPECT_GT(view->rulerWidth(), twoDigits);

    show(lines, 1, false);
    EXPECT_EQ(view->rulerWidth(), 0);
    EXPECT_FALSE(view->isHighlighted());
}

TEST_F(LargeTextPreviewTest, HighlightsCodeAfterTheDelayOnItsOwnThread)
{
    const QString code = QStringLiteral("int main() {\n    return 0; // done\n}");
    show(code, 1, true);
    clock->advance(LargeTextPreview::highlightDelaySeconds - 0.01);
    EXPECT_EQ(queue->posted(), 0);
    EXPECT_FALSE(view->isHighlighted());

    finishHighlight();
    ASSERT_TRUE(view->isHighlighted());
    const auto palette = CodeHighlighter::Palette::forAppearance(false);
    EXPECT_EQ(colorAt(0), palette.color(CodeHighlighter::TokenClass::type));
    EXPECT_EQ(colorAt(4), palette.color(CodeHighlighter::TokenClass::call));
    EXPECT_EQ(colorAt(int(code.indexOf(QStringLiteral("// done")))),
              palette.color(CodeHighlighter::TokenClass::comment));

    // Plain text stays plain.
    show(QStringLiteral("int main"), 2, false);
    clock->advance(1);
    EXPECT_FALSE(view->isHighlighted());
    EXPECT_FALSE(colorAt(0).isValid());
}

TEST_F(LargeTextPreviewTest, DropsAHighlightThatArrivesForAnotherClip)
{
    show(QStringLiteral("let a = 1"), 1, true);
    const int before = queue->posted();
    clock->advance(LargeTextPreview::highlightDelaySeconds);
    // The highlighter is working on clip 1 when clip 2 comes in.
    show(QStringLiteral("let b = 2"), 2, true);
    ASSERT_TRUE(queue->waitForPostsBeyond(before));
    clock->advance(0);
    EXPECT_FALSE(view->isHighlighted());
    EXPECT_FALSE(colorAt(0).isValid());

    // Clip 2's own highlight still comes.
    finishHighlight();
    EXPECT_TRUE(view->isHighlighted());
}

TEST_F(LargeTextPreviewTest, CodeAboveTheLimitStaysPlainAndCancelsAPendingHighlight)
{
    QString exactly;
    while (exactly.size() < LargeTextPreview::maxHighlightedCharacters)
        exactly += QStringLiteral("a ");
    exactly.truncate(LargeTextPreview::maxHighlightedCharacters);
    show(exactly, 1, true);
    finishHighlight();
    EXPECT_TRUE(view->isHighlighted());

    show(QStringLiteral("let x = 1"), 2, true);
    // Grown past the limit before the delay ran out: nothing is started at all.
    show(QStringLiteral("let x = 1") + exactly, 2, true);
    const int before = queue->posted();
    clock->advance(1);
    EXPECT_EQ(queue->posted(), before);
    EXPECT_FALSE(view->isHighlighted());
}

TEST_F(LargeTextPreviewTest, MarksMatchesIgnoringCaseInTheColourOfTheAppearance)
{
    show(QStringLiteral("Apple pie, apple tart and APPLE juice"), 1, false, QStringLiteral("apple"));
    EXPECT_EQ(view->markedMatchCount(), 3);
    QList<QTextEdit::ExtraSelection> marks = edit().extraSelections();
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[2].cursor.selectedText(), QStringLiteral("APPLE"));
    EXPECT_NEAR(marks[0].format.background().color().alphaF(), 0.5, 0.005);

    view->setTheme(PanelTheme(true));
    marks = edit().extraSelections();
    ASSERT_EQ(marks.size(), 3);
    EXPECT_NEAR(marks[0].format.background().color().alphaF(), 0.38, 0.005);

    show(QStringLiteral("Apple pie, apple tart and APPLE juice"), 1, false, QString());
    EXPECT_EQ(view->markedMatchCount(), 0);
    EXPECT_TRUE(edit().extraSelections().isEmpty());

    // Above 200,000 characters nothing is marked, and earlier marks go.
    show(QStringLiteral("apple"), 2, false, QStringLiteral("apple"));
    EXPECT_EQ(view->markedMatchCount(), 1);
    show(QStringLiteral("apple") + QStringLiteral("\n").repeated(LargeTextPreview::maxMarkedCharacters), 2,
         false, QStringLiteral("apple"));
    EXPECT_EQ(view->markedMatchCount(), 0);
}

TEST_F(LargeTextPreviewTest, ScrollsToTheFirstMatchOncePerContentAndNeedle)
{
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    const QString withTarget = text + QStringLiteral("the needle is here\n");
    QScrollBar& bar = *edit().verticalScrollBar();

    show(text, 1, false, QStringLiteral("needle"));
    EXPECT_EQ(bar.value(), 0);
    // The match arrives with a later chunk: the view goes to it then.
    show(withTarget, 1, false, QStringLiteral("needle"));
    EXPECT_GT(bar.value(), 0);

    // Scrolled back by the user, the view stays put for the same content and needle.
    bar.setValue(0);
    show(withTarget + QStringLiteral("more\n"), 1, false, QStringLiteral("needle"));
    EXPECT_EQ(bar.value(), 0);

    // A new needle, or new content, scrolls again.
    show(withTarget + QStringLiteral("more\n"), 1, false, QStringLiteral("needle is"));
    EXPECT_GT(bar.value(), 0);
    bar.setValue(0);
    show(withTarget, 2, false, QStringLiteral("needle is"));
    EXPECT_GT(bar.value(), 0);
}

TEST_F(LargeTextPreviewTest, SwitchingTheAppearanceRehighlightsInTheOtherPalette)
{
    show(QStringLiteral("return 1"), 1, true);
    finishHighlight();
    EXPECT_EQ(colorAt(0),
              CodeHighlighter::Palette::forAppearance(false).color(CodeHighlighter::TokenClass::keyword));
    view->setTheme(PanelTheme(true));
    EXPECT_FALSE(view->isHighlighted());
    finishHighlight();
    EXPECT_EQ(colorAt(0),
              CodeHighlighter::Palette::forAppearance(true).color(CodeHighlighter::TokenClass::keyword));
}

} // namespace large_text_preview_test
} // namespace tulvo
