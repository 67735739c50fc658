#include "pasteboard/SystemPasteboardSource.h"

#include "core/UTI.h"
#include "product/BuildTarget.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::system_source_test {

Representation rep(const QString& uti, const char* data)
{
    return Representation{uti, QByteArray(data)};
}

// A clipboard that someone copies to again while its data is being read.
class MovingPasteboard final : public GeneralPasteboard {
public:
    explicit MovingPasteboard(std::shared_ptr<FakePasteboard> inner) : m_inner(std::move(inner)) {}

    int changeCount() const override { return m_inner->changeCount(); }
    std::vector<std::vector<QString>> itemTypes() override { return m_inner->itemTypes(); }
    std::optional<QByteArray> data(std::size_t item, const QString& uti) override
    {
        auto data = m_inner->data(item, uti);
        m_inner->setItems(m_inner->items()); // a new copy of the same content
        return data;
    }
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override
    {
        return m_inner->write(items, beforeVisible);
    }
    std::optional<CopyOrigin> copyOrigin(int changeCount) const override
    {
        return m_inner->copyOrigin(changeCount);
    }

private:
    std::shared_ptr<FakePasteboard> m_inner;
};

class SystemPasteboardSourceTest : public ::testing::Test {
protected:
    SystemPasteboardSource makeSource()
    {
        return SystemPasteboardSource(pasteboard, workspace, [this](const std::vector<Representation>& reps) {
            readCallbacks.push_back(reps);
        });
    }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::vector<std::vector<Representation>> readCallbacks;
};

TEST_F(SystemPasteboardSourceTest, AMarkedClipboardGivesTheMarkerAloneWithoutReadingData)
{
    workspace->setFrontmost(SourceApp{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs});
    pasteboard->setItems({
        {rep(UTI::plainText, "not a secret"), rep(UTI::source, "org.keepassxc.KeePassXC")},
        {rep(UTI::plainText, "hunter2"), rep(UTI::concealed, "")},
        {rep(UTI::transient, "")},
    });
    pasteboard->setItems(pasteboard->items()); // change count 2

    const RawPasteboard raw = makeSource().read();

    RawPasteboard expected;
    expected.changeCount = 2;
    expected.representations = {Representation{UTI::concealed, QByteArray()}};
    EXPECT_EQ(raw, expected);
    EXPECT_EQ(pasteboard->dataRequests(), 0);
    EXPECT_TRUE(readCallbacks.empty());
    EXPECT_EQ(workspace->nameLookups(), 0);
}

TEST_F(SystemPasteboardSourceTest, ReadsEveryDeliverableTypeOfEveryItemInOrder)
{
    workspace->setFrontmost(SourceApp{u"org.example.Editor"_qs, u"Editor"_qs});
    pasteboard->setItems({
        {rep(UTI::plainText, "one"), rep(UTI::html, "<b>one</b>"), rep(UTI::rtf, "{\\rtf1 one}")},
        {rep(UTI::plainText, "two")},
    });
    pasteboard->setUndeliverable({UTI::html});

    const RawPasteboard raw = makeSource().read();

    const std::vector<Representation> expected = {rep(UTI::plainText, "one"), rep(UTI::rtf, "{\\rtf1 one}"),
                                                  rep(UTI::plainText, "two")};
    EXPECT_EQ(raw.representations, expected);
    EXPECT_EQ(raw.changeCount, 1);
    EXPECT_EQ(raw.source, (SourceApp{u"org.example.Editor"_qs, u"Editor"_qs}));
    EXPECT_EQ(raw.frontmostBundleID, u"org.example.Editor"_qs);
    ASSERT_EQ(readCallbacks.size(), 1u);
    EXPECT_EQ(readCallbacks.front(), expected);
}

TEST_F(SystemPasteboardSourceTest, AttributesTheCopyToTheMarkedApplication)
{
    workspace->setFrontmost(SourceApp{u"org.example.Front"_qs, u"Front"_qs});
    workspace->setAppName(u"org.example.Writer"_qs, u"Writer"_qs);
    auto source = makeSource();
    struct Case {
        const char* name;
        const char* marker;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {"not running, installed", " org.example.Writer\n",
         SourceApp{u"org.example.Writer"_qs, u"Writer"_qs}},
        {"unknown application", "org.example.Unknown", SourceApp{u"org.example.Unknown"_qs, std::nullopt}},
        {"the application in front", "org.example.Front", SourceApp{u"org.example.Front"_qs, u"Front"_qs}},
        {"invalid marker", "org/example", SourceApp{u"org.example.Front"_qs, u"Front"_qs}},
    };
    for (const Case& c : cases) {
        pasteboard->setItems({{rep(UTI::plainText, "text"), rep(UTI::source, c.marker)}});
        const RawPasteboard raw = source.read();
        EXPECT_EQ(raw.source, c.source) << c.name;
        EXPECT_EQ(raw.frontmostBundleID, u"org.example.Front"_qs) << c.name;
        // The marker stays in the read; the reader decides what is stored.
        EXPECT_EQ(raw.representations.size(), 2u) << c.name;
    }
    EXPECT_EQ(source.appName(u"org.example.Writer"_qs), u"Writer"_qs);
    EXPECT_EQ(source.appName(u"org.example.Nothing"_qs), std::nullopt);
}

TEST_F(SystemPasteboardSourceTest, WithoutFrontmostOrMarkerThereIsNoSource)
{
    pasteboard->setItems({{rep(UTI::plainText, "text")}});
    const RawPasteboard raw = makeSource().read();
    EXPECT_EQ(raw.source, std::nullopt);
    EXPECT_EQ(raw.frontmostBundleID, std::nullopt);
    EXPECT_EQ(workspace->nameLookups(), 0);
}

TEST_F(SystemPasteboardSourceTest, AnEmptyClipboardGivesNoRepresentationsAndTheCurrentCount)
{
    pasteboard->setItems({});
    pasteboard->setItems({});
    auto source = makeSource();
    EXPECT_EQ(source.changeCount(), 2);
    const RawPasteboard raw = source.read();
    EXPECT_TRUE(raw.representations.empty());
    EXPECT_EQ(raw.changeCount, 2);
}

TEST_F(SystemPasteboardSourceTest, ReadsTheChangeCountAfterTheData)
{
    auto inner = std::make_shared<FakePasteboard>();
    inner->setItems({{rep(UTI::plainText, "one"), rep(UTI::html, "<i>one</i>")}});
    auto moving = std::make_shared<MovingPasteboard>(inner);
    SystemPasteboardSource source(moving, workspace);
    ASSERT_EQ(source.changeCount(), 1);

    const RawPasteboard raw = source.read();

    EXPECT_EQ(raw.changeCount, 3); // two data reads, each followed by a new copy
    EXPECT_EQ(raw.representations.size(), 2u);
}

// A password manager (process 100, window 11) and an editor (window 22, its process without a
// listed window) run; a browser is in front now.
class CopyOriginTest : public SystemPasteboardSourceTest {
protected:
    void SetUp() override
    {
        workspace->setFrontmost(RunningApplication{300, u"org.example.Browser"_qs, u"Browser"_qs, 33});
        workspace->setRunningApplications({
            RunningApplication{100, u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs, 11},
            RunningApplication{200, std::nullopt, std::nullopt, 44}, // cannot be named
        });
        workspace->setWindowApplication(22,
                                        RunningApplication{0, u"org.example.Editor"_qs, u"Editor"_qs, 22});
        workspace->setAppName(u"org.example.Writer"_qs, u"Writer"_qs);
    }

    // A copy of `reps` whose origin is `origin` (none: the clipboard cannot tell).
    RawPasteboard readCopy(const std::optional<CopyOrigin>& origin,
                           std::vector<Representation> reps = {Representation{UTI::plainText, "text"}})
    {
        pasteboard->setItems({std::move(reps)});
        if (origin) pasteboard->setCopyOrigin(pasteboard->changeCount(), *origin);
        return makeSource().read();
    }

    const SourceApp passwords{u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs};
    const SourceApp editor{u"org.example.Editor"_qs, u"Editor"_qs};
    const SourceApp browser{u"org.example.Browser"_qs, u"Browser"_qs};
};

TEST_F(CopyOriginTest, TheCopyIsAttributedToItsProcessElseTheWindowActiveThenNeverToTheOneInFrontNow)
{
    struct Case {
        const char* name;
        std::optional<CopyOrigin> origin;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {"the process's application, whatever window was active", CopyOrigin{100, 22}, passwords},
        {"the process's application, no window was active", CopyOrigin{100, 0}, passwords},
        {"a process without a window: the window active then", CopyOrigin{555, 22}, editor},
        {"the process is unknown: the window active then", CopyOrigin{0, 22}, editor},
        {"the process's application cannot be named: the window", CopyOrigin{200, 22}, editor},
        {"the window active then is gone", CopyOrigin{555, 99}, std::nullopt},
        {"nothing known", CopyOrigin{0, 0}, std::nullopt},
        {"no origin: the application in front now", std::nullopt, browser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawPasteboard raw = readCopy(c.origin);
        EXPECT_EQ(raw.source, c.source);
        // The application filter judges the copy by the same application.
        EXPECT_EQ(raw.frontmostBundleID, c.source ? c.source->bundleID : std::nullopt);
    }
}

TEST_F(CopyOriginTest, ASourceMarkerStillNamesTheSourceAndTheFilterStillSeesTheCopyingApplication)
{
    struct Case {
        const char* name;
        const char* marker;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {"another application", "org.example.Writer", SourceApp{u"org.example.Writer"_qs, u"Writer"_qs}},
        {"the copying application", "org.keepassxc.KeePassXC", passwords},
        {"invalid marker", "org/example", passwords},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawPasteboard raw =
            readCopy(CopyOrigin{100, 33}, {rep(UTI::plainText, "text"), rep(UTI::source, c.marker)});
        EXPECT_EQ(raw.source, c.source);
        EXPECT_EQ(raw.frontmostBundleID, u"org.keepassxc.KeePassXC"_qs);
    }
}

TEST_F(CopyOriginTest, AReadInTwoStepsLeavesTheAttributionToTheSecondAndAttributesAsAWholeRead)
{
    struct Case {
        const char* name;
        std::optional<CopyOrigin> origin;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {"the copying process", CopyOrigin{100, 22}, passwords},
        {"the window active then", CopyOrigin{0, 22}, editor},
        // The user switches to another application between the steps.
        {"no origin: the application in front while the data was read", std::nullopt, browser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pasteboard->setItems({{rep(UTI::plainText, "text")}});
        if (c.origin) pasteboard->setCopyOrigin(pasteboard->changeCount(), *c.origin);
        auto source = makeSource();
        ContentRead read = source.readContent();
        EXPECT_EQ(read.raw.representations, (std::vector{rep(UTI::plainText, "text")}));
        EXPECT_EQ(read.raw.changeCount, pasteboard->changeCount());
        EXPECT_EQ(read.raw.source, std::nullopt);
        EXPECT_EQ(read.raw.frontmostBundleID, std::nullopt);

        workspace->setFrontmost(RunningApplication{400, u"org.example.Later"_qs, u"Later"_qs, 55});
        ASSERT_TRUE(read.attribute);
        read.attribute(read.raw);
        EXPECT_EQ(read.raw.source, c.source);
        EXPECT_EQ(read.raw.frontmostBundleID, c.source ? c.source->bundleID : std::nullopt);
        workspace->setFrontmost(RunningApplication{300, u"org.example.Browser"_qs, u"Browser"_qs, 33});
    }
}

TEST_F(CopyOriginTest, TheOriginIsThatOfTheCountTheReadBeganWith)
{
    auto inner = std::make_shared<FakePasteboard>();
    inner->setItems({{rep(UTI::plainText, "one"), rep(UTI::html, "<i>one</i>")}});
    inner->setCopyOrigin(1, CopyOrigin{100, 0});
    inner->setCopyOrigin(3, CopyOrigin{0, 22});
    SystemPasteboardSource source(std::make_shared<MovingPasteboard>(inner), workspace);

    const RawPasteboard raw = source.read();

    EXPECT_EQ(raw.changeCount, 3);
    EXPECT_EQ(raw.source, passwords);
}

TEST_F(CopyOriginTest, AKeptCopyIsReadAsItWasWithItsOwnCountAndOriginWhateverTheClipboardHoldsNow)
{
    pasteboard->setKeepsCopies(true);
    pasteboard->setItems({{rep(UTI::plainText, "one"), rep(UTI::html, "<i>one</i>")}});
    pasteboard->setCopyOrigin(1, CopyOrigin{100, 0});
    pasteboard->setItems({{rep(UTI::plainText, "two")}});
    pasteboard->setCopyOrigin(2, CopyOrigin{0, 22});
    pasteboard->setItems({{rep(UTI::plainText, "hunter2"), rep(UTI::concealed, "")}});
    pasteboard->setItems({{rep(UTI::plainText, "no origin")}});
    pasteboard->setKeepsCopies(false);
    pasteboard->setItems({{rep(UTI::plainText, "now")}});
    auto source = makeSource();

    struct Case {
        int count;
        std::vector<Representation> representations;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {1, {rep(UTI::plainText, "one"), rep(UTI::html, "<i>one</i>")}, passwords},
        {2, {rep(UTI::plainText, "two")}, editor},
        // A marked copy comes with its marker alone, its data left out.
        {3, {rep(UTI::concealed, "")}, std::nullopt},
        // Without an origin: the application in front now.
        {4, {rep(UTI::plainText, "no origin")}, browser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::optional<ContentRead> read = source.readContent(c.count);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->raw.changeCount, c.count);
        if (read->attribute) read->attribute(read->raw);
        EXPECT_EQ(read->raw.representations, c.representations);
        EXPECT_EQ(read->raw.source, c.source);
    }
    // The marked copy's data never reached the read callback.
    EXPECT_EQ(readCallbacks.size(), 3U);
    // Nothing was kept of the copy now on the clipboard, nor of counts not reached.
    EXPECT_EQ(source.readContent(5), std::nullopt);
    EXPECT_EQ(source.readContent(6), std::nullopt);
}

TEST_F(SystemPasteboardSourceTest, ChangeEventsAreThoseOfTheClipboard)
{
    pasteboard->setSendsChangeEvents(true);
    auto source = makeSource();
    int calls = 0;
    Subscription subscription = source.observeChanges([&] { ++calls; });
    pasteboard->setItems({{rep(UTI::plainText, "one")}});
    pasteboard->setItems({{rep(UTI::plainText, "two")}});
    EXPECT_EQ(calls, 2);
    subscription.cancel();
    pasteboard->setItems({{rep(UTI::plainText, "three")}});
    EXPECT_EQ(calls, 2);
}

// The program's own copies, its screenshots among them, are named by it when no desktop entry names
// it (a build run from its folder); an installed entry's name stays.
TEST_F(SystemPasteboardSourceTest, TheProgramsOwnCopiesCarryItsName)
{
    const QString self = BuildTarget::current().bundleIdentifier();
    const QByteArray marker = self.toUtf8();
    struct Case {
        const char* name;
        std::optional<SourceApp> frontmost;
        std::optional<QString> entryName;
        std::optional<SourceApp> source;
    };
    const Case cases[] = {
        {"marked, no entry", std::nullopt, std::nullopt, SourceApp{self, BuildTarget::current().displayName()}},
        {"marked, in front without a name", SourceApp{self, std::nullopt}, std::nullopt,
         SourceApp{self, BuildTarget::current().displayName()}},
        {"marked, an entry names it", std::nullopt, u"Tulvo Nightly"_qs, SourceApp{self, u"Tulvo Nightly"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workspace = std::make_shared<FakeWorkspace>();
        if (c.frontmost) workspace->setFrontmost(*c.frontmost);
        if (c.entryName) workspace->setAppName(self, *c.entryName);
        pasteboard->setItems({{rep(UTI::png, "png"), Representation{UTI::source, marker}}});
        EXPECT_EQ(makeSource().read().source, c.source);
    }
    // Another application without a name stays unnamed.
    pasteboard->setItems({{rep(UTI::plainText, "text"), rep(UTI::source, "org.example.Unknown")}});
    EXPECT_EQ(makeSource().read().source, (SourceApp{u"org.example.Unknown"_qs, std::nullopt}));
}

} // namespace tulvo::system_source_test
