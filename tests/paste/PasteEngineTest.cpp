#include "paste/PasteEngine.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "system/SecurityScopedFileAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace tulvo {

inline void PrintTo(const PasteEngine::Result& result, std::ostream* out)
{
    *out << result.description().toStdString();
}

namespace paste_engine_test {

const QString sourceMarker = QStringLiteral("org.nspasteboard.source");
const QString transientMarker = QStringLiteral("org.nspasteboard.TransientType");

PasteEngine::Clip textClip(const QString& text)
{
    return {Representation{UTI::plainText, text.toUtf8()}};
}

// The plain text of the first item on the clipboard, or "<none>".
QString firstItemText(const std::vector<GeneralPasteboard::Item>& items)
{
    if (items.empty()) return QStringLiteral("<none>");
    for (const Representation& representation : items.front())
        if (representation.uti == UTI::plainText) return QString::fromUtf8(representation.data);
    return QStringLiteral("<none>");
}

std::vector<QString> typesOf(const GeneralPasteboard::Item& item)
{
    std::vector<QString> types;
    for (const Representation& representation : item)
        types.push_back(representation.uti);
    return types;
}

// A clipboard that refuses any write holding a given type, as when the platform cannot take an item.
class RefusingPasteboard final : public GeneralPasteboard {
public:
    explicit RefusingPasteboard(QString refusedType) : m_refusedType(std::move(refusedType)) {}

    int changeCount() const override { return m_changeCount; }
    std::vector<std::vector<QString>> itemTypes() override { return {}; }
    std::optional<QByteArray> data(std::size_t, const QString&) override { return std::nullopt; }
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override
    {
        for (const Item& item : items)
            for (const Representation& representation : item)
                if (representation.uti == m_refusedType) return std::nullopt;
        ++m_changeCount;
        if (beforeVisible) beforeVisible(m_changeCount);
        m_items = items;
        return m_changeCount;
    }

    const std::vector<Item>& items() const { return m_items; }

private:
    QString m_refusedType;
    int m_changeCount = 500;
    std::vector<Item> m_items;
};

} // namespace paste_engine_test

class PasteEngineTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ownPid = 4242;
    static constexpr std::int32_t editorPid = 100;

    PasteEngineTest()
    {
        editor.processID = editorPid;
        editor.bundleID = QStringLiteral("com.example.editor");
        editor.name = QStringLiteral("Editor");
        RunningApplication self;
        self.processID = ownPid;
        self.bundleID = QStringLiteral("app.tulvo");
        self.name = QStringLiteral("Tulvo");
        applications.addApplication(editor);
        applications.addApplication(self);
        applications.setOwnProcessID(ownPid);
        // The panel is open: the program itself is in front and holds the focus.
        applications.bringToFront(ownPid);
        applications.setActivationDelay(*clock, 0);
        posting.setOnPost([this](const PostedKeyEvent& posted) {
            if (posted.event.isKeyDown)
                textAtKeyDown.push_back(paste_engine_test::firstItemText(pasteboard.items()));
        });
        engine = makeEngine(BuildTarget::tulvoDirect);
    }

    void SetUp() override
    {
        TulvoLog::setSink([this](const QString& line) { logLines.push_back(line); });
    }
    void TearDown() override { TulvoLog::setSink({}); }

    std::unique_ptr<PasteEngine> makeEngine(BuildTarget target)
    {
        keystroke = std::make_unique<SyntheticKeystroke>(applications, posting, target);
        return std::make_unique<PasteEngine>(pasteboard, ledger, fileAccess, applications, posting,
                                             *keystroke, queue, *clock, target);
    }

    PasteEngine::ResultHandler recordResult()
    {
        return [this](const PasteEngine::Result& result) {
            results.push_back(result);
            resultTimes.push_back(clock->uptime() - startUptime);
        };
    }

    std::function<void()> recordClosing()
    {
        return [this] {
            ++closings;
            activationsAtClosing = applications.activations().size();
        };
    }

    void paste(std::vector<PasteEngine::Clip> sequence, std::optional<RunningApplication> target)
    {
        engine->paste(std::move(sequence), std::move(target), recordClosing(), recordResult());
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue queue{clock};
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    const SecurityScopedFileAccess fileAccess;
    FakeApplicationControl applications;
    FakeEventPosting posting;
    std::unique_ptr<SyntheticKeystroke> keystroke;
    std::unique_ptr<PasteEngine> engine;
    RunningApplication editor;

    double startUptime = clock->uptime();
    std::vector<PasteEngine::Result> results;
    std::vector<double> resultTimes;
    std::vector<QString> textAtKeyDown;
    std::vector<QString> logLines;
    int closings = 0;
    std::size_t activationsAtClosing = 0;
};

TEST_F(PasteEngineTest, SingleClipIntoATargetAlreadyInFrontPastesAfterTheSettleDelay)
{
    applications.bringToFront(editorPid);
    paste({paste_engine_test::textClip(QStringLiteral("hello"))}, editor);

    EXPECT_EQ(closings, 1);
    EXPECT_EQ(activationsAtClosing, 0u);
    EXPECT_EQ(applications.activations(), std::vector<std::int32_t>{editorPid});
    ASSERT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);

    clock->advance(PasteEngine::settleDelay - 0.001);
    EXPECT_TRUE(posting.posted().empty());
    EXPECT_TRUE(results.empty());
    clock->advance(0.001);

    KeyEvent down;
    down.isKeyDown = true;
    down.keyCode = KeyCodes::v;
    down.flags = KeyFlags::command;
    KeyEvent up = down;
    up.isKeyDown = false;
    const std::vector<PostedKeyEvent> expected = {{down, EventTapLocation::annotatedSession},
                                                  {up, EventTapLocation::annotatedSession}};
    EXPECT_EQ(posting.posted(), expected);
    EXPECT_EQ(textAtKeyDown, std::vector<QString>{QStringLiteral("hello")});
    EXPECT_EQ(results, std::vector{PasteEngine::Result::pasted()});

    const QString editorText =
        QStringLiteral("Editor (com.example.editor) pid=100 active=%1 terminated=false");
    const std::vector<QString> expectedLog = {
        "[Tulvo][Paste] start sequence clips=1 target=" + editorText.arg("true"),
        "[Tulvo][Paste] panel closed; frontmost=" + editorText.arg("true"),
        "[Tulvo][Paste] activating target " + editorText.arg("true"),
        "[Tulvo][Paste] frontmost check isFrontmost=true front=" + editorText.arg("true") +
            " targetActive=true",
        QStringLiteral("[Tulvo][Paste] posting Ctrl+V"),
        QStringLiteral("[Tulvo][Paste] Ctrl+V route=annotatedSessionTap"),
    };
    EXPECT_EQ(logLines, expectedLog);
}

TEST_F(PasteEngineTest, WaitsForTheTargetUntilTheDeadline)
{
    struct Case {
        const char* name;
        std::optional<double> comesForwardAfter; // none: never
        bool pastes;
    };
    const Case cases[] = {
        {"comes at once", 0.0, true},
        {"comes after a tenth", 0.1, true},
        {"comes just before the deadline", 0.78, true},
        {"comes too late", 0.9, false},
        {"never comes", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applications.bringToFront(ownPid);
        applications.setActivationEffect(c.comesForwardAfter.has_value());
        applications.setActivationDelay(*clock, c.comesForwardAfter.value_or(0));
        results.clear();
        resultTimes.clear();
        posting.clearPosted();
        logLines.clear();
        startUptime = clock->uptime();

        paste({paste_engine_test::textClip(QStringLiteral("x"))}, editor);
        clock->advance(2.0);

        ASSERT_EQ(results.size(), 1u);
        if (c.pastes) {
            EXPECT_EQ(results[0], PasteEngine::Result::pasted());
            EXPECT_EQ(posting.posted().size(), 2u);
            const double ready = *c.comesForwardAfter + PasteEngine::settleDelay;
            EXPECT_GE(resultTimes[0], ready - 1e-6);
            EXPECT_LE(resultTimes[0], ready + PasteEngine::frontmostPoll + 1e-6);
        } else {
            EXPECT_EQ(results[0], PasteEngine::Result::copiedOnly(PasteEngine::didNotReturnReason()));
            EXPECT_EQ(results[0].reason, QStringLiteral("Target app did not return to front in time"));
            EXPECT_TRUE(posting.posted().empty());
            EXPECT_GE(resultTimes[0], PasteEngine::frontmostDeadline - 1e-6);
            EXPECT_LE(resultTimes[0], PasteEngine::frontmostDeadline + PasteEngine::frontmostPoll + 1e-6);
            ASSERT_FALSE(logLines.empty());
            EXPECT_TRUE(logLines.back().startsWith("[Tulvo][Paste] frontmost check isFrontmost=false"));
        }
    }
}

TEST_F(PasteEngineTest, BlockedPastesCloseThePanelAndReportAtOnce)
{
    struct Case {
        const char* name;
        bool permission;
        bool hasTarget;
        bool terminated;
        QString reason;
        QString logLine;
    };
    const Case cases[] = {
        {"permission missing", false, true, false,
         QStringLiteral(
             "Post Event permission needed — grant Tulvo in System Settings > Privacy & Security > "
             "Accessibility, then retry"),
         QStringLiteral("[Tulvo][Paste] blocked: Post Event permission missing — requesting access")},
        {"no target", true, false, false, QStringLiteral("No target app to paste into"),
         QStringLiteral("[Tulvo][Paste] blocked: no valid target app")},
        {"target terminated", true, true, true, QStringLiteral("No target app to paste into"),
         QStringLiteral("[Tulvo][Paste] blocked: no valid target app")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posting.setPostEventAccess(c.permission);
        applications.setTerminated(editorPid, c.terminated);
        results.clear();
        logLines.clear();
        const int requestsBefore = posting.accessRequests();
        const std::size_t activationsBefore = applications.activations().size();
        const int closingsBefore = closings;

        paste({paste_engine_test::textClip(QStringLiteral("kept"))},
              c.hasTarget ? std::optional(editor) : std::nullopt);

        // Reported before paste() returned, with the clip left on the clipboard.
        EXPECT_EQ(results, std::vector{PasteEngine::Result::copiedOnly(c.reason)});
        EXPECT_EQ(closings, closingsBefore + 1);
        EXPECT_EQ(applications.activations().size(), activationsBefore);
        EXPECT_EQ(posting.accessRequests(), requestsBefore + (c.permission ? 0 : 1));
        EXPECT_EQ(paste_engine_test::firstItemText(pasteboard.items()), QStringLiteral("kept"));
        ASSERT_FALSE(logLines.empty());
        EXPECT_EQ(logLines.back(), c.logLine);
        clock->advance(2.0);
        EXPECT_EQ(results.size(), 1u);
        EXPECT_TRUE(posting.posted().empty());
    }
}

TEST_F(PasteEngineTest, SequencePastesEachClipAfterTheSpacingWhileTheTargetStaysInFront)
{
    paste({paste_engine_test::textClip("one"), paste_engine_test::textClip("two"),
           paste_engine_test::textClip("three")},
          editor);
    // The between-clips check compares process identifiers only: an inactive target still counts.
    clock->advance(PasteEngine::settleDelay);
    ASSERT_EQ(textAtKeyDown.size(), 1u);
    applications.setActive(editorPid, false);

    clock->advance(PasteEngine::sequenceSpacing - 0.001);
    EXPECT_EQ(textAtKeyDown.size(), 1u);
    clock->advance(0.001);
    EXPECT_EQ(textAtKeyDown.size(), 2u);
    EXPECT_TRUE(results.empty());
    clock->advance(PasteEngine::sequenceSpacing);

    EXPECT_EQ(textAtKeyDown, (std::vector<QString>{"one", "two", "three"}));
    EXPECT_EQ(posting.posted().size(), 6u);
    EXPECT_EQ(results, std::vector{PasteEngine::Result::pasted()});
    EXPECT_NEAR(resultTimes[0], PasteEngine::settleDelay + 2 * PasteEngine::sequenceSpacing, 1e-6);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(),
                        QStringLiteral("[Tulvo][Paste] posting Ctrl+V (sequence, 1 left)")),
              logLines.end());
    EXPECT_EQ(logLines.back(), QStringLiteral("[Tulvo][Paste] Ctrl+V route=annotatedSessionTap"));
}

TEST_F(PasteEngineTest, SequenceStopsWhenTheTargetLeavesTheFront)
{
    paste({paste_engine_test::textClip("one"), paste_engine_test::textClip("two"),
           paste_engine_test::textClip("three")},
          editor);
    clock->advance(PasteEngine::settleDelay);
    applications.bringToFront(999);
    clock->advance(2.0);

    EXPECT_EQ(textAtKeyDown, std::vector<QString>{"one"});
    EXPECT_EQ(results, std::vector{PasteEngine::Result::copiedOnly(
                           QStringLiteral("Target app left the front mid-sequence"))});
    EXPECT_EQ(paste_engine_test::firstItemText(pasteboard.items()), QStringLiteral("one"));
    EXPECT_EQ(logLines.back(),
              QStringLiteral("[Tulvo][Paste] sequence stopped: target left the front with 2 clip(s) left"));
}

TEST_F(PasteEngineTest, WithoutKeyPostingTheWholeSequenceIsOneWriteForAManualPaste)
{
    engine = makeEngine(BuildTarget::zembraDirect);
    posting.setPostEventAccess(false); // not consulted in a build that posts no keys
    const int writesBefore = pasteboard.writes();
    paste({paste_engine_test::textClip("one"), paste_engine_test::textClip("two"),
           paste_engine_test::textClip("three")},
          editor);
    clock->advance(2.0);

    EXPECT_EQ(pasteboard.writes(), writesBefore + 1);
    ASSERT_EQ(pasteboard.items().size(), 3u);
    EXPECT_EQ(results, std::vector{PasteEngine::Result::copiedAwaitingManualPaste()});
    EXPECT_TRUE(posting.posted().empty());
    EXPECT_EQ(posting.accessRequests(), 0);
    EXPECT_EQ(logLines.back(),
              QStringLiteral("[Tulvo][Paste] focus restored; manual Ctrl+V (no Post Event in this build)"));
}

TEST_F(PasteEngineTest, AnEmptySequenceDoesNothing)
{
    pasteboard.setItems({paste_engine_test::textClip("theirs")});
    const int writesBefore = pasteboard.writes();
    paste({}, editor);
    clock->advance(2.0);

    EXPECT_EQ(closings, 0);
    EXPECT_EQ(pasteboard.writes(), writesBefore);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(applications.activations().empty());
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PasteEngineTest, AFailedWriteReportsTheFailureAndPostsNoPaste)
{
    pasteboard.setWritable(false);
    paste({paste_engine_test::textClip("lost")}, editor);
    clock->advance(2.0);

    EXPECT_EQ(results, std::vector{PasteEngine::Result::copiedOnly(
                           QStringLiteral("Could not write to the clipboard"))});
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(applications.activations().empty());
    EXPECT_TRUE(posting.posted().empty());
}

TEST_F(PasteEngineTest, AFailedWriteMidSequenceStopsBeforeRepeatingThePreviousClip)
{
    paste({paste_engine_test::textClip("one"), paste_engine_test::textClip("two")}, editor);
    clock->advance(PasteEngine::settleDelay);
    pasteboard.setWritable(false);
    clock->advance(2.0);

    EXPECT_EQ(textAtKeyDown, std::vector<QString>{"one"});
    EXPECT_EQ(results, std::vector{PasteEngine::Result::copiedOnly(PasteEngine::writeFailedReason())});
}

TEST_F(PasteEngineTest, APasteStartedDuringAnotherWaitsForItsResult)
{
    applications.setActivationDelay(*clock, 0.3);
    RunningApplication other;
    other.processID = 200;
    applications.addApplication(other);
    std::vector<std::string> events;
    engine->paste(
        {paste_engine_test::textClip("first")}, editor, [&] { events.push_back("close first"); },
        [&](const PasteEngine::Result& result) {
            events.push_back("first " + result.description().toStdString());
        });
    engine->paste(
        {paste_engine_test::textClip("second")}, other, [&] { events.push_back("close second"); },
        [&](const PasteEngine::Result& result) {
            events.push_back("second " + result.description().toStdString());
        });
    // The second paste has not written over the first clip.
    EXPECT_EQ(paste_engine_test::firstItemText(pasteboard.items()), QStringLiteral("first"));
    EXPECT_EQ(events, std::vector<std::string>{"close first"});

    clock->advance(3.0);
    EXPECT_EQ(textAtKeyDown, (std::vector<QString>{"first", "second"}));
    EXPECT_EQ(events,
              (std::vector<std::string>{"close first", "first pasted", "close second", "second pasted"}));
    EXPECT_EQ(applications.activations(), (std::vector<std::int32_t>{editorPid, 200}));
}

TEST_F(PasteEngineTest, APasteKeyGoesToAFloatingPanelThatHoldsTheFocus)
{
    paste({paste_engine_test::textClip("x")}, editor);
    applications.setFocusedProcessID(300); // another program's panel takes the focus
    clock->advance(PasteEngine::settleDelay);

    ASSERT_EQ(posting.posted().size(), 2u);
    for (const PostedKeyEvent& posted : posting.posted()) {
        EXPECT_EQ(posted.location, EventTapLocation::session);
        EXPECT_EQ(posted.event.userData, EventTags::routing);
    }
    EXPECT_EQ(logLines.back(), QStringLiteral("[Tulvo][Paste] Ctrl+V route=focusedPanel(300)"));
}

TEST_F(PasteEngineTest, NothingOfAPasteRunsOnceTheEngineIsGone)
{
    struct Case {
        const char* name;
        std::vector<QString> clips;
        double activationDelay;
        double releasedAfter; // seconds after the paste started
        std::size_t keysBefore;
    };
    const Case cases[] = {
        {"while waiting for the target", {"one"}, 0.3, 0.1, 0},
        {"during the settle delay", {"one"}, 0.0, PasteEngine::settleDelay / 2, 0},
        {"between two clips of a sequence", {"one", "two"}, 0.0, PasteEngine::settleDelay + 0.1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine = makeEngine(BuildTarget::tulvoDirect);
        applications.bringToFront(ownPid);
        applications.setActivationDelay(*clock, c.activationDelay);
        results.clear();
        posting.clearPosted();
        std::vector<PasteEngine::Clip> sequence;
        for (const QString& text : c.clips)
            sequence.push_back(paste_engine_test::textClip(text));
        paste(std::move(sequence), editor);
        clock->advance(c.releasedAfter);
        ASSERT_EQ(posting.posted().size(), c.keysBefore);
        const int writes = pasteboard.writes();

        engine.reset();
        // Work the engine had queued comes due: it must find the engine gone (under the address
        // sanitizer a use of the freed engine fails the test) and do nothing.
        clock->advance(5.0);
        EXPECT_EQ(posting.posted().size(), c.keysBefore);
        EXPECT_EQ(pasteboard.writes(), writes);
        EXPECT_TRUE(results.empty());
        EXPECT_EQ(clock->pendingWorkCount(), 0);
    }
}

TEST_F(PasteEngineTest, APasteWaitingForAnotherNeverStartsWhenTheEngineGoesWithTheFirstResult)
{
    std::vector<std::string> events;
    engine->paste(
        {paste_engine_test::textClip("first")}, editor, [&] { events.push_back("close first"); },
        [&](const PasteEngine::Result& result) {
            events.push_back("first " + result.description().toStdString());
            engine.reset(); // the services are rebuilt from the result handler
        });
    engine->paste(
        {paste_engine_test::textClip("second")}, editor, [&] { events.push_back("close second"); },
        [&](const PasteEngine::Result&) { events.push_back("second reported"); });
    clock->advance(3.0);

    EXPECT_EQ(events, (std::vector<std::string>{"close first", "first pasted"}));
    EXPECT_EQ(textAtKeyDown, std::vector<QString>{"first"});
    EXPECT_EQ(paste_engine_test::firstItemText(pasteboard.items()), QStringLiteral("first"));
}

class PasteEngineWriteTest : public ::testing::Test {
protected:
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    const SecurityScopedFileAccess fileAccess;
};

TEST_F(PasteEngineWriteTest, ClipsLoseForeignSourceMarkersAndGetOurs)
{
    const PasteEngine::Clip markerOnly = {Representation{paste_engine_test::sourceMarker, "com.other"}};
    const PasteEngine::Clip rich = {Representation{UTI::html, "<b>hi</b>"},
                                    Representation{UTI::plainText, "hi"},
                                    Representation{paste_engine_test::sourceMarker, "com.other"}};

    const std::optional<int> written = PasteEngine::writeToPasteboard(
        {rich, markerOnly}, OwnPasteboardWrite::transient, pasteboard, &ledger, fileAccess);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, pasteboard.changeCount());
    EXPECT_EQ(ledger.kind(*written), OwnPasteboardWrite::transient);

    const std::vector<GeneralPasteboard::Item> items = pasteboard.items();
    ASSERT_EQ(items.size(), 2u);
    const std::vector<QString> firstTypes = paste_engine_test::typesOf(items[0]);
    EXPECT_EQ(firstTypes[0], UTI::html);
    EXPECT_EQ(firstTypes[1], UTI::plainText);
    EXPECT_NE(std::find(firstTypes.begin(), firstTypes.end(), paste_engine_test::transientMarker),
              firstTypes.end());
    for (const Representation& representation : items[0])
        if (representation.uti == paste_engine_test::sourceMarker) {
            EXPECT_NE(representation.data, "com.other");
        }
    // The marker-only clip keeps nothing of its own.
    for (const Representation& representation : items[1])
        EXPECT_TRUE(representation.uti != paste_engine_test::sourceMarker ||
                    representation.data != "com.other");
}

TEST(PasteEngineItemPlanTest, TheFirstItemCarriesTheClipsTextAsUTF8)
{
    const QByteArray utf16 = QByteArray("h\0i\0", 4);
    const Representation rtf{UTI::rtf, "{\\rtf1 hi}"};
    struct Case {
        const char* name;
        PasteEngine::Clip clip;
        std::vector<GeneralPasteboard::Item> plan;
    };
    const Case cases[] = {
        {"valid UTF-8 stays in place",
         {Representation{UTI::plainText, "hi"}, rtf},
         {{Representation{UTI::plainText, "hi"}, rtf}}},
        {"only UTF-16 gets UTF-8 after it",
         {Representation{UTI::utf16PlainText, utf16}},
         {{Representation{UTI::utf16PlainText, utf16}, Representation{UTI::plainText, "hi"}}}},
        {"undecodable UTF-8 is replaced in place by the next text type",
         {Representation{UTI::plainText, "\xff\xfe"}, rtf, Representation{UTI::text, "hi"}},
         {{Representation{UTI::plainText, "hi"}, rtf, Representation{UTI::text, "hi"}}}},
        {"no text adds nothing", {rtf}, {{rtf}}},
        {"a stored source marker is dropped",
         {Representation{paste_engine_test::sourceMarker, "com.other"}},
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteEngine::itemPlan(c.clip), c.plan);
    }
}

TEST_F(PasteEngineWriteTest, PlainTextWritesOnlyTheText)
{
    struct Case {
        const char* name;
        PasteEngine::Clip clip;
        QByteArray text;
    };
    const Case cases[] = {
        {"rich text", {Representation{UTI::html, "<b>hi</b>"}, Representation{UTI::plainText, "hi"}}, "hi"},
        {"no text at all", {Representation{QStringLiteral("public.png"), "\x89PNG"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PasteEngine::writeToPasteboard(c.clip, true, OwnPasteboardWrite::alreadyRecorded,
                                                   pasteboard, &ledger, fileAccess));
        const std::vector<GeneralPasteboard::Item> items = pasteboard.items();
        ASSERT_EQ(items.size(), 1u);
        ASSERT_FALSE(items[0].empty());
        EXPECT_EQ(items[0][0], (Representation{UTI::plainText, c.text}));
        for (const Representation& representation : items[0])
            EXPECT_TRUE(representation.uti == UTI::plainText ||
                        representation.uti == paste_engine_test::sourceMarker)
                << representation.uti.toStdString();
    }
}

TEST_F(PasteEngineWriteTest, ARefusedWriteFallsBackToTheFirstPlainTextAndStaysOurs)
{
    const PasteEngine::Clip image = {Representation{QStringLiteral("public.png"), "\x89PNG"}};
    const PasteEngine::Clip text = {Representation{UTI::plainText, "fallback"}};

    paste_engine_test::RefusingPasteboard refusing(QStringLiteral("public.png"));
    const std::optional<int> written = PasteEngine::writeToPasteboard(
        {image, text}, OwnPasteboardWrite::alreadyRecorded, refusing, &ledger, fileAccess);
    ASSERT_TRUE(written);
    EXPECT_EQ(refusing.items(),
              (std::vector<GeneralPasteboard::Item>{{Representation{UTI::plainText, "fallback"}}}));
    EXPECT_EQ(ledger.kind(*written), OwnPasteboardWrite::alreadyRecorded);

    paste_engine_test::RefusingPasteboard refusingAll(QStringLiteral("public.png"));
    EXPECT_FALSE(PasteEngine::writeToPasteboard({image}, OwnPasteboardWrite::alreadyRecorded, refusingAll,
                                                &ledger, fileAccess));
    EXPECT_TRUE(refusingAll.items().empty());
}

} // namespace tulvo
