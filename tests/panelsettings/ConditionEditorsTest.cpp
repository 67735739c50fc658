#include "panelsettings/ConditionEditors.h"
#include "fakes/FakeInstalledApplications.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "settingswindow/MenuPill.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo {

namespace condition_editors_test {

AppRef ref(const char* bundleID, const char* name)
{
    return AppRef{bundleID ? std::optional(QString::fromUtf8(bundleID)) : std::nullopt,
                  name ? std::optional(QString::fromUtf8(name)) : std::nullopt};
}

std::vector<QSize> chips(std::initializer_list<int> widths, int height)
{
    std::vector<QSize> sizes;
    for (int width : widths)
        sizes.emplace_back(width, height);
    return sizes;
}

} // namespace condition_editors_test

using namespace condition_editors_test;

TEST(ChipFlowTest, PlacesChipsInRowsThatWrapAtTheWidth)
{
    constexpr int h = 22;
    struct Case {
        const char* name;
        std::vector<QSize> sizes;
        int width;
        ChipArrangement expected;
    };
    const Case cases[] = {
        {"three chips of 100 in 250",
         chips({100, 100, 100}, h),
         250,
         {{{0, 0}, {106, 0}, {0, h + 6}}, {206, 2 * h + 6}}},
        {"no chips", {}, 250, {{}, {0, 0}}},
        {"a chip exactly filling the row", chips({100, 144}, h), 250, {{{0, 0}, {106, 0}}, {250, h}}},
        {"a single chip wider than the width overflows at 0", chips({300}, h), 250, {{{0, 0}}, {300, h}}},
        {"a wide chip after others starts its own row, the next one another",
         chips({100, 300, 50}, h),
         250,
         {{{0, 0}, {0, h + 6}, {0, 2 * (h + 6)}}, {300, 3 * h + 12}}},
        {"rows are as tall as their tallest chip",
         {QSize(100, 20), QSize(100, 30), QSize(100, 10)},
         250,
         {{{0, 0}, {106, 0}, {0, 36}}, {206, 46}}},
        {"an unbounded width keeps one row",
         chips({100, 100, 100}, h),
         std::numeric_limits<int>::max(),
         {{{0, 0}, {106, 0}, {212, 0}}, {312, h}}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ChipFlow::arrange(test.sizes, test.width, 6), test.expected) << test.name;
}

TEST(ChipFlowTest, LaysOutWidgetsAtTheirPreferredSizeInTheGivenBounds)
{
    testing::widgetApplication();
    QWidget host;
    auto* flow = new ChipFlow(6, &host);
    for (int i = 0; i < 3; ++i) {
        auto* chip = new QWidget(&host);
        chip->setFixedSize(100, 20);
        flow->addWidget(chip);
    }
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(250), 46);
    EXPECT_EQ(flow->heightForWidth(400), 20);
    EXPECT_EQ(flow->sizeHint(), QSize(312, 20));
    EXPECT_EQ(flow->minimumSize(), QSize(100, 20));
    flow->setGeometry(QRect(10, 5, 250, 46));
    EXPECT_EQ(flow->itemAt(2)->widget()->geometry(), QRect(10, 31, 100, 20));
    EXPECT_EQ(flow->itemAt(1)->widget()->geometry(), QRect(116, 5, 100, 20));
}

class ConditionEditorsTest : public ::testing::Test {
protected:
    ConditionEditorsTest() { testing::widgetApplication(); }
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
};

TEST_F(ConditionEditorsTest, ChoosingADateModeKeepsTheCountBetweenCountedModes)
{
    using Mode = DateRangeEditor::Mode;
    struct Case {
        DateRangeRule from;
        Mode mode;
        DateRangeRule expected;
    };
    const Case cases[] = {
        {DateRangeRule::today(), Mode::lastDays, DateRangeRule::lastDays(7)},
        {DateRangeRule::today(), Mode::olderThanDays, DateRangeRule::olderThanDays(7)},
        {DateRangeRule::today(), Mode::today, DateRangeRule::today()},
        {DateRangeRule::lastDays(30), Mode::olderThanDays, DateRangeRule::olderThanDays(30)},
        {DateRangeRule::lastDays(30), Mode::lastDays, DateRangeRule::lastDays(30)},
        {DateRangeRule::olderThanDays(90), Mode::lastDays, DateRangeRule::lastDays(90)},
        {DateRangeRule::lastDays(30), Mode::today, DateRangeRule::today()},
    };
    for (const Case& test : cases) {
        std::vector<DateRangeRule> updates;
        DateRangeEditor editor(*texts, test.from,
                               [&](const DateRangeRule& next) { updates.push_back(next); });
        // Every choice is reported, the current mode's too.
        editor.modeAction(test.mode)->trigger();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(updates.front(), test.expected);
        EXPECT_EQ(editor.range(), test.from) << "the host stores the value";
    }
}

TEST_F(ConditionEditorsTest, TheDayStepperShowsForCountedModesAndStepsWithinItsRange)
{
    std::vector<DateRangeRule> updates;
    DateRangeEditor editor(*texts, DateRangeRule::today(),
                           [&](const DateRangeRule& next) { updates.push_back(next); });
    editor.show();
    EXPECT_EQ(editor.modePill()->title(), texts->string(QStringLiteral("daterange.today")));
    EXPECT_FALSE(editor.stepper()->isVisible());

    editor.setRange(DateRangeRule::lastDays(7));
    EXPECT_TRUE(editor.stepper()->isVisible());
    EXPECT_EQ(editor.stepper()->value(), 7);
    EXPECT_EQ(editor.stepper()->text(), texts->text(QStringLiteral("editor.daysCount"), 7));
    EXPECT_TRUE(updates.empty()) << "showing a value is not an edit";

    editor.stepper()->stepUp();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(), DateRangeRule::lastDays(8));

    editor.setRange(DateRangeRule::olderThanDays(1));
    editor.stepper()->stepDown();
    EXPECT_EQ(updates.size(), 1u) << "no step below one day";
    editor.setRange(DateRangeRule::olderThanDays(365));
    editor.stepper()->stepUp();
    EXPECT_EQ(updates.size(), 1u) << "no step above 365 days";
    editor.stepper()->stepDown();
    EXPECT_EQ(updates.back(), DateRangeRule::olderThanDays(364));
}

TEST_F(ConditionEditorsTest, AddingAndRemovingApplicationsComparesIdentities)
{
    const std::vector<AppRef> listed{ref("org.gnome.Terminal", "Terminal"), ref(nullptr, "Notes"),
                                     ref(nullptr, nullptr)};
    struct Add {
        const char* name;
        std::optional<BlockedAppEntry> entry;
        std::optional<std::vector<AppRef>> expected;
    };
    auto with = [&](AppRef added) {
        auto next = listed;
        next.push_back(added);
        return next;
    };
    const Add adds[] = {
        {"nothing picked", std::nullopt, std::nullopt},
        {"a listed bundle identifier",
         BlockedAppEntry{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Other")}, std::nullopt},
        {"a new one is appended", BlockedAppEntry{QStringLiteral("firefox"), QStringLiteral("Firefox")},
         with(ref("firefox", "Firefox"))},
        {"a listed name with another identifier is appended",
         BlockedAppEntry{QStringLiteral("org.notes"), QStringLiteral("Notes")},
         with(ref("org.notes", "Notes"))},
        {"an entry without a name", BlockedAppEntry{QStringLiteral("xterm"), std::nullopt},
         with(ref("xterm", nullptr))},
    };
    for (const Add& test : adds)
        EXPECT_EQ(AppRefEditor::adding(listed, test.entry), test.expected) << test.name;

    const std::vector<AppRef> twins{ref(nullptr, nullptr), ref("a", "A"), ref(nullptr, nullptr),
                                    ref(nullptr, "a")};
    EXPECT_EQ(AppRefEditor::removing(twins, ref(nullptr, nullptr)),
              (std::vector<AppRef>{ref("a", "A"), ref(nullptr, "a")}));
    // The name "a" and the identifier "a" are the same identity in the list.
    EXPECT_EQ(AppRefEditor::removing(twins, ref("a", "A")),
              (std::vector<AppRef>{ref(nullptr, nullptr), ref(nullptr, nullptr)}));
}

class AppRefEditorTest : public ConditionEditorsTest {
protected:
    AppRefEditor* make(std::vector<AppRef> refs, QWidget* parent)
    {
        return new AppRefEditor(
            AppPickingDeps{*texts, &installed, [this] { return front; }, nullptr}, std::move(refs),
            [this](const std::vector<AppRef>& next) { updates.push_back(next); }, parent);
    }
    FakeInstalledApplications installed;
    std::optional<BlockedAppEntry> front;
    std::vector<std::vector<AppRef>> updates;
};

TEST_F(AppRefEditorTest, ShowsChipsOnlyForListedApplicationsAndRemovesByIdentity)
{
    QWidget window;
    AppRefEditor* editor = make({}, &window);
    window.show();
    EXPECT_FALSE(editor->chipArea()->isVisible());
    EXPECT_FALSE(editor->addFrontmostButton()->isEnabled()) << "nothing in front";

    const std::vector<AppRef> refs{ref("org.gnome.Terminal", "Terminal"), ref(nullptr, nullptr),
                                   ref(nullptr, nullptr)};
    editor->setRefs(refs);
    EXPECT_TRUE(editor->chipArea()->isVisible());
    ASSERT_EQ(editor->chips().size(), 3);
    EXPECT_EQ(editor->chips()[1]->findChild<QLabel*>()->text(), QStringLiteral("Unknown app"));
    EXPECT_EQ(editor->chips()[0]->findChild<QLabel*>()->text(), QStringLiteral("Terminal"));

    QTest::mouseClick(editor->chips()[1]->findChild<QAbstractButton*>(), Qt::LeftButton);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(), (std::vector<AppRef>{ref("org.gnome.Terminal", "Terminal")}));
    // Stored by the host, the chip whose button was pressed goes away safely.
    editor->setRefs(updates.back());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor->chips().size(), 1);
}

TEST_F(AppRefEditorTest, AddsTheApplicationInFrontUnlessItIsListed)
{
    QWidget window;
    AppRefEditor* editor = make({ref("org.gnome.Terminal", "Terminal")}, &window);
    front = BlockedAppEntry{QStringLiteral("firefox"), QStringLiteral("Firefox")};
    window.show();
    ASSERT_TRUE(editor->addFrontmostButton()->isEnabled());
    editor->addFrontmostButton()->click();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(),
              (std::vector<AppRef>{ref("org.gnome.Terminal", "Terminal"), ref("firefox", "Firefox")}));

    front = BlockedAppEntry{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")};
    editor->addFrontmostButton()->click();
    EXPECT_EQ(updates.size(), 1u) << "already listed";

    // What is in front is asked again when the editor comes back on screen.
    front.reset();
    editor->hide();
    editor->show();
    EXPECT_FALSE(editor->addFrontmostButton()->isEnabled());
}

TEST_F(AppRefEditorTest, AddsAnApplicationPickedFromTheInstalledOnesAndNothingWhenCancelled)
{
    QTemporaryDir applications;
    const QString entry = applications.filePath(QStringLiteral("org.gnome.Calculator.desktop"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    installed.install(
        entry, ApplicationBundle{QStringLiteral("org.gnome.Calculator"), QStringLiteral("Calculator")});
    installed.setApplicationFolders({applications.path()});

    QWidget window;
    AppRefEditor* editor = make({}, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto openDialog = [&]() -> QFileDialog* {
        editor->addAppButton()->click();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    };
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(updates.empty());

    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(entry);
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back(), (std::vector<AppRef>{ref("org.gnome.Calculator", "Calculator")}));
}

TEST_F(AppRefEditorTest, ButtonsWithoutAnAnswerAreNotShown)
{
    AppRefEditor editor(AppPickingDeps{*texts, nullptr, {}, nullptr}, {}, {});
    EXPECT_EQ(editor.addAppButton(), nullptr);
    EXPECT_EQ(editor.addFrontmostButton(), nullptr);
}

} // namespace tulvo
