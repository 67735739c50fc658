#include "FeedbackFixture.h"
#include "fakes/FakeClipSyncing.h"
#include "core/UTI.h"
#include "diagnostics/TulvoLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::panel_testing {

namespace {

ClipItem clipOf(ClipID id, ClipKind kind, std::optional<QString> text = std::nullopt)
{
    ClipItem clip;
    clip.id = id;
    clip.kind = kind;
    clip.plainText = text;
    clip.preview = text.value_or(QStringLiteral("clip %1").arg(id));
    clip.byteSize = 100 + id;
    clip.lastUsedAt = clip.createdAt = clip.updatedAt = 1000.0 + static_cast<double>(id);
    return clip;
}

MultiPasteSegment text(const QString& t)
{
    return {MultiPasteSegment::Text{t}};
}
MultiPasteSegment clipSegment(const ClipItem& clip)
{
    return {MultiPasteSegment::Clip{clip}};
}

} // namespace

// How a multi-paste is cut into segments.
TEST(MultiPasteSegmentsTest, TextRunsAreJoinedAndOtherClipsStandAlone)
{
    const ClipItem a = clipOf(1, ClipKind::text), image = clipOf(2, ClipKind::image),
                   b = clipOf(3, ClipKind::richText), color = clipOf(4, ClipKind::color),
                   blank = clipOf(5, ClipKind::text), file = clipOf(6, ClipKind::fileURL),
                   unreadable = clipOf(7, ClipKind::html), link = clipOf(8, ClipKind::link);
    struct Case {
        std::string name;
        std::vector<std::pair<ClipItem, std::optional<QString>>> entries;
        std::vector<MultiPasteSegment> expected;
    };
    const std::vector<Case> cases{
        {"nothing", {}, {}},
        {"the worked example",
         {{a, u"a"_qs}, {image, {}}, {b, u"b"_qs}, {color, u"#fff"_qs}, {blank, u"   "_qs}, {file, {}}},
         {text(u"a"_qs), clipSegment(image), text(u"b\n#fff"_qs), clipSegment(file)}},
        {"a skipped text does not break a run",
         {{a, u"a"_qs}, {unreadable, {}}, {blank, u"\n\t"_qs}, {link, u"https://x"_qs}},
         {text(u"a\nhttps://x"_qs)}},
        {"texts keep their own white space", {{a, u" a \n"_qs}, {b, u"b"_qs}}, {text(u" a \n\nb"_qs)}},
        {"only blank texts give nothing", {{blank, u" "_qs}, {unreadable, {}}}, {}},
        {"clips only", {{image, {}}, {file, {}}}, {clipSegment(image), clipSegment(file)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PanelPaste::multiPasteSegments(c.entries), c.expected) << c.name;
}

class PanelPasteTest : public FeedbackFixture {
protected:
    void SetUp() override { makeFeedbackModel(); }
    void addClips(const std::vector<ClipItem>& clips)
    {
        for (const ClipItem& clip : clips)
            store->add(clip);
        settle();
    }
    void multiSelect(const std::vector<ClipID> ids)
    {
        for (const ClipID id : ids)
            model->navigation().handleModifiedClick(clipAt(state().list.itemIndexByID.at(id)), true, false);
    }

    // The clips pasted one by one, and whether each was pasted as plain text.
    std::vector<ClipID> pastedClips() const
    {
        std::vector<ClipID> ids;
        for (const FakePanelRequests::Paste& paste : requests.pastes)
            ids.push_back(paste.clip.id);
        return ids;
    }
    std::vector<bool> plainFlags() const
    {
        std::vector<bool> flags;
        for (const FakePanelRequests::Paste& paste : requests.pastes)
            flags.push_back(paste.plainText);
        return flags;
    }
    // The clips of every paste queue started, in order.
    std::vector<ClipID> queued() const
    {
        std::vector<ClipID> ids;
        for (const std::vector<ClipItem>& queue : requests.pasteQueues)
            for (const ClipItem& clip : queue)
                ids.push_back(clip.id);
        return ids;
    }
    const std::vector<QString>& combined() const { return requests.combinedTexts; }
    const std::vector<std::vector<MultiPasteSegment>>& segments() const { return requests.segmentPastes; }
};

TEST_F(PanelPasteTest, AMultiSelectionOfTextsPastesOneCombinedText)
{
    addClips({clipOf(1, ClipKind::text, u"one"_qs), clipOf(2, ClipKind::text, u"  "_qs),
              clipOf(3, ClipKind::text, u"three"_qs)});
    multiSelect({3, 2, 1});
    model->pasteSelected(true);
    settle();
    EXPECT_EQ(combined(), std::vector<QString>{u"three\none"_qs});
    EXPECT_TRUE(pastedClips().empty());
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
}

TEST_F(PanelPasteTest, TextImageTextPastesThreeSegmentsInSelectionOrder)
{
    addClips({clipOf(1, ClipKind::text, u"one"_qs), clipOf(2, ClipKind::image),
              clipOf(3, ClipKind::text, u"three"_qs)});
    multiSelect({1, 2, 3});
    model->pasteSelected(false);
    settle();
    ASSERT_EQ(segments().size(), 1u);
    EXPECT_EQ(segments()[0],
              (std::vector<MultiPasteSegment>{text(u"one"_qs), clipSegment(clipAt(1)), text(u"three"_qs)}));
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
}

TEST_F(PanelPasteTest, AnUnreadableTextIsLeftOutOfAMultiPaste)
{
    addClips({clipOf(1, ClipKind::text, u"one"_qs), clipOf(2, ClipKind::text, u"two"_qs)});
    store->setFailing(Operation::plainText);
    multiSelect({1, 2});
    model->pasteSelected(false);
    settle();
    EXPECT_TRUE(combined().empty());
    EXPECT_TRUE(segments().empty());
    EXPECT_EQ(state().selection.selection.multiSelectionOrder.size(), 2u)
        << "nothing pasted, yet the selection ended";
}

TEST_F(PanelPasteTest, OneMultiSelectedClipPastesTheSelectedClip)
{
    addClips({clipOf(1, ClipKind::text, u"one"_qs), clipOf(2, ClipKind::text, u"two"_qs)});
    multiSelect({1});
    model->selectionRules().setSelectedID(2);
    model->pasteSelected(true);
    EXPECT_EQ(pastedClips(), std::vector<ClipID>{2});
    EXPECT_EQ(plainFlags(), std::vector<bool>{true});
}

TEST_F(PanelPasteTest, ConfirmingTheLoadMoreRowLoadsAPageAndPastesNothing)
{
    store->addTextClips(1, 250);
    settle();
    model->navigation().selectLast();
    ASSERT_TRUE(state().selection.selection.loadMoreRowSelected);
    model->pasteSelected(false);
    settle();
    EXPECT_EQ(state().list.items.size(), 250u);
    EXPECT_TRUE(pastedClips().empty());
}

TEST_F(PanelPasteTest, LogLinesNameIdKindAndSizeButNeverTheContent)
{
    addClips({clipOf(7, ClipKind::text, u"secret password 123"_qs)});
    std::vector<QString> lines;
    TulvoLog::setSink([&](const QString& line) { lines.push_back(line); });
    model->pasteSelected(false);
    model->deletion().removeFromList({7});
    model->pasteSelected(false);
    TulvoLog::setSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"[Tulvo][Paste] pasteSelected id=7 kind=text length=107 plainText=false"_qs);
    EXPECT_EQ(lines[1], u"[Tulvo][Paste] pasteSelected skipped — no selection (items=0)"_qs);
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(u"secret"_qs)) << line.toStdString();
}

TEST_F(PanelPasteTest, PasteByNumberReachesOnlyTheFirstNineListedRows)
{
    store->addTextClips(1, 12);
    settle();
    const int revealsBefore = revealToken();
    for (const int n : {0, 10, -1})
        model->pasteShortcut(n);
    EXPECT_TRUE(pastedClips().empty());
    model->pasteShortcut(3);
    EXPECT_EQ(pastedClips(), std::vector<ClipID>{10});
    EXPECT_EQ(selectedID(), 10);
    EXPECT_EQ(revealToken(), revealsBefore) << "paste by number scrolled the list";

    store->hardDelete({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    settle();
    model->pasteShortcut(3); // more than the listed two
    EXPECT_EQ(pastedClips().size(), 1u);
}

TEST_F(PanelPasteTest, ThePasteQueueTakesTwoOrMoreMultiSelectedClips)
{
    store->addTextClips(1, 4);
    settle();
    multiSelect({2, 4});
    model->startPasteQueue();
    EXPECT_EQ(queued(), (std::vector<ClipID>{2, 4}));

    model->selectionRules().clearMultiSelection();
    multiSelect({3});
    model->startPasteQueue();
    EXPECT_EQ(queued().size(), 2u);
    EXPECT_EQ(pastedClips(), std::vector<ClipID>{3});
}

TEST_F(PanelPasteTest, PromotionAfterAPasteFollowsTheSetting)
{
    store->addTextClips(1, 5);
    settle();
    model->editPanelSettings([](PanelSettings& s) { s.returnToTopAfterPaste = false; });
    model->promoteAfterPaste(2);
    settle();
    EXPECT_TRUE(store->calls(Operation::touchAndPromote).empty());
    EXPECT_EQ(itemIDs().front(), 5);

    model->editPanelSettings([](PanelSettings& s) { s.returnToTopAfterPaste = true; });
    model->navigation().selectFromPointer(clipAt(3));
    clock->advance(10); // the touch makes the clip the newest
    model->promoteAfterPaste(2);
    settle();
    EXPECT_EQ(idsOf(Operation::touchAndPromote), std::vector<ClipID>{2});
    EXPECT_EQ(itemIDs().front(), 2);
    EXPECT_EQ(selectedID(), 2);
    EXPECT_EQ(state().selection.selectionScrollAnchor, ScrollAnchor::top);
}

// Pasting an image or file clip whose content may be on another device.
struct ContentCase {
    std::string name;
    bool storedHere;
    std::optional<bool> canDownload; // none: the panel runs without sync
    bool downloads;
    bool contentAfterDownload;
    bool pasted;
    std::vector<QString> toasts;
};

// The model is built over a sync exactly when the case has one.
template <typename Case>
class RemoteContentTest : public PanelPasteTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        if (this->GetParam().canDownload) {
            sync->downloadable = *this->GetParam().canDownload;
            adjustServices = [this](PanelServices& services) { services.sync = sync; };
        }
        PanelPasteTest::SetUp();
    }
    // Answers the one download the panel asked for, after `contentArrives` lands the content.
    void finishDownload(bool downloads, const std::function<void()>& contentArrives)
    {
        ASSERT_EQ(sync->downloads.size(), 1u);
        EXPECT_EQ(sync->downloads[0].id, 1);
        if (contentArrives) contentArrives();
        sync->downloads[0].done(downloads);
        settle();
    }
    std::shared_ptr<FakeClipSyncing> sync = std::make_shared<FakeClipSyncing>();
};

class ContentPasteTest : public RemoteContentTest<ContentCase> {};

TEST_P(ContentPasteTest, ContentIsFetchedBeforeItIsPasted)
{
    const ContentCase& c = GetParam();
    addClips({clipOf(1, ClipKind::image)});
    const std::vector<Representation> png{{UTI::png, QByteArray("png")}};
    if (c.storedHere) store->setRepresentations(1, png);
    model->pasteSelected(false);
    settle();
    if (c.canDownload.value_or(false)) {
        EXPECT_TRUE(pastedClips().empty()) << "pasted before the download finished";
        finishDownload(c.downloads, [&] {
            if (c.contentAfterDownload) store->setRepresentations(1, png);
        });
    } else {
        EXPECT_TRUE(sync->downloads.empty());
    }
    EXPECT_EQ(pastedClips(), c.pasted ? std::vector<ClipID>{1} : std::vector<ClipID>{});
    EXPECT_EQ(shownToasts, c.toasts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentPasteTest,
    ::testing::Values(ContentCase{"stored_here", true, std::nullopt, false, false, true, {}},
                      ContentCase{"elsewhere_without_sync",
                                  false,
                                  std::nullopt,
                                  false,
                                  false,
                                  false,
                                  {u"sync.toast.contentOnOtherDevice"_qs}},
                      ContentCase{"elsewhere_not_downloadable",
                                  false,
                                  false,
                                  false,
                                  false,
                                  false,
                                  {u"sync.toast.contentOnOtherDevice"_qs}},
                      ContentCase{
                          "downloaded", false, true, true, true, true, {u"sync.toast.downloading"_qs}},
                      ContentCase{"download_failed",
                                  false,
                                  true,
                                  false,
                                  false,
                                  false,
                                  {u"sync.toast.downloading"_qs, u"sync.toast.downloadFailed"_qs}},
                      ContentCase{"still_missing_after_download",
                                  false,
                                  true,
                                  true,
                                  false,
                                  false,
                                  {u"sync.toast.downloading"_qs, u"sync.toast.downloadFailed"_qs}}),
    [](const auto& info) { return info.param.name; });

TEST_F(PanelPasteTest, CopyingPutsTheClipOnTheClipboardAndPromotesIt)
{
    addClips({clipOf(1, ClipKind::text, u"one"_qs), clipOf(2, ClipKind::text, u"two"_qs)});
    const std::vector<Representation> reps{{UTI::plainText, QByteArray("one")}};
    store->setRepresentations(1, reps);
    const auto& written = requests.clipboardWrites;
    model->copyFromPointer(clipAt(1));
    EXPECT_EQ(selectedID(), 1);
    settle();
    EXPECT_EQ(written, std::vector<std::vector<Representation>>{reps});
    EXPECT_EQ(idsOf(Operation::touchAndPromote), std::vector<ClipID>{1});
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.copied"_qs});
    EXPECT_TRUE(pastedClips().empty());

    requests.clipboardTakesWrites = false;
    model->copyFromPointer(clipAt(0));
    settle();
    EXPECT_EQ(shownToasts.back(), u"toast.couldNotCopy"_qs) << "a refused write was reported as copied";
    EXPECT_EQ(store->calls(Operation::touchAndPromote).size(), 1u);

    store->setFailing(Operation::representations);
    model->copyFromPointer(clipAt(0));
    settle();
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(shownToasts.back(), u"toast.couldNotCopy"_qs);
}

TEST_F(PanelPasteTest, LongTextsOfAMultiPasteArePastedWhole)
{
    // Far beyond any single read, with characters of two and four bytes across the piece borders.
    QString longText;
    while (longText.size() < 2'500'000)
        longText += u"é long line 😀\n"_qs;
    addClips({clipOf(1, ClipKind::text, u"short"_qs), clipOf(2, ClipKind::text)});
    store->setPlainText(2, longText);
    multiSelect({1, 2});
    model->pasteSelected(false);
    settle();
    ASSERT_EQ(combined().size(), 1u);
    EXPECT_EQ(combined().front().size(), longText.size() + 6);
    EXPECT_TRUE(combined().front() == u"short\n"_qs + longText) << "the text was cut or garbled";
}

// Copying a clip whose content is on another device: fetched first, else the clipboard stays.
struct RemoteCopyCase {
    std::string name;
    std::optional<bool> canDownload; // none: the panel runs without sync
    bool downloads;
    bool copied;
    std::vector<QString> toasts;
};

class RemoteCopyTest : public RemoteContentTest<RemoteCopyCase> {};

TEST_P(RemoteCopyTest, RemoteContentIsFetchedOrTheClipboardIsLeftAlone)
{
    const RemoteCopyCase& c = GetParam();
    addClips({clipOf(1, ClipKind::image)});
    const std::vector<Representation> png{{UTI::png, QByteArray("png")}};
    model->copyFromPointer(clipAt(0));
    settle();
    if (c.canDownload.value_or(false)) {
        EXPECT_TRUE(requests.clipboardWrites.empty()) << "written before the download finished";
        finishDownload(c.downloads, [&] {
            if (c.downloads) store->setRepresentations(1, png);
        });
    } else {
        EXPECT_TRUE(sync->downloads.empty());
    }
    EXPECT_EQ(requests.clipboardWrites, c.copied ? std::vector<std::vector<Representation>>{png}
                                                 : std::vector<std::vector<Representation>>{})
        << "an empty write would wipe the clipboard";
    EXPECT_EQ(store->callCount(Operation::touchAndPromote), c.copied ? 1 : 0);
    EXPECT_EQ(shownToasts, c.toasts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteCopyTest,
    ::testing::Values(
        RemoteCopyCase{"without_sync", std::nullopt, false, false, {u"sync.toast.contentOnOtherDevice"_qs}},
        RemoteCopyCase{"not_downloadable", false, false, false, {u"sync.toast.contentOnOtherDevice"_qs}},
        RemoteCopyCase{"downloaded", true, true, true, {u"sync.toast.downloading"_qs, u"toast.copied"_qs}},
        RemoteCopyCase{"download_failed",
                       true,
                       false,
                       false,
                       {u"sync.toast.downloading"_qs, u"sync.toast.downloadFailed"_qs}}),
    [](const auto& info) { return info.param.name; });

} // namespace tulvo::panel_testing
