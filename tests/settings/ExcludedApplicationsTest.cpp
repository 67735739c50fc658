#include "settings/ExcludedApplications.h"

#include "fakes/FakeInstalledApplications.h"
#include "fakes/FakeSyntheticEvents.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::testing {

namespace excluded_applications_test {

ApplicationBundle bundle(const char* bundleID, std::optional<QString> name)
{
    return ApplicationBundle{QString::fromLatin1(bundleID), std::move(name)};
}

BlockedAppEntry blocked(const char* bundleID, std::optional<QString> name)
{
    return BlockedAppEntry{QString::fromLatin1(bundleID), std::move(name)};
}

} // namespace excluded_applications_test

TEST(BlockedAppPicker, TheApplicationInFrontUnlessItIsThisProgramOrNameless)
{
    FakeApplicationControl applications;
    applications.setOwnProcessID(100);
    applications.addApplication({100, u"app.tulvo"_qs, u"Tulvo"_qs, 1});
    applications.addApplication({200, u"org.keepassxc.KeePassXC"_qs, u"KeePassXC"_qs, 2});
    applications.addApplication({300, std::nullopt, u"Unnamed"_qs, 3});
    applications.addApplication({400, u"org.example.Tool"_qs, std::nullopt, 4});
    // Another process under this program's identifier is another program.
    applications.addApplication({500, u"app.tulvo"_qs, u"Tulvo"_qs, 5});

    struct Case {
        const char* name;
        std::optional<std::int32_t> frontmost;
        std::optional<BlockedAppEntry> entry;
    };
    const std::vector<Case> cases{
        {"nothing in front", std::nullopt, std::nullopt},
        {"this program", 100, std::nullopt},
        {"an application with its name", 200,
         excluded_applications_test::blocked("org.keepassxc.KeePassXC", u"KeePassXC"_qs)},
        {"an application without an identifier", 300, std::nullopt},
        {"an application without a name", 400, excluded_applications_test::blocked("org.example.Tool", {})},
        {"a process that is not this one", 500,
         excluded_applications_test::blocked("app.tulvo", u"Tulvo"_qs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        applications.setFrontmost(c.frontmost);
        EXPECT_EQ(BlockedAppPicker::frontmostApp(applications), c.entry);
    }
}

TEST(BlockedAppPicker, EntriesComeFromTheApplicationsBundle)
{
    using excluded_applications_test::blocked;
    using excluded_applications_test::bundle;
    FakeInstalledApplications installed;
    installed.install(u"/apps/org.keepassxc.KeePassXC.desktop"_qs,
                      bundle("org.keepassxc.KeePassXC", u"KeePassXC"_qs));
    installed.install(u"/apps/nameless.desktop"_qs, bundle("nameless", std::nullopt));
    installed.install(u"/apps/empty-id.desktop"_qs, bundle("", u"Empty"_qs));
    // Found under one identifier, the bundle there has another.
    installed.install(u"/apps/renamed.desktop"_qs, bundle("org.example.Renamed", u"Renamed"_qs));
    installed.setLocation(u"org.example.Old"_qs, u"/apps/renamed.desktop"_qs);
    // Installed, but its bundle cannot be read.
    installed.setLocation(u"org.example.Broken"_qs, u"/apps/broken.desktop"_qs);

    EXPECT_EQ(BlockedAppPicker::entry(installed, u"/apps/org.keepassxc.KeePassXC.desktop"_qs),
              blocked("org.keepassxc.KeePassXC", u"KeePassXC"_qs));
    EXPECT_EQ(BlockedAppPicker::entry(installed, u"/apps/nameless.desktop"_qs), blocked("nameless", {}));
    EXPECT_EQ(BlockedAppPicker::entry(installed, u"/apps/empty-id.desktop"_qs), std::nullopt);
    EXPECT_EQ(BlockedAppPicker::entry(installed, u"/apps/broken.desktop"_qs), std::nullopt);
    EXPECT_EQ(BlockedAppPicker::entry(installed, u"/elsewhere/notes.txt"_qs), std::nullopt);

    EXPECT_EQ(BlockedAppPicker::installedEntry(installed, u"org.keepassxc.KeePassXC"_qs),
              blocked("org.keepassxc.KeePassXC", u"KeePassXC"_qs));
    EXPECT_EQ(BlockedAppPicker::installedEntry(installed, u"org.example.Old"_qs),
              blocked("org.example.Renamed", u"Renamed"_qs));
    EXPECT_EQ(BlockedAppPicker::installedEntry(installed, u"org.example.Broken"_qs),
              blocked("org.example.Broken", {}));
    EXPECT_EQ(BlockedAppPicker::installedEntry(installed, u"org.example.Missing"_qs), std::nullopt);
}

TEST(DefaultAppExclusions, ThePasswordManagersThatAreInstalledInTheListsOrder)
{
    using excluded_applications_test::blocked;
    using excluded_applications_test::bundle;
    EXPECT_EQ(DefaultAppExclusions::bundleIDs(),
              (QStringList{u"org.keepassxc.KeePassXC"_qs, u"keepass2"_qs, u"bitwarden"_qs, u"1password"_qs,
                           u"org.gnome.seahorse.Application"_qs}));

    FakeInstalledApplications installed;
    EXPECT_TRUE(DefaultAppExclusions::installedEntries(installed).empty());

    installed.install(u"/apps/org.gnome.seahorse.Application.desktop"_qs,
                      bundle("org.gnome.seahorse.Application", u"Passwords and Keys"_qs));
    installed.install(u"/apps/org.example.Other.desktop"_qs, bundle("org.example.Other", u"Other"_qs));
    installed.setLocation(u"bitwarden"_qs, u"/apps/bitwarden.desktop"_qs);
    installed.install(u"/apps/org.keepassxc.KeePassXC.desktop"_qs,
                      bundle("org.keepassxc.KeePassXC", u"KeePassXC"_qs));

    EXPECT_EQ(DefaultAppExclusions::installedEntries(installed),
              (std::vector<BlockedAppEntry>{
                  blocked("org.keepassxc.KeePassXC", u"KeePassXC"_qs), blocked("bitwarden", {}),
                  blocked("org.gnome.seahorse.Application", u"Passwords and Keys"_qs)}));
}

// The file dialog of the picker, driven as the user would.
class BlockedAppPickerDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(widgetApplication(), nullptr)
            << "the test program made an application object without widgets";
        ASSERT_TRUE(folder.isValid());
        applications = QDir(folder.path()).filePath(u"applications"_qs);
        ASSERT_TRUE(QDir().mkpath(applications));
        installed.setApplicationFolders({folder.filePath(u"missing/applications"_qs), applications});
        // The dialog only accepts files that exist.
        keePassXC = applications + u"/org.keepassxc.KeePassXC.desktop"_qs;
        notes = applications + u"/notes.desktop"_qs;
        for (const QString& path : {keePassXC, notes}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        installed.install(keePassXC,
                          excluded_applications_test::bundle("org.keepassxc.KeePassXC", u"KeePassXC"_qs));
    }

    void TearDown() override
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            delete qobject_cast<QFileDialog*>(widget);
    }

    void pick(QWidget* parent = nullptr)
    {
        BlockedAppPicker::pickApplication(
            installed, *texts, parent,
            [this](std::optional<BlockedAppEntry> entry) { reports.push_back(std::move(entry)); });
    }

    // The one picker dialog that is open.
    QFileDialog* openDialog() const
    {
        QFileDialog* found = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            EXPECT_EQ(found, nullptr) << "more than one dialog is open";
            found = dialog;
        }
        return found;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir folder;
    QString applications;
    QString keePassXC;
    QString notes;
    FakeInstalledApplications installed;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    std::vector<std::optional<BlockedAppEntry>> reports;
};

TEST_F(BlockedAppPickerDialogTest, AsksForOneDesktopEntryInTheApplicationsFolder)
{
    pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), texts->text(u"appfilter.choosePanelTitle"_qs));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), texts->text(u"common.add"_qs));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->nameFilters(), QStringList{u"*.desktop"_qs});
    // The first application folder that exists.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(applications).canonicalPath());
    EXPECT_TRUE(reports.empty());

    dialog->selectFile(keePassXC);
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's button does
    settle();

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], excluded_applications_test::blocked("org.keepassxc.KeePassXC", u"KeePassXC"_qs));
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(BlockedAppPickerDialogTest, ReportsNothingWhenCancelledOrTheFileIsNoApplication)
{
    pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::nullopt);

    pick();
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(notes);
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's button does
    settle();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1], std::nullopt);
}

TEST_F(BlockedAppPickerDialogTest, AttachesToTheShownWindowAndReportsOnceWhenItCloses)
{
    auto window = std::make_unique<QWidget>();
    window->resize(400, 300);
    window->show();
    pick(window.get());
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    // The window goes away with the dialog still open.
    window.reset();
    settle();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], std::nullopt);
}

TEST_F(BlockedAppPickerDialogTest, TakesTheLookOfTheWindowItOpensOver)
{
    auto window = std::make_unique<QWidget>();
    QPalette dark = window->palette();
    dark.setColor(QPalette::Window, QColor(22, 26, 38));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    window->setPalette(dark);
    window->resize(400, 300);
    window->show();
    pick(window.get());
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->palette().color(QPalette::Window), QColor(22, 26, 38));
    EXPECT_EQ(dialog->palette().color(QPalette::WindowText), QColor(240, 240, 240));
}

TEST_F(BlockedAppPickerDialogTest, StandsAloneWithoutAShownWindow)
{
    QWidget hidden;
    pick(&hidden);
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->reject();
    settle();
    EXPECT_EQ(reports.size(), 1u);
}

} // namespace tulvo::testing
