// The history cleanup sheet over the panel view model and the in-memory history: loading each tab
// once, the confirmations and what clearing and deleting send to the store, the selection rules of
// the size tab, answers that arrive out of order, and a failed clear.

#include "HistoryCleanupFixture.h"
#include "interfacesettings/LookSettings.h"
#include "settingswindow/SettingsWindowFixture.h"

#include "core/ByteCount.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

namespace tulvo::cleanup_testing {

namespace {

LargeClipEntry row(std::int64_t id, std::int64_t bytes)
{
    LargeClipEntry entry;
    entry.item.id = id;
    entry.item.byteSize = bytes;
    return entry;
}

// WCAG's contrast ratio of two colours, 1 to 21.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& color) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
               0.0722 * channel(color.blueF());
    };
    const auto [dark, light] = std::minmax(luminance(a), luminance(b));
    return (light + 0.05) / (dark + 0.05);
}

// A destructive button as drawn: its label red, and readable on its face (beside the label, halfway
// down), the label's full-strength strokes at least 4.5:1 against it.
void expectReadableDestructive(QAbstractButton& button, const std::string& name)
{
    const QImage image = button.grab().toImage();
    const QColor face = image.pixelColor(5, image.height() / 2);
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.redF() > color.greenF() + 0.15) best = std::max(best, contrast(color, face));
        }
    }
    EXPECT_GE(best, 4.5) << name << ": the label on " << face.name().toStdString();
}

} // namespace

TEST(CleanupSelectionTest, ClicksToggleAndShiftClicksAddTheRangeFromTheAnchor)
{
    const std::vector<std::int64_t> rows = {10, 20, 30, 40, 50};
    struct Tap {
        std::int64_t id;
        bool shift;
    };
    struct Case {
        const char* name;
        CleanupSelection start;
        std::vector<Tap> taps;
        CleanupSelection expected;
    };
    const std::vector<Case> cases = {
        {"a click selects and anchors", {}, {{30, false}}, {{30}, 30}},
        {"a second click deselects and still anchors", {}, {{30, false}, {30, false}}, {{}, 30}},
        {"shift without an anchor toggles and anchors", {}, {{20, true}}, {{20}, 20}},
        {"shift with an anchor adds the range downwards", {}, {{20, false}, {40, true}}, {{20, 30, 40}, 20}},
        {"and upwards, keeping the anchor", {}, {{40, false}, {10, true}}, {{10, 20, 30, 40}, 40}},
        {"a range deselects nothing", {{20, 30}, 50}, {{40, true}}, {{20, 30, 40, 50}, 50}},
        {"a range over a deselected anchor selects it", {{}, 30}, {{20, true}}, {{20, 30}, 30}},
        {"an anchor no longer listed: a toggle", {{}, 99}, {{20, true}}, {{20}, 20}},
        {"a row not listed: a toggle", {{10}, 10}, {{77, true}}, {{10, 77}, 77}},
        {"a plain click moves the anchor", {{}, 10}, {{40, false}, {50, true}}, {{40, 50}, 40}},
    };
    for (const Case& c : cases) {
        CleanupSelection selection = c.start;
        for (const Tap& tap : c.taps)
            selection.tap(tap.id, tap.shift, rows);
        EXPECT_EQ(selection.selected, c.expected.selected) << c.name;
        EXPECT_EQ(selection.anchor, c.expected.anchor) << c.name;
    }
}

TEST(CleanupSelectionTest, TheSelectedSizeSumsTheListedRowsOnly)
{
    const std::vector<LargeClipEntry> rows = {row(1, 500), row(2, 300), row(3, 7)};
    EXPECT_EQ((CleanupSelection{{1, 3}, {}}.byteSize(rows)), 507);
    EXPECT_EQ((CleanupSelection{{2, 99}, {}}.byteSize(rows)), 300);
    EXPECT_EQ((CleanupSelection{{}, {}}.byteSize(rows)), 0);
    EXPECT_EQ((CleanupSelection{{1}, {}}.byteSize({})), 0);
}

TEST(HistoryCleanupRulesTest, TheSizeFilterActsAsAllForAllAndForAnUnknownCategory)
{
    const std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    const auto ruleOf = [&](QStringView id) {
        return std::ranges::find(categories, id.toString(), &FilterCategory::id)->rule;
    };
    EXPECT_EQ(HistoryCleanupSheet::sizeRule(QStringLiteral("all"), categories), std::nullopt);
    EXPECT_EQ(HistoryCleanupSheet::sizeRule(QStringLiteral("no-such-category"), categories), std::nullopt);
    EXPECT_EQ(HistoryCleanupSheet::sizeRule(QStringLiteral("image"), categories),
              ruleOf(FilterCategory::BuiltinID::image));
    EXPECT_EQ(HistoryCleanupSheet::sizeRule(QStringLiteral("snippets"), categories),
              ruleOf(FilterCategory::BuiltinID::snippets));
}

TEST(HistoryCleanupRulesTest, TheConfirmationNamesWhatGoes)
{
    const KeyLocalizer texts;
    const auto entry = [](QStringView id, std::int64_t count, std::int64_t bytes) {
        return CategoryCleanupEntry{*FilterCategory::builtinDefault(id), count, bytes};
    };
    const FilterCategory work =
        FilterCategory::newManual(QStringLiteral("Work"), QStringLiteral("folder"), {});
    const QString bytes = ByteCount::format(2'500'000);
    struct Case {
        CategoryCleanupEntry entry;
        bool keepSnippets;
        QString expected;
    };
    const std::vector<Case> cases = {
        {entry(FilterCategory::BuiltinID::snippets, 4, 2'500'000), true, "historyCleanup.confirm.snippets|4"},
        {entry(FilterCategory::BuiltinID::snippets, 4, 2'500'000), false,
         "historyCleanup.confirm.snippets|4"},
        {entry(FilterCategory::BuiltinID::all, 9, 2'500'000), true,
         "historyCleanup.confirm.allKeep|9|" + bytes},
        {entry(FilterCategory::BuiltinID::all, 9, 2'500'000), false, "historyCleanup.confirm.all|9|" + bytes},
        {entry(FilterCategory::BuiltinID::image, 2, 2'500'000), true,
         "historyCleanup.confirm.category|category.image|2|" + bytes},
        {{work, 1, 2'500'000}, false, "historyCleanup.confirm.category|Work|1|" + bytes},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryCleanupSheet::confirmMessage(c.entry, c.keepSnippets, texts), c.expected)
            << c.expected.toStdString();
}

class HistoryCleanupSheetTest : public HistoryCleanupFixture {
protected:
    void SetUp() override
    {
        big = addClip(1, ClipKind::text, 9'000, QStringLiteral("big text")).id;
        picture = addClip(2, ClipKind::image, 50'000, QStringLiteral("picture")).id;
        small = addClip(3, ClipKind::text, 100, QStringLiteral("small text")).id;
        signature = addClip(4, ClipKind::text, 40, QStringLiteral("kind regards"), {}, true).id;
        swatch = addClip(5, ClipKind::color, 10, QStringLiteral("#ff0000")).id;
        makeModel();
    }

    const CategoryCleanupEntry& entryOf(const HistoryCleanupSheet& sheet, QStringView id)
    {
        const auto& entries = sheet.entries();
        const auto found = std::ranges::find(entries, id.toString(),
                                             [](const CategoryCleanupEntry& e) { return e.category.id; });
        EXPECT_NE(found, entries.end()) << id.toString().toStdString();
        return *found;
    }
    std::vector<std::int64_t> listed(const HistoryCleanupSheet& sheet)
    {
        std::vector<std::int64_t> ids;
        for (const LargeClipEntry& entry : sheet.largeClips())
            ids.push_back(entry.item.id);
        return ids;
    }
    // Clears through the category's Clear button and the confirmation's destructive button.
    void clearCategory(HistoryCleanupSheet& sheet, QStringView id)
    {
        QAbstractButton* clear = sheet.clearButton(id.toString());
        ASSERT_NE(clear, nullptr);
        clear->click();
        ASSERT_NE(sheet.confirmButton(), nullptr);
        sheet.confirmButton()->click();
    }

    std::int64_t big = 0, picture = 0, small = 0, signature = 0, swatch = 0;
};

TEST_F(HistoryCleanupSheetTest, OpeningShowsTheCategoryTabLoadingThenOneRowPerCategory)
{
    model->editPanelSettings([](PanelSettings& s) {
        for (FilterCategory& category : s.categories)
            if (category.id == FilterCategory::BuiltinID::link) category.isHidden = true;
    });
    settle();
    executor->setRunsAtOnce(false);
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->tab(), HistoryCleanupSheet::Tab::category);
    EXPECT_TRUE(sheet->showsLoading());
    settle();
    EXPECT_FALSE(sheet->showsLoading());

    ASSERT_EQ(sheet->entries().size(), model->settings().categories.size());
    for (std::size_t i = 0; i < sheet->entries().size(); ++i)
        EXPECT_EQ(sheet->entries()[i].category, model->settings().categories[i]) << i;
    // The hidden link category is listed too; with no clips its Clear button is off.
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::link).count, 0);
    ASSERT_NE(sheet->clearButton(QStringLiteral("link")), nullptr);
    EXPECT_FALSE(sheet->clearButton(QStringLiteral("link"))->isEnabled());
    EXPECT_TRUE(sheet->clearButton(QStringLiteral("all"))->isEnabled());
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::all).count, 5);
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::all).byteSize, 9'000 + 50'000 + 100 + 40 + 10);
    // No store call was made for the size tab yet.
    EXPECT_EQ(store->callCount(Operation::largestClips), 0);
}

TEST_F(HistoryCleanupSheetTest, EachTabLoadsOnceAndKeepsItsRowsWhileSwitching)
{
    auto sheet = makeSheet();
    settle();
    const int stats = store->callCount(Operation::stats);
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    const auto calls = store->calls(Operation::largestClips);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].limit, HistoryCleanupSheet::kSizeLimit);
    EXPECT_EQ(calls[0].category, std::nullopt);
    EXPECT_EQ(listed(*sheet), (std::vector<std::int64_t>{picture, big, small, signature, swatch}));

    sheet->setTab(HistoryCleanupSheet::Tab::category);
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    EXPECT_EQ(store->callCount(Operation::largestClips), 1);
    EXPECT_EQ(store->callCount(Operation::stats), stats);
}

TEST_F(HistoryCleanupSheetTest, ClearingTheSnippetsDeletesThemWhateverTheCheckboxSays)
{
    auto sheet = makeSheet();
    settle();
    ASSERT_TRUE(sheet->keepSnippets());
    EXPECT_EQ(sheet->confirmation(), nullptr);
    clearCategory(*sheet, FilterCategory::BuiltinID::snippets);
    settle();
    EXPECT_FALSE(stored(signature));
    EXPECT_TRUE(stored(big));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.historyCleared"});
}

TEST_F(HistoryCleanupSheetTest, ClearingAllFollowsTheCheckboxAndTheConfirmationSaysWhichWay)
{
    auto sheet = makeSheet();
    settle();
    sheet->clearButton(QStringLiteral("all"))->click();
    ASSERT_NE(sheet->confirmation(), nullptr);
    EXPECT_TRUE(sheet->confirmation()->informativeText().startsWith("historyCleanup.confirm.allKeep|5|"));
    // Cancelled: nothing goes.
    sheet->cancelButton()->click();
    settle();
    EXPECT_EQ(store->callCount(Operation::clearMatching), 0);
    EXPECT_EQ(sheet->confirmation(), nullptr);

    clearCategory(*sheet, FilterCategory::BuiltinID::all);
    settle();
    EXPECT_FALSE(stored(big));
    EXPECT_FALSE(stored(picture));
    EXPECT_TRUE(stored(signature));
    // The tab on screen counts again at once.
    EXPECT_TRUE(sheet->isLoaded());
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::all).count, 1);

    sheet->setKeepSnippets(false);
    sheet->clearButton(QStringLiteral("all"))->click();
    EXPECT_EQ(sheet->confirmation()->informativeText(),
              u"historyCleanup.confirm.all|1|byteCount.bytes|40"_qs);
    sheet->confirmButton()->click();
    settle();
    EXPECT_FALSE(stored(signature));
}

TEST_F(HistoryCleanupSheetTest, AFailedClearSaysSoAndStillShowsTheCounts)
{
    auto sheet = makeSheet();
    settle();
    store->failNext(Operation::clearMatching);
    clearCategory(*sheet, FilterCategory::BuiltinID::all);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotClearHistory"});
    EXPECT_TRUE(stored(big));
    EXPECT_FALSE(sheet->showsLoading());
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::all).count, 5);
}

TEST_F(HistoryCleanupSheetTest, AClearThatEndsWhileTheSizeTabIsShownReloadsItAtOnce)
{
    auto sheet = makeSheet();
    settle();
    executor->setRunsAtOnce(false);
    clearCategory(*sheet, FilterCategory::BuiltinID::image);
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    // The size list is read before the clearing is written: it still holds the picture.
    ASSERT_TRUE(executor->runNewest());
    settle();
    EXPECT_TRUE(sheet->isLargeLoaded());
    EXPECT_FALSE(sheet->showsLoading());
    EXPECT_FALSE(stored(picture));
    EXPECT_EQ(listed(*sheet), (std::vector<std::int64_t>{big, small, signature, swatch}));
    EXPECT_EQ(store->callCount(Operation::largestClips), 2);
    // The category tab, out of date too, counts again when it is shown.
    EXPECT_FALSE(sheet->isLoaded());
    sheet->setTab(HistoryCleanupSheet::Tab::category);
    settle();
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::image).count, 0);
}

TEST_F(HistoryCleanupSheetTest, OnlyTheNewestFilterListsWhenAnswersArriveOutOfOrder)
{
    auto sheet = makeSheet();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    sheet->handleTap(big, false);
    executor->setRunsAtOnce(false);
    sheet->setSizeCategoryID(QStringLiteral("image"));
    sheet->setSizeCategoryID(QStringLiteral("snippets"));
    // The later request is answered first, then the earlier one.
    ASSERT_TRUE(executor->runNewest());
    mainQueue->runPending();
    EXPECT_EQ(listed(*sheet), std::vector<std::int64_t>{signature});
    settle();
    EXPECT_EQ(listed(*sheet), std::vector<std::int64_t>{signature});
    EXPECT_TRUE(sheet->selection().selected.empty());
    EXPECT_EQ(sheet->sizeFilter()->currentData().toString(), "snippets");

    // An unknown category lists every clip.
    executor->setRunsAtOnce(true);
    sheet->setSizeCategoryID(QStringLiteral("gone"));
    settle();
    EXPECT_EQ(listed(*sheet).size(), 5u);
}

TEST_F(HistoryCleanupSheetTest, TheFooterFollowsTheSelectionAndTheBulkDeleteReloadsBothTabs)
{
    auto sheet = makeSheet();
    settle();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    EXPECT_FALSE(sheet->deleteSelectedButton()->isEnabled());
    EXPECT_EQ(sheet->selectedSummary()->text(), u"historyCleanup.size.selected|0|byteCount.bytes|0"_qs);
    sheet->handleTap(picture, false);
    sheet->handleTap(small, true);
    EXPECT_EQ(sheet->selectedSummary()->text(),
              "historyCleanup.size.selected|3|" + ByteCount::format(50'000 + 9'000 + 100));
    ASSERT_TRUE(sheet->deleteSelectedButton()->isEnabled());

    sheet->deleteSelectedButton()->click();
    ASSERT_NE(sheet->confirmation(), nullptr);
    EXPECT_EQ(sheet->confirmation()->informativeText(),
              "historyCleanup.size.confirm.message|3|" + ByteCount::format(59'100));
    sheet->confirmButton()->click();
    settle();
    EXPECT_FALSE(stored(picture));
    EXPECT_FALSE(stored(big));
    EXPECT_FALSE(stored(small));
    EXPECT_EQ(toasts, std::vector<QString>{"toast.historyCleared"});
    EXPECT_EQ(listed(*sheet), (std::vector<std::int64_t>{signature, swatch}));
    EXPECT_TRUE(sheet->selection().selected.empty());
    EXPECT_FALSE(sheet->deleteSelectedButton()->isEnabled());

    const int stats = store->callCount(Operation::stats);
    sheet->setTab(HistoryCleanupSheet::Tab::category);
    settle();
    EXPECT_GT(store->callCount(Operation::stats), stats);
    EXPECT_EQ(entryOf(*sheet, FilterCategory::BuiltinID::all).count, 2);
}

TEST_F(HistoryCleanupSheetTest, ClicksOnTheListSelectRowsAndTheKeyboardToo)
{
    auto sheet = makeSheet();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    sheet->resize(HistoryCleanupSheet::kWidth, HistoryCleanupSheet::kHeight);
    sheet->show();
    QListView* list = sheet->sizeList();
    const QModelIndex first = list->model()->index(0, 0);
    const QModelIndex third = list->model()->index(2, 0);
    // Left of the pin button, on the title.
    const auto titleOf = [&](const QModelIndex& index) {
        const QRect rect = list->visualRect(index);
        return QPoint(rect.left() + 60, rect.center().y());
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, titleOf(first));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, titleOf(third));
    EXPECT_EQ(sheet->selection().selected, (std::set<std::int64_t>{picture, big, small}));
    EXPECT_EQ(sheet->selection().anchor, picture);

    list->setFocus();
    list->setCurrentIndex(list->model()->index(3, 0));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(sheet->selection().selected.contains(signature));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(sheet->selection().selected.contains(small));
}

TEST_F(HistoryCleanupSheetTest, HoveringARowShowsItsPreviewAndLeavingTheListHidesIt)
{
    auto sheet = makeSheet();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    sheet->resize(HistoryCleanupSheet::kWidth, HistoryCleanupSheet::kHeight);
    sheet->show();
    QListView* list = sheet->sizeList();
    QTest::mouseMove(list->viewport(), list->visualRect(list->model()->index(1, 0)).center());
    clock->advance(CleanupPreviewController::kShowDelay);
    settle();
    ASSERT_NE(preview->panel(), nullptr);
    EXPECT_EQ(preview->currentID(), big);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list->viewport(), &leave);
    clock->advance(CleanupPreviewController::kHideDelay);
    EXPECT_EQ(preview->panel(), nullptr);
}

TEST_F(HistoryCleanupSheetTest, PinningHidesThePreviewAndOnlyWhatPinsCanShowIsPinned)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    store->setRepresentations(picture, {{QStringLiteral("public.png"), png}});
    store->setRepresentations(big, {{QStringLiteral("public.utf8-plain-text"), QByteArray("big text")}});
    auto sheet = makeSheet();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    const ClipItem pictureClip = sheet->largeClips()[0].item;
    ASSERT_EQ(pictureClip.id, picture);
    preview->requestShow(pictureClip, QRect(100, 100, 300, 40), sheet->palette());
    clock->advance(CleanupPreviewController::kShowDelay);
    ASSERT_NE(preview->panel(), nullptr);

    sheet->pin(pictureClip);
    EXPECT_EQ(preview->panel(), nullptr);
    settle();
    EXPECT_EQ(requests.pinnedToDesktop.size(), 1u);
    EXPECT_EQ(listed(*sheet).size(), 5u);

    // A colour is never pinned (no colour clip becomes a swatch pin); a text pins as a text.
    const ClipItem swatchClip = sheet->largeClips().back().item;
    ASSERT_EQ(swatchClip.kind, ClipKind::color);
    const ClipItem bigClip = sheet->largeClips()[1].item;
    ASSERT_EQ(bigClip.id, big);
    sheet->pin(swatchClip);
    settle();
    EXPECT_EQ(requests.pinnedToDesktop.size(), 1u);
    sheet->pin(bigClip);
    settle();
    EXPECT_EQ(requests.pinnedToDesktop.size(), 2u);
}

TEST_F(HistoryCleanupSheetTest, EscapeClosesTheSheetAndLeavingTheSizeTabRemovesThePreview)
{
    auto sheet = makeSheet();
    sheet->setTab(HistoryCleanupSheet::Tab::size);
    settle();
    sheet->show();
    preview->requestShow(sheet->largeClips()[0].item, QRect(100, 100, 300, 40), sheet->palette());
    clock->advance(CleanupPreviewController::kShowDelay);
    ASSERT_NE(preview->panel(), nullptr);
    sheet->setTab(HistoryCleanupSheet::Tab::category);
    EXPECT_EQ(preview->panel(), nullptr);

    ASSERT_TRUE(sheet->isVisible());
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

// A settings window to open the sheet over, in the look the settings ask for.
struct CleanupSettingsWindow final : SettingsWindowFixture {
    using SettingsWindowFixture::deps;
    using SettingsWindowFixture::settings;
    using SettingsWindowFixture::texts;
    void TestBody() override {}
};

// Draws both tabs, a confirmation and the preview, light and dark. With TULVO_RENDER_DIR set the
// pictures are kept there as PNGs for a look by eye.
TEST_F(HistoryCleanupSheetTest, TheSheetAndItsPreviewAreDrawnInTheWindowsLook)
{
    CleanupSettingsWindow host;
    preview.reset();
    model.reset();
    makeModel(&host.settings);
    store->setRepresentations(picture, {{QStringLiteral("public.utf8-plain-text"), QByteArray("picture")}});
    SettingsWindowController controller(host.deps());
    const auto keep = [](const QImage& image, const QString& name) {
        const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        host.settings.update<LookSettings>([mode](LookSettings& s) { s.appearanceMode = mode; });
        controller.show();
        const bool dark = mode == AppearanceMode::dark;
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        HistoryCleanupSheet sheet(HistoryCleanupDeps{*model, *host.texts, *preview}, controller.window());
        sheet.show();
        settle();
        const auto check = [&](QWidget& widget, const QString& name) {
            QCoreApplication::processEvents();
            const QImage image = widget.grab().toImage();
            EXPECT_EQ(image.pixelColor(2, image.height() / 2).lightness() < 80, dark) << name.toStdString();
            keep(image, name + look);
        };
        check(sheet, QStringLiteral("cleanup-category"));
        const std::string lookName = look.toStdString();
        expectReadableDestructive(*sheet.clearButton(FilterCategory::BuiltinID::all.toString()),
                                  "clear" + lookName);
        sheet.requestClear(sheet.entries().front());
        ASSERT_NE(sheet.confirmation(), nullptr);
        expectReadableDestructive(*sheet.confirmButton(), "confirm" + lookName);
        // The title shows whole in the window's title bar, beside the window manager's icon and buttons.
        QFont titleFont = sheet.confirmation()->font();
        titleFont.setBold(true);
        EXPECT_GE(sheet.confirmation()->width(),
                  QFontMetrics(titleFont).horizontalAdvance(sheet.confirmation()->windowTitle()) * 3 / 2 +
                      120);
        keep(sheet.confirmation()->grab().toImage(), QStringLiteral("cleanup-confirm-category") + look);
        sheet.cancelButton()->click();
        sheet.setTab(HistoryCleanupSheet::Tab::size);
        settle();
        sheet.handleTap(picture, false);
        sheet.handleTap(small, true);
        check(sheet, QStringLiteral("cleanup-size"));
        preview->requestShow(sheet.largeClips()[1].item, QRect(100, 100, 300, 40), sheet.palette());
        clock->advance(CleanupPreviewController::kShowDelay);
        settle();
        ASSERT_NE(preview->panel(), nullptr);
        check(*preview->panel(), QStringLiteral("cleanup-preview"));
        preview->cancel();
        sheet.requestBulkDelete();
        ASSERT_NE(sheet.confirmation(), nullptr);
        keep(sheet.confirmation()->grab().toImage(), QStringLiteral("cleanup-confirm") + look);
        sheet.cancelButton()->click();
    }
}

} // namespace tulvo::cleanup_testing
