#include "panelview/ClipRowContextMenu.h"
#include "core/CommandRegistry.h"
#include "core/UTI.h"
#include "fakes/WidgetTestApplication.h"
#include "panel/PanelCommands.h"
#include "panel/PanelFeatureFixture.h"
#include "panelview/ClipRowMenuModel.h"
#include "pin/PinnedContentViews.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <set>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

namespace clip_row_context_menu_test {

// One line per entry: the command id (or the title of a category row), " [shortcut]", "-" for a
// separator, "off" when disabled, "checked" when it carries a check mark, "... >" for a submenu.
std::vector<std::string> describe(const std::vector<ClipMenuEntry>& entries)
{
    std::vector<std::string> lines;
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::separator) {
            lines.emplace_back("-");
            continue;
        }
        QString line = entry.kind == ClipMenuEntry::Kind::submenu ? entry.titleKey
                       : entry.categoryID                         ? entry.title
                                                                  : entry.commandID;
        if (!entry.shortcut.isEmpty())
            line += QStringLiteral(" [%1]").arg(entry.shortcut.toString(QKeySequence::PortableText));
        if (!entry.enabled) line += QStringLiteral(" off");
        if (entry.checked) line += QStringLiteral(" checked");
        if (entry.kind == ClipMenuEntry::Kind::submenu) line += QStringLiteral(" >");
        lines.push_back(line.toStdString());
    }
    return lines;
}

// A registry of stand-ins for the panel's commands of the row menu, less those of `missing` (a
// feature the build lacks). Only copy has a shortcut; upload is disabled and the snippet checked
// where asked.
struct MenuCommands {
    CommandRegistry registry;
    Subscription held;
};
std::unique_ptr<MenuCommands> menuCommands(std::set<QStringView> missing = {}, bool uploadEnabled = true)
{
    namespace id = panel_command;
    auto commands = std::make_unique<MenuCommands>();
    std::vector<Command> list;
    for (const QStringView each :
         {id::paste, id::pasteAsText, id::startPasteQueue, id::copy, id::rename, id::pin, id::toggleSnippet,
          id::editAbbreviation, id::moveToCategory, id::removeFromCategory, id::newCategoryWithSelection,
          id::quickLook, id::save, id::uploadOriginal, id::deleteClips}) {
        if (missing.contains(each)) continue;
        Command command;
        command.id = each.toString();
        command.labelKey = command.id;
        command.run = [] {};
        if (each == id::copy) command.defaultShortcut = QStringLiteral("Ctrl+C");
        if (each == id::uploadOriginal) command.enabled = [uploadEnabled] { return uploadEnabled; };
        list.push_back(std::move(command));
    }
    commands->held = commands->registry.add(std::move(list));
    return commands;
}

// One clip of `kind`, with the application's answer whether its pins have a view for it.
ClipMenuFacts single(ClipKind kind)
{
    ClipMenuFacts facts;
    facts.clip.id = 7;
    facts.clip.kind = kind;
    facts.hasPinnedView = PinnedContentViews::showsClip(kind, facts.clip.subkind);
    return facts;
}

ClipMenuFacts singleText()
{
    return single(ClipKind::text);
}

ClipMenuFacts singleImage()
{
    return single(ClipKind::image);
}

ClipMenuFacts inSelectionOfThree()
{
    ClipMenuFacts facts = singleImage();
    facts.inMultiSelection = true;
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

} // namespace clip_row_context_menu_test

using namespace clip_row_context_menu_test;

// ---- The items ------------------------------------------------------------------------------------

TEST(ClipRowMenuModelTest, TheLayoutShowsTheRegisteredCommandsOnly)
{
    const std::vector<std::string> head = {"panel.paste", "panel.pasteAsText"};
    const auto with = [](std::vector<std::string> lines, std::initializer_list<std::string> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    const std::string categories = "menu.moveToCategory >";

    struct Case {
        const char* name;
        ClipMenuFacts facts;
        std::set<QStringView> missing;
        std::vector<std::string> expected;
        bool uploadEnabled = true;
    };
    std::vector<Case> cases;

    cases.push_back({"a single image clip",
                     singleImage(),
                     {},
                     with(head, {"panel.copy [Ctrl+C]", "panel.rename", "-", "panel.pin",
                                 "panel.toggleSnippet", "panel.editAbbreviation", categories,
                                 "panel.quickLook", "panel.save", "-", "panel.delete"})});
    cases.push_back({"a single text clip",
                     singleText(),
                     {},
                     with(head, {"panel.copy [Ctrl+C]", "panel.rename", "-", "panel.pin",
                                 "panel.toggleSnippet", "panel.editAbbreviation", categories,
                                 "panel.quickLook", "panel.save", "-", "panel.delete"})});
    cases.push_back({"one of three selected clips: the queue, no abbreviation",
                     inSelectionOfThree(),
                     {},
                     with(head, {"panel.startPasteQueue", "panel.copy [Ctrl+C]", "panel.rename", "-",
                                 "panel.pin", "panel.toggleSnippet", categories, "panel.quickLook",
                                 "panel.save", "-", "panel.delete"})});
    cases.push_back({"a build without pinning, the preview window, the queue or expansion",
                     inSelectionOfThree(),
                     {panel_command::pin, panel_command::quickLook, panel_command::startPasteQueue,
                      panel_command::editAbbreviation},
                     with(head, {"panel.copy [Ctrl+C]", "panel.rename", "-", "panel.toggleSnippet",
                                 categories, "panel.save", "-", "panel.delete"})});
    // The panel never pins a colour, even where the pins could show one.
    ClipMenuFacts color = single(ClipKind::color);
    color.hasPinnedView = true;
    cases.push_back({"a colour is not pinned",
                     color,
                     {},
                     with(head, {"panel.copy [Ctrl+C]", "panel.rename", "-", "panel.toggleSnippet",
                                 "panel.editAbbreviation", categories, "panel.quickLook", "panel.save", "-",
                                 "panel.delete"})});
    ClipMenuFacts uploading = singleText();
    uploading.originalUploading = true;
    cases.push_back(
        {"an upload already under way: the command is not enabled",
         uploading,
         {panel_command::pin, panel_command::editAbbreviation, panel_command::quickLook},
         with(head, {"panel.copy [Ctrl+C]", "panel.rename", "-", "panel.toggleSnippet", categories,
                     "panel.save", "-", "panel.uploadOriginal off", "-", "panel.delete"}),
         false});
    cases.push_back({"no separator is left at an edge or doubled",
                     singleText(),
                     {panel_command::paste, panel_command::pasteAsText, panel_command::copy,
                      panel_command::rename, panel_command::pin, panel_command::toggleSnippet,
                      panel_command::editAbbreviation, panel_command::moveToCategory,
                      panel_command::newCategoryWithSelection, panel_command::quickLook, panel_command::save},
                     {"panel.delete"}});

    for (const Case& c : cases) {
        const auto commands = menuCommands(c.missing, c.uploadEnabled);
        EXPECT_EQ(describe(ClipRowMenuModel::entries(c.facts, commands->registry)), c.expected) << c.name;
    }
}

TEST(ClipRowMenuModelTest, ThePinShowsTheGlobalPinKey)
{
    ClipMenuFacts facts = singleImage();
    facts.pinHotkey = GlobalHotkeyBinding{kKeyP, GlobalHotkeyBinding::kOption | GlobalHotkeyBinding::kShift};
    const auto commands = menuCommands();
    bool found = false;
    for (const ClipMenuEntry& entry : ClipRowMenuModel::entries(facts, commands->registry)) {
        if (entry.commandID != panel_command::pin) continue;
        found = true;
        EXPECT_EQ(entry.shortcut, QKeySequence(QStringLiteral("Alt+Shift+P")));
    }
    EXPECT_TRUE(found);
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
    const auto commands = menuCommands();
    const auto submenuOf = [&](const ClipMenuFacts& facts) {
        for (const ClipMenuEntry& entry : ClipRowMenuModel::entries(facts, commands->registry))
            if (entry.kind == ClipMenuEntry::Kind::submenu) return describe(entry.children);
        return std::vector<std::string>{};
    };
    const std::vector<FilterCategory> categories = {
        manualCategory(QStringLiteral("A"), QStringLiteral("Work")),
        manualCategory(QStringLiteral("B"), QStringLiteral("Home"))};

    ClipMenuFacts none = singleText();
    EXPECT_EQ(submenuOf(none), std::vector<std::string>{"panel.newCategoryWithSelection"})
        << "without categories there is no separator above the new category";

    ClipMenuFacts filed = singleText();
    filed.manualCategories = categories;
    filed.clip.manualCategoryID = QStringLiteral("B");
    EXPECT_EQ(submenuOf(filed),
              (std::vector<std::string>{"Work", "Home checked", "-", "panel.removeFromCategory", "-",
                                        "panel.newCategoryWithSelection"}));

    ClipMenuFacts many = inSelectionOfThree();
    many.manualCategories = categories;
    many.clip.manualCategoryID = QStringLiteral("B");
    EXPECT_EQ(submenuOf(many),
              (std::vector<std::string>{"Work", "Home", "-", "panel.newCategoryWithSelection"}))
        << "a multi-selection shows no check mark and no removal";

    const auto withoutMoves =
        menuCommands({panel_command::moveToCategory, panel_command::newCategoryWithSelection,
                      panel_command::removeFromCategory});
    for (const ClipMenuEntry& entry : ClipRowMenuModel::entries(filed, withoutMoves->registry))
        EXPECT_NE(entry.kind, ClipMenuEntry::Kind::submenu) << "an empty submenu is left out";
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
        // Clip 4 is an image; the others are texts.
        for (ClipID id = 1; id <= 5; ++id)
            store->add(clip(id, id == 4 ? ClipKind::image : ClipKind::text));
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        store->setRepresentations(4, {{UTI::png, png}});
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
    model->editPanelSettings([&](PanelSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });

    const ClipMenuFacts member = ClipRowMenuModel::facts(*model, listed(4));
    EXPECT_TRUE(member.inMultiSelection);
    ASSERT_EQ(member.manualCategories.size(), 1u);
    EXPECT_EQ(member.manualCategories[0].id, "M");

    const ClipMenuFacts outsider = ClipRowMenuModel::facts(*model, listed(5));
    EXPECT_FALSE(outsider.inMultiSelection) << "a clip outside the selection gets the single-clip menu";
}

TEST_F(ClipRowContextMenuTest, TitlesAndStatesAreThoseOfTheClipTheMenuIsFor)
{
    model->selectionRules().setMultiSelectionOrder({2, 4, 1});
    const auto titles = [&](ClipID id) {
        std::vector<QString> lines;
        const auto menu = ClipRowContextMenu::make(*model, listed(id));
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) lines.push_back(action->text());
        return lines;
    };
    const std::vector<QString> member = titles(4);
    EXPECT_NE(std::ranges::find(member, QStringLiteral("menu.pasteQueueN|3")), member.end());
    EXPECT_NE(std::ranges::find(member, QStringLiteral("menu.addNToSnippets|3")), member.end());
    EXPECT_NE(std::ranges::find(member, QStringLiteral("menu.pinN|3")), member.end());
    const std::vector<QString> outsider = titles(5);
    EXPECT_NE(std::ranges::find(outsider, QStringLiteral("menu.addToSnippets")), outsider.end());
    EXPECT_NE(std::ranges::find(outsider, QStringLiteral("common.delete")), outsider.end());
    EXPECT_EQ(std::ranges::find(outsider, QStringLiteral("menu.pasteQueueN|3")), outsider.end());
}

TEST_F(ClipRowContextMenuTest, TheMenuShowsTextsShortcutsAndChecks)
{
    model->editPanelSettings([&](PanelSettings& settings) {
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

// Pin is offered only for content the application's pins have a view for.
TEST_F(ClipRowContextMenuTest, PinIsOfferedOnlyWhereAPinCanShowTheClip)
{
    const auto offersPin = [&](ClipID id) {
        const auto menu = ClipRowContextMenu::make(*model, listed(id));
        return actionNamed(*menu, QStringLiteral("panel.pinToDesktop")) != nullptr;
    };
    EXPECT_TRUE(offersPin(4)) << "an image";
    EXPECT_TRUE(offersPin(3)) << "a text";
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, listed(4)).hasPinnedView);
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, listed(3)).hasPinnedView);
    ClipItem link = listed(3);
    link.kind = ClipKind::link;
    EXPECT_TRUE(ClipRowMenuModel::facts(*model, link).hasPinnedView);
    // A clip of no known kind has nothing a pin can show.
    ClipItem unknown = listed(3);
    unknown.kind = ClipKind::other;
    EXPECT_FALSE(ClipRowMenuModel::facts(*model, unknown).hasPinnedView);
    EXPECT_EQ(actionNamed(*ClipRowContextMenu::make(*model, unknown), QStringLiteral("panel.pinToDesktop")),
              nullptr);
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
    model->editPanelSettings([&](PanelSettings& settings) {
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
    model->editPanelSettings([&](PanelSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });
    model->selectionRules().setMultiSelectionOrder({2, 4});
    ClipItem filed = listed(4);
    filed.manualCategoryID = QStringLiteral("M");
    model->commands().trigger(panel_command::moveToCategory, filed, QStringLiteral("M"));
    settle();
    EXPECT_EQ(store->item(2).value()->manualCategoryID, "M");
    EXPECT_EQ(store->item(4).value()->manualCategoryID, "M")
        << "only a single clip leaves the category it is filed under";

    model->commands().trigger(panel_command::moveToCategory, filed);
    settle();
    EXPECT_EQ(store->item(4).value()->manualCategoryID, "M") << "a move without a category";
}

TEST_F(ClipRowContextMenuTest, RemovingFromACategoryReportsAFailedWrite)
{
    model->editPanelSettings([&](PanelSettings& settings) {
        settings.categories.push_back(manualCategory(QStringLiteral("M"), QStringLiteral("Mine")));
    });
    ClipItem filed = listed(3);
    filed.manualCategoryID = QStringLiteral("M");

    store->setFailing(Operation::setManualCategory);
    model->commands().trigger(panel_command::removeFromCategory, filed);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"toast.couldNotMoveToCategory"})
        << "a failed removal was reported as done";

    toasts.clear();
    store->clearFailing(Operation::setManualCategory);
    store->setManualCategory({3}, QStringLiteral("M"));
    model->commands().trigger(panel_command::removeFromCategory, filed);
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
