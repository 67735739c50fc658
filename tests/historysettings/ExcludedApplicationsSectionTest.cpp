#include "settingswindow/SettingsWindowFixture.h"

#include "fakes/FakeHistorySettingsRequests.h"
#include "history/ClipboardCaptureSettings.h"

#include "historysettings/ExcludedApplicationsSection.h"

#include <QLabel>
#include <QListView>
#include <QTest>

namespace tulvo {

using namespace Qt::StringLiterals;

namespace {

BlockedAppEntry app(const char* id, std::optional<QString> name = std::nullopt)
{
    return {QString::fromLatin1(id), std::move(name)};
}

QStringList ids(const std::vector<BlockedAppEntry>& list)
{
    QStringList out;
    for (const auto& entry : list)
        out << entry.bundleID;
    return out;
}

} // namespace

TEST(ExcludedAppsRules, AddingAppendsOnceAndRemovingTakesEveryCopyInOrder)
{
    const std::vector<BlockedAppEntry> list{app("a"), app("b", u"B"_s), app("c")};
    const auto added = excluded_apps::adding(list, app("d", u"D"_s));
    ASSERT_TRUE(added);
    EXPECT_EQ(ids(*added), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    EXPECT_EQ(added->back().name, u"D"_s);
    // Listed already, under any name: nothing; a different case is a different identifier.
    EXPECT_FALSE(excluded_apps::adding(list, app("b", u"Other"_s)));
    EXPECT_TRUE(excluded_apps::adding(list, app("B")));

    const std::vector<BlockedAppEntry> twice{app("a"), app("b"), app("c"), app("b", u"B"_s)};
    EXPECT_EQ(ids(excluded_apps::removing(twice, app("b"))), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(ids(excluded_apps::removing(twice, app("x"))), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"b"_s}));
}

TEST(ExcludedAppsRules, RowsShowTheNameOverTheIdentifierOrTheIdentifierAlone)
{
    struct Case {
        BlockedAppEntry entry;
        QString shown;
        std::optional<QString> second;
        QString letter;
    };
    const Case cases[] = {
        {app("org.keepassxc.KeePassXC", u"KeePassXC"_s), u"KeePassXC"_s, u"org.keepassxc.KeePassXC"_s,
         u"K"_s},
        {app("bitwarden"), u"bitwarden"_s, std::nullopt, u"B"_s},
        {app("bitwarden", u"   \n"_s), u"bitwarden"_s, std::nullopt, u"B"_s},
        {app("bitwarden", u"  Bitwarden "_s), u"Bitwarden"_s, u"bitwarden"_s, u"B"_s},
        // A name that trims to the identifier shows once.
        {app("keepass2", u" keepass2"_s), u"keepass2"_s, std::nullopt, u"K"_s},
        {app("x.emoji", u"😀 Faces"_s), u"😀 Faces"_s, u"x.emoji"_s, u"😀"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.entry.displayName(), c.shown);
        EXPECT_EQ(excluded_apps::secondLine(c.entry), c.second) << c.entry.bundleID.toStdString();
        EXPECT_EQ(excluded_apps::tileLetter(c.entry), c.letter);
    }
}

class ExcludedApplicationsSectionTest : public SettingsWindowFixture {
protected:
    std::unique_ptr<ExcludedApplicationsSection> makeSection()
    {
        auto section = std::make_unique<ExcludedApplicationsSection>(ExcludedApplicationsDeps{
            .settings = settings,
            .texts = *texts,
            .requests = requests,
        });
        section->resize(480, 400);
        section->show();
        return section;
    }
    const ClipboardCaptureSettings& capture() const { return settings.current<ClipboardCaptureSettings>(); }
    void storeList(std::vector<BlockedAppEntry> list,
                   CaptureConfig::Mode mode = CaptureConfig::Mode::blacklist)
    {
        settings.update<ClipboardCaptureSettings>([&](ClipboardCaptureSettings& s) {
            s.blockedApps = std::move(list);
            s.mode = mode;
        });
    }
    FakeHistorySettingsRequests requests{FakeHistorySettingsRequests::allParts()};
};

TEST_F(ExcludedApplicationsSectionTest, ListsAddsByEitherButtonOnceAndRemovesByClickOrKey)
{
    auto section = makeSection();
    EXPECT_TRUE(section->emptyLabel()->isVisible());
    EXPECT_FALSE(section->list()->isVisible());

    requests.pickedApp = app("org.keepassxc.KeePassXC", u"KeePassXC"_s);
    QTest::mouseClick(section->addButton(), Qt::LeftButton);
    EXPECT_EQ(requests.pickerParents.size(), 1u);
    EXPECT_EQ(ids(capture().blockedApps), QStringList{u"org.keepassxc.KeePassXC"_s});
    EXPECT_FALSE(section->emptyLabel()->isVisible());
    EXPECT_TRUE(section->list()->isVisible());
    EXPECT_EQ(section->list()->model()->rowCount(), 1);

    // The picker cancelled: nothing.
    requests.pickedApp.reset();
    QTest::mouseClick(section->addButton(), Qt::LeftButton);
    EXPECT_EQ(capture().blockedApps.size(), 1u);

    requests.frontmost = app("bitwarden", u"Bitwarden"_s);
    section->addFrontmost();
    // The same application again, by either button: still one row, still in its place.
    requests.pickedApp = app("org.keepassxc.KeePassXC", u"Other name"_s);
    QTest::mouseClick(section->addButton(), Qt::LeftButton);
    requests.frontmost = app("bitwarden");
    QTest::mouseClick(section->addFrontmostButton(), Qt::LeftButton);
    EXPECT_EQ(ids(capture().blockedApps), (QStringList{u"org.keepassxc.KeePassXC"_s, u"bitwarden"_s}));
    EXPECT_EQ(capture().blockedApps.front().name, u"KeePassXC"_s);

    // The remove button of the first row.
    QTest::mouseClick(section->list()->viewport(), Qt::LeftButton, {}, section->removeButtonRect(0).center());
    EXPECT_EQ(ids(capture().blockedApps), QStringList{u"bitwarden"_s});
    // Delete on the selected row.
    section->list()->setFocus();
    section->list()->setCurrentIndex(section->list()->model()->index(0, 0));
    QTest::keyClick(section->list(), Qt::Key_Delete);
    EXPECT_TRUE(capture().blockedApps.empty());
    EXPECT_TRUE(section->emptyLabel()->isVisible());
}

TEST_F(ExcludedApplicationsSectionTest, ShowingTheSectionLeavesAnOnlyTheseModeAsStored)
{
    storeList({app("org.gnome.Terminal", u"Terminal"_s)}, CaptureConfig::Mode::whitelist);
    int captureWrites = 0;
    const Subscription counting = settings.subscribe<ClipboardCaptureSettings>(
        [&](const ClipboardCaptureSettings&, const ClipboardCaptureSettings&) { ++captureWrites; });
    auto section = makeSection();
    section->hide();
    section->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(capture().mode, CaptureConfig::Mode::whitelist);
    EXPECT_EQ(captureWrites, 0);
    // The description says which mode is in effect.
    EXPECT_EQ(section->modeLabel()->text(), texts->string(QStringLiteral("appfilter.mode.whitelist.desc")));
    // An edit of the list keeps the mode too.
    section->insert(app("org.gnome.gedit"));
    EXPECT_EQ(capture().mode, CaptureConfig::Mode::whitelist);
    storeList(capture().blockedApps, CaptureConfig::Mode::blacklist);
    EXPECT_EQ(section->modeLabel()->text(), texts->string(QStringLiteral("appfilter.mode.blacklist.desc")));
}

TEST_F(ExcludedApplicationsSectionTest, TheFrontButtonIsOffWhileNoOtherApplicationIsInFront)
{
    auto section = makeSection();
    EXPECT_FALSE(section->addFrontmostButton()->isEnabled());
    requests.frontmost = app("org.mozilla.firefox", u"Firefox"_s);
    section->hide();
    section->show();
    EXPECT_TRUE(section->addFrontmostButton()->isEnabled());
    // The window coming back to the front asks again.
    requests.frontmost.reset();
    QEvent activated(QEvent::WindowActivate);
    QCoreApplication::sendEvent(section.get(), &activated);
    EXPECT_FALSE(section->addFrontmostButton()->isEnabled());
    requests.frontmost = app("org.mozilla.firefox", u"Firefox"_s);
    QCoreApplication::sendEvent(section.get(), &activated);
    EXPECT_TRUE(section->addFrontmostButton()->isEnabled());
    // Gone by the time it is pressed: nothing is added.
    requests.frontmost.reset();
    section->addFrontmost();
    EXPECT_TRUE(capture().blockedApps.empty());
    EXPECT_FALSE(section->addFrontmostButton()->isEnabled());
}

TEST_F(ExcludedApplicationsSectionTest, WithoutPickerOrFrontApplicationTheirButtonsAreNotShown)
{
    // Neither is offered: neither is asked, not even to draw the front button.
    requests.offered.clear();
    auto section = makeSection();
    EXPECT_FALSE(section->addButton()->isVisible());
    EXPECT_FALSE(section->addFrontmostButton()->isVisible());
    section->addFromPicker();
    section->addFrontmost();
    EXPECT_TRUE(requests.pickerParents.empty());
    EXPECT_EQ(requests.frontmostAsked, 0);
}

} // namespace tulvo
