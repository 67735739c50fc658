// Which link pins load the live page, and what a link pin shows when it cannot: the card, never a
// blank pin. The web engine itself is started only by the end-to-end test (it is a process of its own).

#include "core/ModuleLoader.h"
#include "pinlink/LoadedWebPages.h"
#include "pinlink/PinnedLinkContentView.h"
#include "pinlink/PinnedWebPageRules.h"

#include "fakes/LogCapture.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/WidgetTestApplication.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {

TEST(PinnedWebPageRules, OnlyWebAddressesWithAHostLoad)
{
    struct Case {
        const char* url;
        bool loads;
    };
    const Case cases[] = {
        {"http://example.org/", true},
        {"https://example.org/page?q=1#top", true},
        {"HTTPS://Example.org", true},
        {"http://127.0.0.1:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>hi</b>", false},
        {"ftp://example.org/file", false},
        {"about:blank", false},
        {"http://", false},
        {"https:/no-host", false},
        {"not a url at all", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PinnedWebPageRules::isLoadable(QUrl(QString::fromUtf8(c.url))), c.loads);
    }
}

TEST(PinnedWebPageRules, AsRootTheEngineStartsOnlyWithItsSandboxTurnedOff)
{
    struct Case {
        const char* name;
        bool root;
        const char* disableSandbox; // null: not set
        const char* flags;          // null: not set
        bool starts;
    };
    const Case cases[] = {
        {"a user", false, nullptr, nullptr, true},
        {"root", true, nullptr, nullptr, false},
        {"root, sandbox off", true, "1", nullptr, true},
        {"root, sandbox variable 0", true, "0", nullptr, false},
        {"root, --no-sandbox", true, nullptr, "--disable-gpu --no-sandbox", true},
        {"root, other flags", true, nullptr, "--disable-gpu --no-sandboxes", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        if (c.disableSandbox)
            environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_qs, QString::fromUtf8(c.disableSandbox));
        if (c.flags) environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_qs, QString::fromUtf8(c.flags));
        EXPECT_EQ(PinnedWebPageRules::canStartWebEngine(c.root, environment), c.starts);
    }
}

// The module is asked for only when a page may be made: a file that is not a library stands in
// for it, and the loader logs once when it tries to load it.
TEST(LoadedWebPages, TheEngineIsLoadedOnlyForALoadableAddressWhereItCanStart)
{
    struct Case {
        const char* name;
        const char* url;
        bool canStart;
        bool tries;
    };
    const Case cases[] = {
        {"web page", "https://example.org/", true, true},
        {"script address", "javascript:alert(1)", true, false},
        {"local file", "file:///home/user/notes.html", true, false},
        {"engine cannot start", "https://example.org/", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        auto loader = std::make_shared<ModuleLoader>(folder.path());
        QFile stand(loader->filePath(QString::fromLatin1(webengine_module::name)));
        ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
        stand.write("not a library\n");
        stand.close();

        LoadedWebPages pages(loader, c.canStart);
        LogCapture log(u"tulvo.modules"_qs);
        bool failed = false;
        EXPECT_EQ(pages.makePage(QUrl(QString::fromUtf8(c.url)), [&] { failed = true; }), nullptr);
        EXPECT_EQ(log.lines().size(), c.tries ? 1u : 0u);
        EXPECT_FALSE(failed);
    }
}

namespace pinned_web_page_test {

class RecordingContent final : public PinnedLinkContentMaking {
public:
    QWidget* makePage(const QUrl& url, std::function<void()> onFailed) override
    {
        asked.push_back(url);
        if (!givesPage) return nullptr;
        fail = std::move(onFailed);
        page = new QLabel(u"page"_qs);
        return page;
    }
    QWidget* makeCard(const PinnedLinkPayload& link) override
    {
        cards.push_back(link);
        return new QLabel(u"card"_qs);
    }

    bool givesPage = true;
    std::vector<QUrl> asked;
    std::vector<PinnedLinkPayload> cards;
    std::function<void()> fail;
    QPointer<QWidget> page;
};

} // namespace pinned_web_page_test

class PinnedLinkContentViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing::widgetApplication(); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ManualMainQueue mainQueue{clock};
    pinned_web_page_test::RecordingContent making;
    const PinnedLinkPayload link{QUrl(u"https://example.org/a"_qs), u"example"_qs};
};

TEST_F(PinnedLinkContentViewTest, ShowsThePageLoadedOnceWhenOneCanBeMade)
{
    PinnedLinkContentView view(link, making, mainQueue);
    ASSERT_TRUE(view.showsPage());
    EXPECT_EQ(view.shown(), making.page.data());
    EXPECT_EQ(making.asked, std::vector<QUrl>{link.url});
    EXPECT_TRUE(making.cards.empty());
}

TEST_F(PinnedLinkContentViewTest, ShowsTheCardWhenNoPageCanBeMade)
{
    making.givesPage = false;
    PinnedLinkContentView view(link, making, mainQueue);
    EXPECT_FALSE(view.showsPage());
    ASSERT_EQ(making.cards.size(), 1u);
    EXPECT_EQ(making.cards.front(), link);
    ASSERT_NE(view.shown(), nullptr);
    EXPECT_EQ(view.shown()->parentWidget(), &view);
}

TEST_F(PinnedLinkContentViewTest, APageWhoseRendererEndsGivesWayToTheCardOnTheNextTurn)
{
    PinnedLinkContentView view(link, making, mainQueue);
    ASSERT_TRUE(making.fail);
    making.fail();
    // Told from inside the page's own signal: nothing changes under it.
    EXPECT_TRUE(view.showsPage());
    EXPECT_TRUE(making.cards.empty());
    mainQueue.runPending();
    EXPECT_FALSE(view.showsPage());
    EXPECT_EQ(making.cards.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(making.page.isNull()) << "the failed page is released";
}

TEST_F(PinnedLinkContentViewTest, AFailureToldAfterTheViewWentDoesNothing)
{
    std::function<void()> fail;
    {
        PinnedLinkContentView view(link, making, mainQueue);
        fail = making.fail;
    }
    fail();
    mainQueue.runPending();
    EXPECT_TRUE(making.cards.empty());
}

} // namespace tulvo
