#include "panelview/ClipRowContextMenu.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelFeatureFixture.h"
#include "panelview/ClipRowMenuModel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace {

// One line per entry: "key(argument) [shortcut] symbol", "-" for a separator, "off" when disabled,
// "checked" when it carries a check mark, "> ..." for a submenu.
std::vector<std::string> describe(const std::vector<ClipMenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::separator) {
            lines.emplace_back("-");
            continue;
        }
        QString line = entry.titleKey.isEmpty() ? entry.literalTitle : entry.titleKey;
        if (entry.countArgument) line += QStringLiteral("(%1)").arg(*entry.countArgument);
        if (entry.textArgument) line += QStringLiteral("(%1)").arg(*entry.textArgument);
        if (!entry.shortcut.isEmpty())
            line += QStringLiteral(" [%1]").arg(entry.shortcut.toString(QKeySequence::PortableText));
        if (!entry.symbol.isEmpty()) line += u' ' + entry.symbol;
        if (!entry.enabled) line += QStringLiteral(" off");
        if (entry.checked) line += QStringLiteral(" checked");
        if (entry.kind == ClipMenuEntry::Kind::submenu) line += QStringLiteral(" >");
        lines.push_back(line.toStdString());
    }
    return lines;
}

ClipMenuFacts singleText()
{
    ClipMenuFacts facts;
    facts.clip.id = 7;
    facts.clip.kind = ClipKind::text;
    facts.pasteQueueEnabled = true;
    facts.textExpansionEnabled = true;
    facts.textExpansionPrefix = QStringLiteral(";");
    facts.quickLookAvailable = true;
    facts.pinningAvailable = true;
    return facts;
}

ClipMenuFacts inSelectionOfThree()
{
    ClipMenuFacts facts = singleText();
    facts.multiSelectionCount = 3;
    facts.inMultiSelection = true;
    facts.multiSelectionHasNonSnippet = true;
    return facts;
}

FilterCategory manualCategory(const QString& id, const QString& name, std::optional<QString> tint = {})
{
    FilterCategory category = FilterCategory::newManual(name, QStringLiteral("folder"), std::move(tint));
    category.id = id;
    return category;
}

// 35 is the P key.
constexpr std::uint32_t kKeyP = 35;

} // namespace

// ---- The items ------------------------------------------------------------------------------------

TEST(ClipRowMenuModelTest, ItemsOrderShortcutsAndEnabledState)
{
    const std::vector<std::string> head = {"menu.paste [Return] doc.on.clipboard",
                                           "menu.pasteAsText [Ctrl+Return] text.alignleft"};
    const auto with = [](std::vector<std::string> lines, std::initializer_list<std::string> more) {
        lines.insert(lines.end(), more);
        return lines;
    };

    struct Case {
        const char* name;
        ClipMenuFacts facts;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases;

    cases.push_back({"a single text clip", singleText(),
                     with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                                 "panel.pinToDesktop pin", "menu.addToSnippets [Ctrl+S] star",
                                 "menu.setAbbreviation [Ctrl+K] keyboard", "menu.moveToCategory folder >",
                                 "menu.view [Ctrl+I] eye", "menu.saveToFile [Ctrl+D] square.and.arrow.down",
                                 "-", "common.delete [Ctrl+Backspace] trash"})});

    cases.push_back(
        {"one of three selected clips", inSelectionOfThree(),
         with(head, {"menu.pasteQueueN(3) [Shift+Return] list.number", "menu.copy [Ctrl+C] doc.on.doc",
                     "category.menu.rename [Ctrl+R] pencil", "-", "menu.pinN(3) pin",
                     "menu.addNToSnippets(3) [Ctrl+S] star", "menu.moveToCategory folder >",
                     "menu.view [Ctrl+I] eye", "menu.saveToFile [Ctrl+D] square.and.arrow.down", "-",
                     "menu.deleteN(3) [Ctrl+Backspace] trash"})});

    ClipMenuFacts allSnippets = inSelectionOfThree();
    allSnippets.multiSelectionHasNonSnippet = false;
    allSnippets.pasteQueueEnabled = false;
    cases.push_back({"three selected snippets, no paste queue in this build", allSnippets,
                     with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                                 "menu.pinN(3) pin", "menu.removeNFromSnippets(3) [Ctrl+S] star.fill",
                                 "menu.moveToCategory folder >", "menu.view [Ctrl+I] eye",
                                 "menu.saveToFile [Ctrl+D] square.and.arrow.down", "-",
                                 "menu.deleteN(3) [Ctrl+Backspace] trash"})});

    ClipMenuFacts color = singleText();
    color.clip.kind = ClipKind::color;
    color.textExpansionEnabled = false;
    cases.push_back(
        {"a colour: no pin; no expansion in this build", color,
         with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                     "menu.addToSnippets [Ctrl+S] star", "menu.moveToCategory folder >",
                     "menu.view [Ctrl+I] eye", "menu.saveToFile [Ctrl+D] square.and.arrow.down", "-",
                     "common.delete [Ctrl+Backspace] trash"})});

    ClipMenuFacts withoutViewerOrPins = singleText();
    withoutViewerOrPins.quickLookAvailable = false;
    withoutViewerOrPins.pinningAvailable = false;
    cases.push_back({"no preview window and no pinning in this build: neither item is shown", withoutViewerOrPins,
                     with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                                 "menu.addToSnippets [Ctrl+S] star", "menu.setAbbreviation [Ctrl+K] keyboard",
                                 "menu.moveToCategory folder >", "menu.saveToFile [Ctrl+D] square.and.arrow.down",
                                 "-", "common.delete [Ctrl+Backspace] trash"})});

    ClipMenuFacts selectionWithoutPins = inSelectionOfThree();
    selectionWithoutPins.pinningAvailable = false;
    cases.push_back({"three selected clips without pinning: no Pin 3", selectionWithoutPins,
                     with(head, {"menu.pasteQueueN(3) [Shift+Return] list.number", "menu.copy [Ctrl+C] doc.on.doc",
                                 "category.menu.rename [Ctrl+R] pencil", "-", "menu.addNToSnippets(3) [Ctrl+S] star",
                                 "menu.moveToCategory folder >", "menu.view [Ctrl+I] eye",
                                 "menu.saveToFile [Ctrl+D] square.and.arrow.down", "-",
                                 "menu.deleteN(3) [Ctrl+Backspace] trash"})});

    ClipMenuFacts snippet = singleText();
    snippet.clip = snippet.clip.withSnippet(true).withTextExpansion(QStringLiteral(" sig "), true);
    snippet.textExpansionPrefix = QStringLiteral("::");
    snippet.originalUploading = true;
    snippet.pinHotkey =
        GlobalHotkeyBinding{kKeyP, GlobalHotkeyBinding::kOption | GlobalHotkeyBinding::kShift};
    cases.push_back(
        {"a snippet with an abbreviation, uploading, with a pin hotkey", snippet,
         with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                     "panel.pinToDesktop [Alt+Shift+P] pin", "menu.removeFromSnippets [Ctrl+S] star.fill",
                     "menu.editAbbreviation(::sig) [Ctrl+K] keyboard", "menu.moveToCategory folder >",
                     "menu.view [Ctrl+I] eye", "menu.saveToFile [Ctrl+D] square.and.arrow.down", "-",
                     "sync.list.uploadOriginal icloud.and.arrow.up", "-",
                     "common.delete [Ctrl+Backspace] trash"})});

    ClipMenuFacts uploading = singleText();
    uploading.originalUploading = true;
    uploading.uploadInFlight = true;
    cases.push_back({"an upload already under way is not started twice", uploading,
                     with(head, {"menu.copy [Ctrl+C] doc.on.doc", "category.menu.rename [Ctrl+R] pencil", "-",
                                 "panel.pinToDesktop pin", "menu.addToSnippets [Ctrl+S] star",
                                 "menu.setAbbreviation [Ctrl+K] keyboard", "menu.moveToCategory folder >",
                                 "menu.view [Ctrl+I] eye", "menu.saveToFile [Ctrl+D] square.and.arrow.down",
                                 "-", "sync.list.uploadOriginal icloud.and.arrow.up off", "-",
                                 "common.delete [Ctrl+Backspace] trash"})});

    for (const Case& c : cases)
        EXPECT_EQ(describe(ClipRowMenuModel::entries(c.facts)), c.expected) << c.name;
}

TEST(ClipRowMenuModelTest, PinnableKinds)
{
    const std::vector<std::pair<ClipKind, bool>> cases = {
        {ClipKind::text, true},   {ClipKind::richText, true}, {ClipKind::html, true},
        {ClipKind::image, true},  {ClipKind::fileURL, true},  {ClipKind::link, true},
        {ClipKind::color, false}, {ClipKind::other, false},
    };
    for (const auto& [kind, pinnable] : cases)
        EXPECT_EQ(ClipRowMenuModel::canPin(kind), pinnable) << static_cast<int>(kind);
}

TEST(ClipRowMenuModelTest, ThePinShortcutNeedsCtrlAltOrSuper)
{
    using B = GlobalHotkeyBinding;
    const std::vector<std::pair<std::optional<B>, QString>> cases = {
        {std::nullopt, QString()},
        {B{kKeyP, B::kShift}, QString()},
        {B{kKeyP, B::kOption | B::kShift}, QStringLiteral("Alt+Shift+P")},
        {B{kKeyP, B::kCommand}, QStringLiteral("Ctrl+P")},
        {B{kKeyP, B::kControl}, QStringLiteral("Meta+P")},
    };
    for (const auto& [binding, expected] : cases)
        EXPECT_EQ(ClipRowMenuModel::pinShortcut(binding).toString(QKeySequence::PortableText), expected)
            << expected.toStdString();
}

TEST(ClipRowMenuModelTest, TheCategorySubmenu)
{
    const auto submenuOf = [](const ClipMenuFacts& facts) {
        for (const ClipMenuEntry& entry : ClipRowMenuModel::entries(facts))
            if (entry.kind == ClipMenuEntry::Kind::submenu) return describe(entry.children);
        return std::vector<std::string>{};
    };
    const std::vector<FilterCategory> categories = {
        manualCategory(QStringLiteral("A"), QStringLiteral("Work")),
        manualCategory(QStringLiteral("B"), QStringLiteral("Home"))};

    ClipMenuFacts none = singleText();
    EXPECT_EQ(submenuOf(none), std::vector<std::string>{"menu.newCategoryEllipsis folder.badge.plus"})
        << "without categories there is no separator above the new category";

    ClipMenuFacts filed = singleText();
    filed.manualCategories = categories;
    filed.clip.manualCategoryID = QStringLiteral("B");
    EXPECT_EQ(submenuOf(filed), (std::vector<std::string>{"Work", "Home checked", "-",
                                                          "menu.removeFromCategory folder.badge.minus", "-",
                                                          "menu.newCategoryEllipsis folder.badge.plus"}));

    ClipMenuFacts many = inSelectionOfThree();
    many.manualCategories = categories;
    many.clip.manualCategoryID = QStringLiteral("B");
    EXPECT_EQ(submenuOf(many),
              (std::vector<std::string>{"Work", "Home", "-", "menu.newCategoryEllipsis folder.badge.plus"}))
        << "a multi-selection shows no check mark and no removal";
}

TEST(ClipRowMenuModelTest, CategoryDotsOnlyForHexColours)
{
    testing::widgetApplication();
    EXPECT_TRUE(ClipRowContextMenu::categoryDotIcon(std::nullopt).isNull());
    const QIcon dot = ClipRowContextMenu::categoryDotIcon(QStringLiteral("#FF8800"));
    ASSERT_FALSE(dot.isNull());
    const QImage image = dot.pixmap(QSize(12, 12), 1.0).toImage();
    EXPECT_EQ(image.pixelColor(6, 6), QColor(0xFF, 0x88, 0x00));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the dot sits inside a margin";
    EXPECT_TRUE(ClipRowContextMenu::categoryDotIcon(QStringLiteral("orange")).isNull());
    EXPECT_TRUE(ClipRowContextMenu::categoryDotIcon(QStringLiteral("#F80")).isNull());
}

TEST(ClipRowMenuModelTest, ThePinTurnsClockwise)
{
    testing::widgetApplication();
    // A vertical bar, taller than wide: turned clockwise its top goes to the upper right.
    QPixmap bar(4, 16);
    bar.fill(Qt::transparent);
    {
        QPainter painter(&bar);
        painter.fillRect(0, 0, 4, 6, Qt::red);
        painter.fillRect(0, 6, 4, 10, Qt::blue);
    }
    const QIcon tilted = ClipRowContextMenu::tiltedPinIcon(QIcon(bar));
    ASSERT_FALSE(tilted.isNull());
    const QImage image = tilted.pixmap(QSize(19, 19), 1.0).toImage();
    EXPECT_EQ(image.size(), QSize(19, 19));
    EXPECT_GT(image.pixelColor(13, 5).red(), 128) << "the top of the pin leans right";
    EXPECT_GT(image.pixelColor(6, 13).blue(), 128) << "the foot of the pin leans left";
    EXPECT_TRUE(ClipRowContextMenu::tiltedPinIcon(QIcon()).isNull());
}

// ---- Over the view model ------------------------------------------------------------------------------

class ClipRowContextMenuTest : public PanelFeatureFixture {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        for (ClipID id = 1; id <= 5; ++id)
            store->add(clip(id, ClipKind::text));
        makeModel();
    }

    ClipItem listed(ClipID id) const
    {
        for (const ClipItem& item : state().list.items)
            if (item.id == id) return item;
        ADD_FAILURE() << "clip " << id << " is not listed";
        return {};
    }

    // The action of the menu (or its submenus) whose text is `text`.
    static QAction* actionNamed(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions()) {
            if (action->text() == text) return action;
            if (QMenu* submenu = action->menu())
                if (QAction* found = actionNamed(*submenu, text)) return found;
        }
        return nullptr;
    }

    void trigger(ClipID id, const QString& text)
    {
        const auto menu = ClipRowContextMenu::make(*model, listed(id));
        QAction* action = actionNamed(*menu, text);
        ASSERT_TRUE(action) << text.toStdString();
        action->trigger();
        settle();
    }
};

TEST_F(ClipRowContextMenuTest, FactsComeFromTheViewModel)
{
    model->selectionRules().setMultiSelectionOrder({2, 4, 1});
    model->editPanelSettings([&](AppSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });

    const ClipMenuFacts member = ClipRowMenuModel::facts(*model, listed(4));
    EXPECT_TRUE(member.inMultiSelection);
    EXPECT_EQ(member.multiSelectionCount, 3);
    EXPECT_TRUE(member.multiSelectionHasNonSnippet);
    ASSERT_EQ(member.manualCategories.size(), 1u);
    EXPECT_EQ(member.manualCategories[0].id, "M");
    EXPECT_TRUE(member.quickLookAvailable);
    EXPECT_TRUE(member.pinningAvailable);
    EXPECT_TRUE(member.textExpansionEnabled);
    EXPECT_TRUE(member.pasteQueueEnabled);

    const ClipMenuFacts outsider = ClipRowMenuModel::facts(*model, listed(5));
    EXPECT_FALSE(outsider.inMultiSelection) << "a clip outside the selection gets the single-clip menu";

    // A build without those features.
    features = {};
    makeModel();
    const ClipMenuFacts lacking = ClipRowMenuModel::facts(*model, listed(5));
    EXPECT_FALSE(lacking.quickLookAvailable);
    EXPECT_FALSE(lacking.pinningAvailable);
    EXPECT_FALSE(lacking.textExpansionEnabled);
    EXPECT_FALSE(lacking.pasteQueueEnabled);
}

TEST_F(ClipRowContextMenuTest, TheMenuShowsTextsShortcutsAndChecks)
{
    model->editPanelSettings([&](AppSettings& settings) {
        settings.categories.push_back(
            manualCategory(QStringLiteral("M"), QStringLiteral("Mine"), QStringLiteral("#336699")));
    });
    model->selectionRules().setMultiSelectionOrder({2, 4, 1});

    const auto menu = ClipRowContextMenu::make(*model, listed(4));
    QAction* remove = actionNamed(*menu, QStringLiteral("menu.deleteN|3"));
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->shortcut(), QKeySequence(QStringLiteral("Ctrl+Backspace")));
    EXPECT_TRUE(remove->isShortcutVisibleInContextMenu());
    QAction* view = actionNamed(*menu, QStringLiteral("menu.view"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isEnabled());
    QAction* mine = actionNamed(*menu, QStringLiteral("Mine"));
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->icon().isNull()) << "the category's colour dot";
    EXPECT_FALSE(mine->isChecked());
}

// A build without the preview window or pinning shows neither item (hidden, not disabled).
TEST_F(ClipRowContextMenuTest, ViewAndPinFollowTheBuildsFeatures)
{
    struct Case {
        const char* name;
        Feature feature;
        const char* item;
    };
    const std::vector<Case> cases{
        {"View", Feature::quickLook, "menu.view"},
        {"Pin", Feature::pinning, "panel.pinToDesktop"},
        {"Pin 3", Feature::pinning, "menu.pinN|3"},
    };
    for (const Case& c : cases) {
        for (const bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (present ? "" : ", without the feature"));
            features = FakePanelRequests::allFeatures();
            if (!present) features.remove(c.feature);
            makeModel();
            if (QString::fromLatin1(c.item).endsWith(QStringLiteral("|3")))
                model->selectionRules().setMultiSelectionOrder({2, 4, 1});
            const auto menu = ClipRowContextMenu::make(*model, listed(4));
            QAction* action = actionNamed(*menu, QString::fromLatin1(c.item));
            EXPECT_EQ(action != nullptr, present);
            if (action) {
                EXPECT_TRUE(action->isEnabled());
            }
        }
    }
}

TEST_F(ClipRowContextMenuTest, PasteIsAPlainClickAndEndsTheMultiSelection)
{
    model->selectionRules().setMultiSelectionOrder({2, 4, 1});
    trigger(4, QStringLiteral("menu.paste"));
    EXPECT_EQ(requests.pasted(), (std::vector<std::pair<ClipID, bool>>{{4, false}}));
    EXPECT_TRUE(state().selection.multiSelectedIDs.empty());
    EXPECT_EQ(selectedID(), 4);

    trigger(3, QStringLiteral("menu.pasteAsText"));
    EXPECT_EQ(requests.pasted().back(), (std::pair<ClipID, bool>{3, true}));
    EXPECT_EQ(selectedID(), 3);
}

TEST_F(ClipRowContextMenuTest, RenameOpensTheFieldOnTheClipAndClosesTheAbbreviationField)
{
    model->clipEditing().requestAbbreviationEdit(listed(2));
    settle();
    ASSERT_EQ(state().editing.abbreviationEditingItemID, 2);
    trigger(3, QStringLiteral("category.menu.rename"));
    EXPECT_EQ(state().editing.renamingItemID, 3);
    EXPECT_FALSE(state().editing.abbreviationEditingItemID);
    EXPECT_EQ(selectedID(), 3);
}

TEST_F(ClipRowContextMenuTest, ChoosingTheCheckedCategoryTakesTheClipOut)
{
    model->editPanelSettings([&](AppSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });
    trigger(3, QStringLiteral("Mine"));
    EXPECT_EQ(store->item(3).value()->manualCategoryID, "M");
    EXPECT_EQ(toasts.back(), "toast.movedToCategory|Mine");

    ClipItem filed = listed(3);
    filed.manualCategoryID = QStringLiteral("M"); // as the menu sees it once the list has the change
    const auto menu = ClipRowContextMenu::make(*model, filed);
    QAction* mine = actionNamed(*menu, QStringLiteral("Mine"));
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->isChecked());
    mine->trigger();
    settle();
    EXPECT_EQ(store->item(3).value()->manualCategoryID, std::nullopt);
    EXPECT_EQ(toasts.back(), "toast.removedFromCategory");
}

TEST_F(ClipRowContextMenuTest, AMultiSelectionMovesTogetherEvenIntoTheClipsOwnCategory)
{
    model->editPanelSettings([&](AppSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });
    model->selectionRules().setMultiSelectionOrder({2, 4});
    ClipItem filed = listed(4);
    filed.manualCategoryID = QStringLiteral("M");
    ClipRowContextMenu::Target(*model, filed).run(ClipMenuAction::moveToCategory, QStringLiteral("M"));
    settle();
    EXPECT_EQ(store->item(2).value()->manualCategoryID, "M");
    EXPECT_EQ(store->item(4).value()->manualCategoryID, "M")
        << "only a single clip leaves the category it is filed under";

    ClipRowContextMenu::Target(*model, filed).run(ClipMenuAction::moveToCategory, std::nullopt);
    settle();
    EXPECT_EQ(store->item(4).value()->manualCategoryID, "M") << "a move without a category";
}

TEST_F(ClipRowContextMenuTest, RemovingFromACategoryReportsAFailedWrite)
{
    model->editPanelSettings([&](AppSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });
    ClipItem filed = listed(3);
    filed.manualCategoryID = QStringLiteral("M");

    store->setFailing(Operation::setManualCategory);
    ClipRowContextMenu::Target(*model, filed).run(ClipMenuAction::removeFromCategory);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotMoveToCategory"})
        << "a failed removal was reported as done";

    toasts.clear();
    store->clearFailing(Operation::setManualCategory);
    store->setManualCategory({3}, QStringLiteral("M"));
    ClipRowContextMenu::Target(*model, filed).run(ClipMenuAction::removeFromCategory);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.removedFromCategory"});
    EXPECT_EQ(store->item(3).value()->manualCategoryID, std::nullopt);
}

TEST_F(ClipRowContextMenuTest, DeleteTakesTheMultiSelectionOnlyWhenTheClipBelongsToIt)
{
    model->selectionRules().setMultiSelectionOrder({2, 4});
    trigger(5, QStringLiteral("common.delete"));
    EXPECT_EQ(state().feedback.pendingDelete, std::vector<ClipID>{5});

    model->selectionRules().setMultiSelectionOrder({2, 4});
    trigger(4, QStringLiteral("menu.deleteN|2"));
    std::vector<ClipID> deleted = state().feedback.pendingDelete;
    std::ranges::sort(deleted);
    EXPECT_EQ(deleted, (std::vector<ClipID>{2, 4}));
}

TEST_F(ClipRowContextMenuTest, ANewCategoryTakesTheTargetClips)
{
    model->selectionRules().setMultiSelectionOrder({3, 1});
    trigger(3, QStringLiteral("menu.newCategoryEllipsis"));
    ASSERT_TRUE(state().categories.categoryCreatePrompt);
    EXPECT_EQ(state().categories.categoryCreatePrompt->pendingItemIDs, (std::vector<ClipID>{3, 1}))
        << "the clips go in the order they were selected";
    EXPECT_FALSE(state().categories.categoryCreatePrompt->editingCategoryID);

    model->categoryEditing().dismissCategoryPrompt();
    trigger(5, QStringLiteral("menu.newCategoryEllipsis"));
    ASSERT_TRUE(state().categories.categoryCreatePrompt);
    EXPECT_EQ(state().categories.categoryCreatePrompt->pendingItemIDs, std::vector<ClipID>{5});
}

TEST_F(ClipRowContextMenuTest, ViewSelectsAndAsksTheApplication)
{
    trigger(2, QStringLiteral("menu.view"));
    EXPECT_EQ(requests.quickLookToggles, 1);
    EXPECT_EQ(selectedID(), 2);
}

TEST_F(ClipRowContextMenuTest, AMenuOutlivingTheViewModelDoesNothing)
{
    const auto menu = ClipRowContextMenu::make(*model, listed(2));
    model.reset();
    QAction* paste = actionNamed(*menu, QStringLiteral("menu.paste"));
    ASSERT_TRUE(paste);
    paste->trigger();
    EXPECT_TRUE(requests.pasted().empty());
}

TEST_F(ClipRowContextMenuTest, ReturnRunsTheHighlightedItemNotThePasteShortcut)
{
    QMenu* menu = ClipRowContextMenu::popup(*model, listed(2), QPoint(10, 10));
    QPointer<QMenu> alive(menu);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* copy = actionNamed(*menu, QStringLiteral("menu.copy"));
    ASSERT_TRUE(copy);
    QSignalSpy copied(copy, &QAction::triggered);
    menu->setActiveAction(copy);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(copied.count(), 1);
    EXPECT_TRUE(requests.pasted().empty()) << "Return pasted instead of running the highlighted item";
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); })) << "the closed menu was not deleted";
}

} // namespace tulvo::panel_testing
