#include "panel/PasteRoad.h"

#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "paste/PasteEngine.h"
#include "paste/SyntheticKeystroke.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "system/FileBookmarkStoring.h"
#include "system/SecurityScopedFileAccess.h"

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace paste_road_test {

// Text that must never reach a log line.
const QString kSecret = QStringLiteral("hunter2-correct-horse");

std::vector<Representation> textReps(const QString& text)
{
    return {Representation{QString(UTI::plainText), text.toUtf8()}};
}

ClipItem clip(std::int64_t id, ClipKind kind = ClipKind::text)
{
    ClipItem item;
    item.id = id;
    item.kind = kind;
    return item;
}

// A sandboxed build's bookmark store that holds no bookmark: no file a clip names can be opened.
class NoBookmarks final : public FileBookmarkStoring {
public:
    ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) override
    {
        ScopedBookmarkAccess access;
        for (const QString& path : paths)
            access.entries.push_back({QUrl::fromLocalFile(path), false});
        return access;
    }
    void save(const Bookmarks&) override {}
    Bookmarks bookmarks(const std::vector<QString>&) override { return {}; }
    std::int64_t count() override { return 0; }
    void pruneUnreferenced() override {}
};

} // namespace paste_road_test

using paste_road_test::clip;
using paste_road_test::kSecret;
using paste_road_test::textReps;

// The road over an in-memory history and fake desktop: an editor is the captured target, the
// program itself is in front (its panel open). The fixture is the panel the road pastes from and
// records what it is asked.
class PasteRoadTest : public ::testing::Test, public PasteRoad::Surface {
protected:
    static constexpr std::int32_t kOwnPid = 4242;
    static constexpr std::int32_t kEditorPid = 100;

    void SetUp() override
    {
        TulvoLog::setSink([this](const QString& line) { logLines.push_back(line); });
        executor.setRunsAtOnce(true);
        editor.processID = kEditorPid;
        editor.bundleID = QStringLiteral("com.example.editor");
        editor.name = QStringLiteral("Editor");
        RunningApplication self;
        self.processID = kOwnPid;
        self.bundleID = QStringLiteral("app.tulvo");
        self.name = QStringLiteral("Tulvo");
        applications.addApplication(editor);
        applications.addApplication(self);
        applications.setOwnProcessID(kOwnPid);
        applications.bringToFront(kOwnPid);
        applications.setActivationDelay(*clock, 0);
        captured = editor;
    }
    void TearDown() override
    {
        road.reset();
        TulvoLog::setSink({});
    }

    void build(BuildTarget target = BuildTarget::tulvoDirect)
    {
        keystroke = std::make_unique<SyntheticKeystroke>(applications, posting, target);
        engine = std::make_unique<PasteEngine>(pasteboard, ledger, *fileAccess, applications, posting,
                                               *keystroke, *queue, *clock, target);
        road =
            std::make_unique<PasteRoad>(PasteRoad::Services{store, *engine, pasteboard, ledger, *fileAccess,
                                                            applications, executor, queue, *texts},
                                        *this);
    }

    std::optional<RunningApplication> pasteTarget() const override { return captured; }
    void closePanelForPaste() override { ++closings; }
    void showPanelToast(const QString& text) override { panelToasts.push_back(text); }
    void showFloatingToast(const QString& text, double seconds) override
    {
        floatingToasts.push_back(text);
        floatingSeconds = seconds;
    }
    void promoteAfterPaste(std::int64_t id) override { promoted.push_back(id); }

    // Runs every wait of the paste to its end.
    void settle()
    {
        for (int step = 0; step < 200; ++step)
            clock->advance(0.05);
    }

    QString text(const char* key) const { return texts->text(QString::fromLatin1(key)); }
    bool logged(const QString& line) const
    {
        return std::find(logLines.begin(), logLines.end(), QStringLiteral("[Tulvo][Paste] ") + line) !=
               logLines.end();
    }
    void expectNoSecretLogged() const
    {
        for (const QString& line : logLines)
            EXPECT_FALSE(line.contains(kSecret)) << line.toStdString();
    }
    int keyDowns() const
    {
        return static_cast<int>(std::count_if(posting.posted().begin(), posting.posted().end(),
                                              [](const PostedKeyEvent& e) { return e.event.isKeyDown; }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    ManualExecutor executor;
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::shared_ptr<LocalizationManager> texts = shippedLocalization();
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    std::unique_ptr<SecurityScopedFileAccess> fileAccess = std::make_unique<SecurityScopedFileAccess>();
    FakeApplicationControl applications;
    FakeEventPosting posting;
    std::unique_ptr<SyntheticKeystroke> keystroke;
    std::unique_ptr<PasteEngine> engine;
    std::unique_ptr<PasteRoad> road;
    RunningApplication editor;
    std::optional<RunningApplication> captured;

    std::vector<QString> logLines;
    std::vector<QString> panelToasts;
    std::vector<QString> floatingToasts;
    double floatingSeconds = 0;
    std::vector<std::int64_t> promoted;
    int closings = 0;
};

TEST_F(PasteRoadTest, AClipIsWrittenPastedIntoTheTargetAndPromoted)
{
    build();
    store->setRepresentations(7, textReps(kSecret));
    road->paste(clip(7), false);
    settle();

    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(applications.activations(), std::vector<std::int32_t>{kEditorPid});
    EXPECT_EQ(keyDowns(), 1);
    EXPECT_EQ(promoted, std::vector<std::int64_t>{7});
    EXPECT_TRUE(floatingToasts.empty());
    EXPECT_TRUE(logged(u"loaded 1 representation(s) for id=7"_qs));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) {
        return l.startsWith(
            u"[Tulvo][Paste] start plainText=false reps=1 target=Editor (com.example.editor) pid=100"_qs);
    }));
    // The preview line names the clip, never its text.
    EXPECT_TRUE(logged(u"pasteboard preview: id=7 kind=text length=%1"_qs.arg(kSecret.size())));
    EXPECT_TRUE(logged(u"result=pasted"_qs));
    expectNoSecretLogged();
}

TEST_F(PasteRoadTest, ResultsDecideTheToastAndThePromotion)
{
    struct Case {
        const char* name;
        BuildTarget target;
        bool hasTarget;
        const char* resultLine;
        bool toast;
        bool promotes;
    };
    const Case cases[] = {
        {"pasted", BuildTarget::tulvoDirect, true, "result=pasted", false, true},
        {"manual", BuildTarget::tulvoAppStore, true, "result=copiedAwaitingManualPaste", true, true},
        {"no target", BuildTarget::tulvoDirect, false, "result=copiedOnly reason=", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logLines.clear();
        floatingToasts.clear();
        promoted.clear();
        captured = c.hasTarget ? std::optional(editor) : std::nullopt;
        applications.bringToFront(kOwnPid);
        build(c.target);
        store->setRepresentations(3, textReps(u"x"_qs));
        road->paste(clip(3), true);
        settle();
        EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [&](const QString& l) {
            return l.startsWith(u"[Tulvo][Paste] "_qs + QString::fromLatin1(c.resultLine));
        }));
        EXPECT_EQ(floatingToasts,
                  c.toast ? std::vector<QString>{text("toast.copiedPressCommandV")} : std::vector<QString>{});
        if (c.toast) {
            EXPECT_EQ(floatingSeconds, 1.6);
        }
        EXPECT_EQ(promoted, c.promotes ? std::vector<std::int64_t>{3} : std::vector<std::int64_t>{});
        if (!c.hasTarget) {
            EXPECT_TRUE(logged(u"start plainText=true reps=1 target=nil"_qs));
        }
    }
}

TEST_F(PasteRoadTest, AClipWhoseContentFailsToLoadStillReachesTheEngine)
{
    build();
    store->setFailing(InMemoryClipStore::Operation::representations, StoreFailure::database(5, u"busy"_qs));
    road->paste(clip(9), false);
    settle();
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) {
        return l.startsWith(u"[Tulvo][Paste] failed to load representations for id=9: "_qs);
    }));
    EXPECT_TRUE(std::any_of(logLines.begin(), logLines.end(), [](const QString& l) {
        return l.contains(u"start plainText=false reps=0 "_qs);
    }));
    EXPECT_TRUE(logged(u"pasteboard preview: id=9 kind=text (no plain text)"_qs));
    EXPECT_EQ(closings, 1);
}

TEST_F(PasteRoadTest, AFileThatCannotBeOpenedIsToldAndThePasteGoesOn)
{
    fileAccess = std::make_unique<SecurityScopedFileAccess>(BuildTarget::tulvoAppStore);
    fileAccess->setStore(std::make_shared<paste_road_test::NoBookmarks>());
    build();
    const QString missing = u"/nonexistent-folder-for-tulvo/report.pdf"_qs;
    store->setRepresentations(
        4, {Representation{QString(UTI::fileURL), QUrl::fromLocalFile(missing).toEncoded()}});
    road->paste(clip(4, ClipKind::fileURL), false);
    settle();
    EXPECT_EQ(panelToasts, std::vector<QString>{text("paste.fileNoAccess")});
    EXPECT_EQ(keyDowns(), 1);
}

TEST_F(PasteRoadTest, ACombinedTextIsReportedLikeASingleClip)
{
    // The build that leaves the paste key to the user: the combined text says so like a single clip.
    build(BuildTarget::tulvoAppStore);
    road->pasteCombinedText(kSecret);
    settle();
    EXPECT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_EQ(floatingToasts, std::vector<QString>{text("toast.copiedPressCommandV")});
    EXPECT_TRUE(logged(u"combined result=copiedAwaitingManualPaste"_qs));
    EXPECT_TRUE(logged(u"pasteboard preview: combined text length=%1"_qs.arg(kSecret.size())));
    EXPECT_TRUE(promoted.empty());
    expectNoSecretLogged();

    // Without a target it is only copied: logged with the reason, no toast.
    floatingToasts.clear();
    captured.reset();
    build();
    road->pasteCombinedText(u"abc"_qs);
    settle();
    EXPECT_TRUE(logged(u"combined result=copiedOnly reason="_qs + PasteEngine::noTargetReason()));
    EXPECT_TRUE(floatingToasts.empty());
}

TEST_F(PasteRoadTest, MissingSegmentsAreLeftOutAndToldAboutTheRestPastesInOrder)
{
    build();
    store->setRepresentations(2, textReps(u"loaded clip"_qs));
    // Clip 1 has no content here; clip 2 loads.
    road->pasteSegments({MultiPasteSegment{MultiPasteSegment::Text{kSecret}},
                         MultiPasteSegment{MultiPasteSegment::Clip{clip(1)}},
                         MultiPasteSegment{MultiPasteSegment::Clip{clip(2)}}});
    settle();
    EXPECT_TRUE(logged(u"paste segments=3 loaded=2 missing=1"_qs));
    EXPECT_EQ(panelToasts, std::vector<QString>{text("sync.toast.contentOnOtherDevice")});
    EXPECT_EQ(keyDowns(), 2);
    EXPECT_TRUE(logged(u"sequence result=pasted"_qs));
    EXPECT_TRUE(promoted.empty());
    expectNoSecretLogged();
}

TEST_F(PasteRoadTest, SegmentsThatAreAllMissingPasteNothing)
{
    build();
    road->pasteSegments({MultiPasteSegment{MultiPasteSegment::Clip{clip(1)}},
                         MultiPasteSegment{MultiPasteSegment::Clip{clip(5)}}});
    settle();
    EXPECT_TRUE(logged(u"paste segments=2 loaded=0 missing=2"_qs));
    EXPECT_EQ(panelToasts, std::vector<QString>{text("sync.toast.contentOnOtherDevice")});
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(posting.posted().empty());
    EXPECT_TRUE(pasteboard.items().empty());
}

TEST_F(PasteRoadTest, NothingRunsOnceTheRoadIsGone)
{
    build();
    executor.setRunsAtOnce(false);
    store->setRepresentations(7, textReps(u"x"_qs));
    road->paste(clip(7), false);
    road.reset();
    executor.runAll();
    settle();
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(posting.posted().empty());
}

} // namespace tulvo::testing
