#include "expansion/ExpansionInjector.h"

#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "system/SecurityScopedFileAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace tulvo::testing {

namespace expansion_injector_test {

ClipItem clipOfKind(ClipKind kind)
{
    ClipItem item;
    item.id = 7;
    item.kind = kind;
    item.isSnippet = true;
    item.snippetExpansionEnabled = true;
    return item;
}

std::vector<Representation> plain(const QString& text)
{
    return {Representation{UTI::plainText, text.toUtf8()}};
}

// The posted key presses in order, one word each: "bs", "cmd-v" or "text:<text>". Every press
// must be a tagged down/up pair, or the word says what is wrong.
QStringList presses(const std::vector<PostedKeyEvent>& posted)
{
    QStringList words;
    for (std::size_t i = 0; i < posted.size(); i += 2) {
        const KeyEvent& down = posted[i].event;
        if (i + 1 >= posted.size()) {
            words << u"unpaired"_qs;
            break;
        }
        const KeyEvent& up = posted[i + 1].event;
        if (!down.isKeyDown || up.isKeyDown || down.keyCode != up.keyCode || down.flags != up.flags ||
            down.text != up.text) {
            words << u"mismatched"_qs;
            continue;
        }
        if (down.userData != EventTags::expansion || up.userData != EventTags::expansion) {
            words << u"untagged"_qs;
            continue;
        }
        if (down.keyCode == KeyCodes::deleteBackward && down.flags == 0 && down.text.isEmpty())
            words << u"bs"_qs;
        else if (down.keyCode == KeyCodes::v && down.flags == KeyFlags::command)
            words << u"cmd-v"_qs;
        else if (down.keyCode == 0 && down.flags == 0)
            words << u"text:"_qs + down.text;
        else
            words << u"other"_qs;
    }
    return words;
}

// What the application in front received, one word each: "bs", "cmd-v", "text:<text>" for posted
// keys and "user:<text>" for the user's.
QStringList arrivals(const std::vector<ArrivedKey>& arrived)
{
    QStringList words;
    for (const ArrivedKey& key : arrived) {
        if (key.fromUser)
            words << u"user:"_qs + key.event.text;
        else if (key.event.keyCode == KeyCodes::deleteBackward)
            words << u"bs"_qs;
        else if (key.event.keyCode == KeyCodes::v && key.event.flags == KeyFlags::command)
            words << u"cmd-v"_qs;
        else
            words << u"text:"_qs + key.event.text;
    }
    return words;
}

KeyEvent userKey(const QString& text)
{
    return KeyEvent{true, 0, 0, text, 0};
}

QStringList repeated(const QString& word, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word;
    return words;
}

} // namespace expansion_injector_test

class ExpansionInjectorTest : public ::testing::Test {
protected:
    // Most tests look at what is pasted, not at where the clipboard is read: the read runs at once.
    ExpansionInjectorTest() { executor.setRunsAtOnce(true); }

    QStringList pressesSoFar() const { return expansion_injector_test::presses(posting.posted()); }

    // The application in front reads what is on the clipboard, as it does for a paste command.
    void targetReads()
    {
        pasteboard.serveRead();
        mainQueue.runPending();
    }

    // Waits (in real time) until work arrives on the main queue from another thread.
    bool waitForMainQueueWork()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (clock->pendingWorkCount() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return clock->pendingWorkCount() > 0;
    }

    // The user's clipboard content before an expansion.
    const std::vector<GeneralPasteboard::Item> userContent{
        {Representation{UTI::plainText, "user text"}, Representation{UTI::html, "<i>user</i>"}},
        {Representation{UTI::png, "png bytes"}},
    };

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    ManualExecutor executor;
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    const SecurityScopedFileAccess fileAccess;
    FakeEventPosting posting;
    FakeApplicationControl applications;
    SyntheticKeystroke keystroke{applications, posting, BuildTarget::tulvoDirect};
    ExpansionInjector injector{pasteboard, ledger, fileAccess, posting, keystroke, mainQueue, executor};
};

TEST(ExpansionInjectorDirectTextTest, OnlyShortPlainTextKindsAreTyped)
{
    using namespace expansion_injector_test;
    const QByteArray utf16("h\0i\0", 4);
    struct Case {
        const char* name;
        ClipKind kind;
        std::vector<Representation> representations;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"utf-8 text", ClipKind::text, plain(u"hello"_qs), u"hello"_qs},
        {"colour", ClipKind::color, plain(u"#FF0000"_qs), u"#FF0000"_qs},
        {"link", ClipKind::link, plain(u"https://example.org"_qs), u"https://example.org"_qs},
        {"utf-16 text", ClipKind::text, {Representation{UTI::utf16PlainText, utf16}}, u"hi"_qs},
        {"every plain type",
         ClipKind::text,
         {Representation{UTI::text, "generic"}, Representation{UTI::plainText, "utf8"}},
         u"utf8"_qs},
        {"rich text beside the plain text",
         ClipKind::text,
         {Representation{UTI::plainText, "x"}, Representation{UTI::rtf, "{\\rtf1 x}"}},
         std::nullopt},
        {"rich text kind", ClipKind::richText, plain(u"x"_qs), std::nullopt},
        {"image kind", ClipKind::image, plain(u"x"_qs), std::nullopt},
        {"no representations", ClipKind::text, {}, std::nullopt},
        {"empty text", ClipKind::text, plain(QString()), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpansionInjector::directText(c.representations, clipOfKind(c.kind)), c.expected) << c.name;
}

TEST_F(ExpansionInjectorTest, ShortPlainTextIsTypedAfterTheBackspacesAndLeavesTheClipboardAlone)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);
    const int countBefore = pasteboard.changeCount();

    injector.expand(4, clipOfKind(ClipKind::text), plain(u"Best regards, Ana"_qs), 512);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 4));

    clock->advance(ExpansionInjector::kContentDelay - 0.001);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 4));
    clock->advance(0.002);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 4) << u"text:Best regards, Ana"_qs);

    clock->advance(1);
    EXPECT_EQ(posting.posted().size(), 10u);
    EXPECT_EQ(pasteboard.changeCount(), countBefore);
    EXPECT_EQ(pasteboard.items(), userContent);
    for (const PostedKeyEvent& event : posting.posted())
        EXPECT_EQ(event.location, EventTapLocation::annotatedSession);
}

TEST_F(ExpansionInjectorTest, UnderAnInputMethodEachBackspaceWaitsItsGap)
{
    using namespace expansion_injector_test;
    posting.setInputMethod(true);
    injector.expand(3, clipOfKind(ClipKind::text), plain(u"done"_qs), 512);

    // Backspaces at 0.02, 0.04 and 0.06; the text 0.04 after the last.
    const std::pair<double, QStringList> timeline[] = {
        {0.019, {}},
        {0.021, repeated(u"bs"_qs, 1)},
        {0.039, repeated(u"bs"_qs, 1)},
        {0.041, repeated(u"bs"_qs, 2)},
        {0.061, repeated(u"bs"_qs, 3)},
        {0.099, repeated(u"bs"_qs, 3)},
        {0.101, repeated(u"bs"_qs, 3) << u"text:done"_qs},
    };
    double now = 0;
    for (const auto& [at, expected] : timeline) {
        clock->advance(at - now);
        now = at;
        EXPECT_EQ(pressesSoFar(), expected) << "at " << at;
    }
}

TEST_F(ExpansionInjectorTest, NoBackspacesStillWaitsBeforeTheContent)
{
    using namespace expansion_injector_test;
    injector.expand(0, clipOfKind(ClipKind::text), plain(u"x"_qs), 512);
    EXPECT_TRUE(posting.posted().empty());
    clock->advance(ExpansionInjector::kContentDelay - 0.001);
    EXPECT_TRUE(posting.posted().empty());
    clock->advance(0.002);
    EXPECT_EQ(pressesSoFar(), QStringList{u"text:x"_qs});
}

TEST_F(ExpansionInjectorTest, TheLimitCountsCharactersAndDecidesBetweenTypingAndPasting)
{
    using namespace expansion_injector_test;
    struct Case {
        const char* name;
        QString text;
        std::int64_t limit;
        bool typed;
    };
    const QString emoji = u"👍🏽"_qs; // one character of four UTF-16 units
    const Case cases[] = {
        {"at the default limit", QString(512, u'a'), 512, true},
        {"one over the default limit", QString(513, u'a'), 512, false},
        {"wide characters count once", emoji.repeated(512), 512, true},
        {"limit zero", u"a"_qs, 0, false},
        {"negative limit", u"a"_qs, -1, false},
    };
    for (const Case& c : cases) {
        posting.clearPosted();
        injector.expand(0, clipOfKind(ClipKind::text), plain(c.text), c.limit);
        clock->advance(ExpansionInjector::kContentDelay);
        targetReads();
        const QStringList expected{c.typed ? u"text:"_qs + c.text : u"cmd-v"_qs};
        EXPECT_EQ(pressesSoFar(), expected) << c.name;
    }
}

TEST_F(ExpansionInjectorTest, RichContentIsPastedThroughTheClipboardWhichIsThenPutBack)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);
    const std::vector<Representation> snippet{Representation{UTI::plainText, "x"},
                                              Representation{UTI::rtf, "{\\rtf1 x}"}};

    // What the clipboard holds when the paste command goes out.
    std::vector<GeneralPasteboard::Item> atPaste;
    std::optional<OwnPasteboardWrite> kindAtPaste;
    posting.setOnPost([&](const PostedKeyEvent& event) {
        if (event.event.keyCode != KeyCodes::v || !event.event.isKeyDown) return;
        atPaste = pasteboard.items();
        kindAtPaste = ledger.kind(pasteboard.changeCount());
    });

    injector.expand(2, clipOfKind(ClipKind::text), snippet, 512);
    EXPECT_EQ(pasteboard.items(), userContent);
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"bs"_qs, u"cmd-v"_qs}));
    ASSERT_EQ(atPaste.size(), 1u);
    ASSERT_GE(atPaste[0].size(), 2u);
    EXPECT_EQ(atPaste[0][0], snippet[0]);
    EXPECT_EQ(atPaste[0][1], snippet[1]);
    EXPECT_TRUE(std::any_of(atPaste[0].begin(), atPaste[0].end(),
                            [](const Representation& r) { return r.uti == UTI::transient; }));
    EXPECT_EQ(kindAtPaste, OwnPasteboardWrite::transient);
    EXPECT_TRUE(injector.isRestorePending());

    targetReads();
    EXPECT_EQ(pasteboard.items(), userContent);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_FALSE(injector.isRestorePending());
}

// A busy application reads the pasted snippet late, or never: the user's content comes back once
// it has read it, or at the limit. A read before the paste command is another program's.
TEST_F(ExpansionInjectorTest, TheUsersClipboardComesBackOnceTheSnippetWasRead)
{
    using namespace expansion_injector_test;
    struct Case {
        const char* name;
        bool readBeforeCommand;
        std::optional<double> readAfter;
        double restoredAfter;
    };
    const Case cases[] = {
        {"read at once", false, 0.0, 0.0},
        {"read by a busy application", false, 3.0, 3.0},
        {"read only before the paste command", true, std::nullopt, ExpansionInjector::kMaxPasteReadWait},
        {"never read", false, std::nullopt, ExpansionInjector::kMaxPasteReadWait},
    };
    QStringList logged;
    TulvoLog::setSink([&](const QString& line) { logged << line; });
    struct SinkReset {
        ~SinkReset() { TulvoLog::setSink({}); }
    } sinkReset;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        posting.clearPosted();
        pasteboard.setItems(userContent);
        injector.expand(1, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
        mainQueue.runPending();
        const std::vector<GeneralPasteboard::Item> snippet = pasteboard.items();
        ASSERT_NE(snippet, userContent);
        if (c.readBeforeCommand) pasteboard.serveRead();
        clock->advance(ExpansionInjector::kContentDelay);
        ASSERT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs}));

        if (c.readAfter) {
            clock->advance(*c.readAfter);
            EXPECT_EQ(pasteboard.items(), snippet);
            EXPECT_TRUE(injector.isPasteReadPending());
            targetReads();
        } else {
            clock->advance(c.restoredAfter - 0.001);
            EXPECT_EQ(pasteboard.items(), snippet);
            clock->advance(0.002);
        }
        EXPECT_EQ(pasteboard.items(), userContent);
        EXPECT_FALSE(injector.isRestorePending());
        EXPECT_FALSE(injector.isPasteReadPending());
        const bool gaveUp = std::any_of(logged.begin(), logged.end(),
                                        [](const QString& line) { return line.contains(u"not read"_qs); });
        EXPECT_EQ(gaveUp, !c.readAfter.has_value());
    }
}

TEST_F(ExpansionInjectorTest, ImagesAndFilesArePasted)
{
    using namespace expansion_injector_test;
    const std::pair<ClipKind, std::vector<Representation>> snippets[] = {
        {ClipKind::image, {Representation{UTI::png, "png"}}},
        {ClipKind::fileURL, {Representation{UTI::fileURL, "file:///tmp/report.pdf"}}},
    };
    for (const auto& [kind, representations] : snippets) {
        posting.clearPosted();
        const int writesBefore = pasteboard.writes();
        injector.expand(1, clipOfKind(kind), representations, 512);
        clock->advance(ExpansionInjector::kContentDelay);
        targetReads();
        EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs})) << static_cast<int>(kind);
        EXPECT_EQ(pasteboard.writes(), writesBefore + 2) << "the write and the restore";
    }
}

TEST_F(ExpansionInjectorTest, ACopyMadeBeforeTheRestoreIsKept)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);
    injector.expand(1, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
    clock->advance(ExpansionInjector::kContentDelay + 0.1);

    const std::vector<GeneralPasteboard::Item> newCopy{{Representation{UTI::plainText, "copied meanwhile"}}};
    pasteboard.setItems(newCopy);
    const int writesBefore = pasteboard.writes();
    targetReads();
    clock->advance(ExpansionInjector::kMaxPasteReadWait);

    EXPECT_EQ(pasteboard.items(), newCopy);
    EXPECT_EQ(pasteboard.writes(), writesBefore);
    EXPECT_FALSE(injector.isRestorePending());
}

TEST_F(ExpansionInjectorTest, OverlappingPastedExpansionsLeaveTheUsersContentInTheEnd)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);
    const std::vector<Representation> first{Representation{UTI::rtf, "{\\rtf1 first}"}};
    const std::vector<Representation> second{Representation{UTI::rtf, "{\\rtf1 second}"}};

    injector.expand(1, clipOfKind(ClipKind::richText), first, 512);
    clock->advance(ExpansionInjector::kContentDelay + 0.1);
    injector.expand(1, clipOfKind(ClipKind::richText), second, 512);
    clock->advance(ExpansionInjector::kContentDelay);
    // The second waits until the application has read the first.
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs}));
    ASSERT_FALSE(pasteboard.items().empty());
    EXPECT_EQ(pasteboard.items()[0][0], first[0]);

    targetReads();
    clock->advance(ExpansionInjector::kContentDelay);
    ASSERT_FALSE(pasteboard.items().empty());
    EXPECT_EQ(pasteboard.items()[0][0], second[0]);
    targetReads();
    EXPECT_EQ(pasteboard.items(), userContent);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs, u"bs"_qs, u"cmd-v"_qs}));
}

TEST_F(ExpansionInjectorTest, AFailedClipboardWriteLeavesTheTypedAbbreviation)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);
    pasteboard.setWritable(false);
    injector.expand(2, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
    clock->advance(1);

    // Nothing deleted, nothing pasted.
    EXPECT_TRUE(pressesSoFar().isEmpty()) << pressesSoFar().join(u' ').toStdString();
    EXPECT_EQ(pasteboard.items(), userContent);
    EXPECT_FALSE(injector.isRestorePending());

    // The next expansion is not held up by the failed one.
    injector.expand(1, clipOfKind(ClipKind::text), plain(u"x"_qs), 512);
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"text:x"_qs}));
}

TEST_F(ExpansionInjectorTest, NothingHappensWithoutPermissionOrWithoutContent)
{
    using namespace expansion_injector_test;
    pasteboard.setItems(userContent);

    posting.setPostEventAccess(false);
    injector.expand(3, clipOfKind(ClipKind::text), plain(u"x"_qs), 512);
    EXPECT_EQ(posting.accessRequests(), 1);
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    // Deleting the abbreviation only to insert nothing would lose what was typed.
    posting.setPostEventAccess(true);
    injector.expand(3, clipOfKind(ClipKind::text), {}, 512);
    EXPECT_EQ(clock->pendingWorkCount(), 0);

    clock->advance(1);
    EXPECT_TRUE(posting.posted().empty());
    EXPECT_EQ(pasteboard.items(), userContent);
}

TEST_F(ExpansionInjectorTest, TheRouteIsChosenOnceForTheWholeExpansion)
{
    using namespace expansion_injector_test;
    // Another application's floating panel holds the focus while a third one is in front.
    applications.addApplication(RunningApplication{100, u"org.example.Editor"_qs, u"Editor"_qs, 1});
    applications.addApplication(RunningApplication{200, u"org.example.Palette"_qs, u"Palette"_qs, 2});
    applications.setFrontmost(100);
    applications.setFocusedProcessID(200);
    posting.setInputMethod(true);

    injector.expand(2, clipOfKind(ClipKind::text), plain(u"x"_qs), 512);
    // The focus moves back while the expansion is under way.
    applications.setFocusedProcessID(100);
    clock->advance(1);

    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"bs"_qs, u"text:x"_qs}));
    for (const PostedKeyEvent& event : posting.posted())
        EXPECT_EQ(event.location, EventTapLocation::session);
}

// The user goes on typing while the abbreviation is replaced: their keys arrive after the
// expansion, in the order typed, never between the backspaces and the content.
TEST_F(ExpansionInjectorTest, KeysTypedDuringAnExpansionArriveAfterIt)
{
    using namespace expansion_injector_test;
    struct Case {
        const char* name;
        std::vector<Representation> snippet;
        QString content;
        // When the expansion is over: a pasted one only once the application has read the
        // content, here a busy one that takes a second.
        double endsAt;
        bool pasted;
    };
    const Case cases[] = {
        {"typed", plain(u"Quarterly invoice"_qs), u"text:Quarterly invoice"_qs,
         ExpansionInjector::kContentDelay, false},
        {"pasted",
         {Representation{UTI::html, "<b>Quarterly</b> invoice"}},
         u"cmd-v"_qs,
         ExpansionInjector::kContentDelay + 1.0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEventPosting user;
        SyntheticKeystroke keys{applications, user, BuildTarget::tulvoDirect};
        ExpansionInjector subject{pasteboard, ledger, fileAccess, user, keys, mainQueue, executor};
        const double start = clock->uptime();

        subject.expand(5, clipOfKind(ClipKind::text), c.snippet, 512);
        user.typeAsUser(userKey(u" "_qs));
        mainQueue.runPending();
        clock->advance(ExpansionInjector::kContentDelay - 0.001);
        user.typeAsUser(userKey(u"n"_qs));
        EXPECT_EQ(arrivals(user.arrived()), repeated(u"bs"_qs, 5));
        clock->advance(start + c.endsAt - 0.0005 - clock->uptime());
        user.typeAsUser(userKey(u"e"_qs));
        clock->advance(0.001);
        if (c.pasted) {
            EXPECT_EQ(arrivals(user.arrived()), repeated(u"bs"_qs, 5) + QStringList{c.content});
            targetReads();
        }
        const QStringList expected =
            repeated(u"bs"_qs, 5) + QStringList{c.content, u"user: "_qs, u"user:n"_qs, u"user:e"_qs};
        EXPECT_EQ(arrivals(user.arrived()), expected);
        EXPECT_EQ(user.holds(), 0);
        // Keys typed afterwards arrive as typed.
        user.typeAsUser(userKey(u"w"_qs));
        EXPECT_EQ(arrivals(user.arrived()).back(), u"user:w"_qs);
        clock->advance(1);
    }
}

TEST_F(ExpansionInjectorTest, KeysAreNotPostedWhileTheUserHoldsAModifier)
{
    using namespace expansion_injector_test;
    // Ctrl held: Ctrl+Backspace would delete whole words.
    posting.setModifiersHeldDown(KeyFlags::command);
    injector.expand(2, clipOfKind(ClipKind::text), plain(u"Hi"_qs), 512);
    clock->advance(0.5);
    EXPECT_TRUE(posting.posted().empty());
    posting.setModifiersHeldDown(0);
    clock->advance(ExpansionInjector::kModifierPoll);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 2));
    // Shift pressed before the content: the text waits for it as well.
    posting.setModifiersHeldDown(KeyFlags::shift);
    clock->advance(ExpansionInjector::kContentDelay + 0.2);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 2));
    posting.setModifiersHeldDown(0);
    clock->advance(ExpansionInjector::kModifierPoll);
    EXPECT_EQ(pressesSoFar(), repeated(u"bs"_qs, 2) + QStringList{u"text:Hi"_qs});
    EXPECT_EQ(posting.holds(), 0);
}

TEST_F(ExpansionInjectorTest, AModifierThatStaysDownDelaysTheExpansionOnlyBriefly)
{
    using namespace expansion_injector_test;
    posting.setModifiersHeldDown(KeyFlags::option);
    injector.expand(1, clipOfKind(ClipKind::text), plain(u"Hi"_qs), 512);
    clock->advance(ExpansionInjector::kMaxModifierWait - 0.05);
    EXPECT_TRUE(posting.posted().empty());
    clock->advance(ExpansionInjector::kMaxModifierWait + ExpansionInjector::kContentDelay + 0.1);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"text:Hi"_qs}));
    EXPECT_EQ(posting.holds(), 0);
}

TEST_F(ExpansionInjectorTest, ACtrlHeldForThePasteCommandDoesNotDelayIt)
{
    using namespace expansion_injector_test;
    injector.expand(1, clipOfKind(ClipKind::html), {Representation{UTI::html, "<b>x</b>"}}, 512);
    mainQueue.runPending();
    EXPECT_EQ(pressesSoFar(), QStringList{u"bs"_qs});
    posting.setModifiersHeldDown(KeyFlags::command);
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs}));
}

TEST_F(ExpansionInjectorTest, HeldKeysGoOutWhenTheExpansionCannotFinish)
{
    using namespace expansion_injector_test;
    {
        ExpansionInjector shortLived{pasteboard, ledger, fileAccess, posting, keystroke, mainQueue, executor};
        shortLived.expand(3, clipOfKind(ClipKind::text), plain(u"abc"_qs), 512);
        posting.typeAsUser(userKey(u"x"_qs));
        EXPECT_EQ(posting.holds(), 1);
    }
    EXPECT_EQ(posting.holds(), 0);
    EXPECT_EQ(arrivals(posting.arrived()).back(), u"user:x"_qs);

    // A snippet that cannot go on the clipboard.
    pasteboard.setWritable(false);
    injector.expand(3, clipOfKind(ClipKind::html), {Representation{UTI::html, "<b>x</b>"}}, 512);
    mainQueue.runPending();
    EXPECT_EQ(posting.holds(), 0);
}

TEST_F(ExpansionInjectorTest, WorkStillQueuedWhenTheInjectorGoesAwayDoesNothing)
{
    using namespace expansion_injector_test;
    auto shortLived = std::make_unique<ExpansionInjector>(pasteboard, ledger, fileAccess, posting, keystroke,
                                                          mainQueue, executor);
    posting.setInputMethod(true);
    shortLived->expand(3, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "x"}}, 512);
    clock->advance(0.02);
    shortLived.reset();
    clock->advance(1);
    EXPECT_EQ(pressesSoFar(), QStringList{u"bs"_qs});
}

TEST_F(ExpansionInjectorTest, TheMainThreadNeverWaitsForASlowClipboardOwner)
{
    using namespace expansion_injector_test;
    ThreadPoolExecutor realExecutor(2, "test.pool");
    ExpansionInjector subject(pasteboard, ledger, fileAccess, posting, keystroke, mainQueue, realExecutor);
    pasteboard.setItems(userContent);
    auto gate = std::make_shared<ReadGate>();
    pasteboard.setReadGate(gate);
    gate->close();

    // The expansion starts the read and returns while the clipboard's owner has not answered. It
    // runs on a helper standing in for the main thread, so that an expansion that waited for the
    // read shows as a failure, not a hang.
    auto step = std::async(std::launch::async, [&] {
        subject.expand(1, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
    });
    ASSERT_TRUE(gate->waitForHeldRead());
    const bool returned = step.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_EQ(gate->heldReads(), 1);
    if (!returned) gate->open();
    ASSERT_TRUE(returned) << "the main thread waited for the clipboard";
    EXPECT_TRUE(subject.isReadPending());
    // Nothing is deleted before the snippet is on the clipboard.
    EXPECT_TRUE(pressesSoFar().isEmpty());
    EXPECT_EQ(pasteboard.items(), userContent);

    // A typed expansion meanwhile waits for the pasted one, so the two land in order.
    subject.expand(1, clipOfKind(ClipKind::text), plain(u"next"_qs), 512);
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_TRUE(pressesSoFar().isEmpty());

    gate->open();
    ASSERT_TRUE(waitForMainQueueWork());
    mainQueue.runPending();
    EXPECT_FALSE(subject.isReadPending());
    EXPECT_EQ(pressesSoFar(), QStringList{u"bs"_qs});
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs}));
    targetReads();
    EXPECT_EQ(pasteboard.items(), userContent);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs, u"bs"_qs}));
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs, u"bs"_qs, u"text:next"_qs}));
}

TEST_F(ExpansionInjectorTest, AClipboardThatChangedWhileItWasReadIsReadAgain)
{
    using namespace expansion_injector_test;
    executor.setRunsAtOnce(false);
    pasteboard.setItems(userContent);
    injector.expand(1, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(executor.runAll(), 1); // the read of the user's content

    // Someone copies before the read's result is back on the main thread.
    const std::vector<GeneralPasteboard::Item> newCopy{{Representation{UTI::plainText, "copied meanwhile"}}};
    pasteboard.setItems(newCopy);
    mainQueue.runPending();
    EXPECT_TRUE(pressesSoFar().isEmpty());
    EXPECT_EQ(executor.runAll(), 1); // read again
    mainQueue.runPending();
    EXPECT_EQ(pressesSoFar(), QStringList{u"bs"_qs});
    clock->advance(ExpansionInjector::kContentDelay);
    EXPECT_EQ(pressesSoFar(), (QStringList{u"bs"_qs, u"cmd-v"_qs}));

    targetReads();
    EXPECT_EQ(pasteboard.items(), newCopy);
}

TEST_F(ExpansionInjectorTest, AReadThatEndsAfterTheInjectorIsGonePastesNothing)
{
    using namespace expansion_injector_test;
    executor.setRunsAtOnce(false);
    pasteboard.setItems(userContent);
    auto shortLived = std::make_unique<ExpansionInjector>(pasteboard, ledger, fileAccess, posting, keystroke,
                                                          mainQueue, executor);
    shortLived->expand(1, clipOfKind(ClipKind::richText), {Representation{UTI::rtf, "{\\rtf1 x}"}}, 512);
    clock->advance(ExpansionInjector::kContentDelay);
    // Going away finishes the read under way; its result finds the injector gone.
    shortLived.reset();
    executor.runAll();
    clock->advance(1);
    EXPECT_TRUE(pressesSoFar().isEmpty());
    EXPECT_EQ(pasteboard.items(), userContent);
}

// What the user typed after the abbreviation before the keys were held is deleted with it and typed
// again after the content: for a pasted snippet once the application had time to fetch it, and in
// both cases before the keys held meanwhile.
TEST_F(ExpansionInjectorTest, TextThatSlippedInBeforeTheHoldIsTypedAgainAfterTheContent)
{
    using namespace expansion_injector_test;
    struct Case {
        const char* name;
        std::vector<Representation> snippet;
        QStringList expected;
        // A pasted one ends once the application has read the content, here a second late.
        double endsAt;
        bool pasted;
    };
    const Case cases[] = {
        {"typed", plain(u"Quarterly invoice"_qs),
         repeated(u"bs"_qs, 6) << u"text:Quarterly invoice d"_qs << u"user:o"_qs,
         ExpansionInjector::kContentDelay, false},
        {"pasted",
         {Representation{UTI::html, "<b>Quarterly</b> invoice"}},
         repeated(u"bs"_qs, 6) << u"cmd-v"_qs << u"text: d"_qs << u"user:o"_qs,
         ExpansionInjector::kContentDelay + 1.0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard.setItems(userContent);
        FakeEventPosting user;
        SyntheticKeystroke keys{applications, user, BuildTarget::tulvoDirect};
        ExpansionInjector subject{pasteboard, ledger, fileAccess, user, keys, mainQueue, executor};

        subject.expand(6, clipOfKind(ClipKind::text), c.snippet, 512, u" d"_qs);
        user.typeAsUser(userKey(u"o"_qs));
        const double start = clock->uptime();
        mainQueue.runPending();
        clock->advance(c.endsAt - 0.0005);
        EXPECT_FALSE(arrivals(user.arrived()).contains(u"user:o"_qs));
        EXPECT_FALSE(arrivals(user.arrived()).contains(u"text: d"_qs));
        clock->advance(start + c.endsAt + 0.0005 - clock->uptime());
        if (c.pasted) targetReads();
        EXPECT_EQ(arrivals(user.arrived()), c.expected);
        EXPECT_EQ(user.holds(), 0);
        EXPECT_EQ(pasteboard.items(), userContent);
        clock->advance(1);
    }
}

} // namespace tulvo::testing
