// Every command a user can reach in the running application, over its own composition root: each
// one that is shown has an effect, and those of features this build lacks are not shown (and their
// keys and global shortcuts stay with other applications).

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "panelsettings/CategoriesTab.h"
#include "panelsettings/SettingsClipboardPage.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"

#include "editor/AnnotationEditorController.h"
#include "editorview/AnnotationEditorWindow.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "panel/ClipDocuments.h"
#include "panel/PanelCommands.h"
#include "panelview/CategoryTabMenu.h"
#include "panelview/ClipRowContextMenu.h"
#include "panelview/ClipRowMenuModel.h"
#include "panelview/PanelChromeMenu.h"
#include "panelview/PreviewBottomBarRules.h"
#include "panelview/PreviewMoreMenu.h"
#include "pins/PinsModule.h"
#include "pinsession/PinnedImageManager.h"
#include "quicklook/QuickLookWindow.h"
#include "shell/PanelWindow.h"
#include "system/CaptureSharingSettings.h"
#include "traymenu/StatusMenu.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <set>

namespace tulvo::testing {

namespace panel_wiring_test {

// The items of the entries in the order a menu made of them lists its actions
// (app_graph_test::collectActions).
void flattenItems(const std::vector<ClipMenuEntry>& entries, std::vector<QString>& into)
{
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::submenu)
            flattenItems(entry.children, into);
        else if (entry.kind == ClipMenuEntry::Kind::item)
            into.push_back(entry.commandID);
    }
}

std::set<QString> menuActions(const std::vector<ClipMenuEntry>& entries)
{
    std::set<QString> actions;
    for (const ClipMenuEntry& entry : entries) {
        if (entry.kind == ClipMenuEntry::Kind::separator) continue;
        if (entry.kind == ClipMenuEntry::Kind::submenu) {
            const std::set<QString> inner = menuActions(entry.children);
            actions.insert(inner.begin(), inner.end());
            continue;
        }
        actions.insert(entry.commandID);
    }
    return actions;
}

} // namespace panel_wiring_test

class PanelWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        model = viewModelOf(*delegate);
        ASSERT_NE(model, nullptr);
        window = panelWindowOf(*delegate);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(copyIsRecorded(u"first copied text"_qs));
        ASSERT_TRUE(copyIsRecorded(u"second copied text"_qs));
        platform->applications->bringToFront(platform->editor.processID);
        window->openPanel();
        ASSERT_TRUE(comesOnScreen(*window));
        ASSERT_TRUE(driveUntil([&] { return model->items().size() == 2; }));
    }

    // The listed clip `index`, selected.
    ClipItem select(std::size_t index)
    {
        const ClipItem clip = model->items().at(index);
        model->selectionRules().setSelectedID(clip.id);
        return clip;
    }

    QString clipboardText() const
    {
        const auto items = platform->pasteboard->items();
        if (items.empty()) return {};
        for (const Representation& representation : items.front())
            if (representation.uti == UTI::plainText) return QString::fromUtf8(representation.data);
        return {};
    }

    // A key press delivered to the panel as the user would type it; true when something took it.
    // The key goes where Qt delivers it: to the widget with the focus (the panel's search field once
    // the panel has been activated, which on a busy machine may come before or after this), else to
    // the panel.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focus = QApplication::focusWidget();
        QWidget* receiver = focus && focus->window() == window->panel() ? focus : window->panel();
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QKeySequence(key).toString().toLower());
        return QCoreApplication::sendEvent(receiver, &event) && event.isAccepted();
    }

    // The preview window shows, on the clip's text (written to a file of its own).
    bool previewShows(const ClipItem& clip) const
    {
        auto* preview = dynamic_cast<QuickLookWindow*>(delegate->services().quickLookPanels().existing());
        // Titled by the clip, not by the file the preview reads.
        if (!preview || !preview->isPanelVisible() ||
            preview->windowTitle() != ClipDocuments::previewTitle(clip))
            return false;
        const auto* text = preview->findChild<QPlainTextEdit*>();
        return text && text->toPlainText() == clip.preview;
    }

    ClipboardPanelViewModel* model = nullptr;
    PanelWindowController* window = nullptr;
};

TEST_F(PanelWiringTest, TheFeaturesOfThisBuildAreThoseItAnswers)
{
    const FeatureSet features = model->requests().features;
    // The features of the modules that run (those started after the panel offer none to it).
    EXPECT_EQ(features, delegate->commands().features());
    EXPECT_TRUE(model->requests().inconsistency().isEmpty())
        << model->requests().inconsistency().toStdString();
    // Not built yet: nothing of its may be offered.
    EXPECT_FALSE(features.has(Feature::sync));
    EXPECT_TRUE(features.has(Feature::translation));
    // Screenshots: the region and full-screen captures, the text of a region, scrolling capture;
    // recordings of the screen and of sound alone.
    EXPECT_TRUE(features.has(Feature::screenCapture));
    EXPECT_TRUE(features.has(Feature::screenRecording));
    EXPECT_TRUE(features.has(Feature::audioRecording));
    EXPECT_TRUE(features.has(Feature::scrollingCapture));
    EXPECT_TRUE(features.has(Feature::textCapture));
    // The editor marks up captures and image clips; pins show them above every window.
    EXPECT_TRUE(features.has(Feature::annotation));
    EXPECT_TRUE(features.has(Feature::pinning));
    EXPECT_NE(model->requests().pinning, nullptr);
    EXPECT_TRUE(features.has(Feature::quickLook));
    EXPECT_TRUE(features.has(Feature::settingsWindow));
    // The settings window's clipboard section offers the categories page Manage… leads to.
    EXPECT_TRUE(features.has(Feature::clipboardSettings));
    EXPECT_TRUE(moduleOf<SettingsWindowModule>(*delegate)->controller()->offers(SettingsSection::clipboard));
}

TEST_F(PanelWiringTest, EveryRowMenuCommandShownHasAnEffect)
{
    using panel_wiring_test::menuActions;
    const ClipItem clip = select(1);
    const auto entriesFor = [&](const ClipItem& subject) {
        const PanelCommands::Subject scope(model->commands(), subject);
        return ClipRowMenuModel::entries(ClipRowMenuModel::facts(*model, subject),
                                         model->commands().registry());
    };
    const std::set<QString> shown = menuActions(entriesFor(clip));
    ASSERT_EQ(clip.kind, ClipKind::text);
    EXPECT_TRUE(shown.contains(panel_command::pin.toString())) << "a text pins as a text";

    struct Case {
        QStringView action;
        const char* name;
        std::function<bool()> effect;
    };
    const std::vector<Case> cases{
        {panel_command::copy, "copy", [&] { return clipboardText() == clip.preview; }},
        {panel_command::quickLook, "view", [&] { return previewShows(clip); }},
        {panel_command::rename, "rename", [&] { return model->state().editing.renamingItemID == clip.id; }},
        {panel_command::toggleSnippet, "snippet",
         [&] {
             auto stored = store().item(clip.id);
             return stored && *stored && (*stored)->isSnippet;
         }},
        {panel_command::editAbbreviation, "abbreviation",
         [&] { return model->state().editing.abbreviationEditingItemID == clip.id; }},
        {panel_command::newCategoryWithSelection, "new category",
         [&] { return model->state().categories.categoryCreatePrompt.has_value(); }},
        {panel_command::pin, "pin",
         [&] {
             const PinnedImageManager* pins = moduleOf<PinsModule>(*delegate)->manager();
             return pins && pins->stickerCount() == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!shown.contains(c.action.toString())) continue;
        model->clipEditing().dismissInlineEditors();
        model->categoryEditing().dismissCategoryPrompt();
        const ClipItem current = model->selected().value_or(clip);
        auto menu = ClipRowContextMenu::make(*model, current, window->panel());
        std::vector<QAction*> actions;
        app_graph_test::collectActions(*menu, actions);
        std::vector<QString> kinds;
        panel_wiring_test::flattenItems(entriesFor(current), kinds);
        ASSERT_EQ(actions.size(), kinds.size());
        QAction* target = nullptr;
        for (std::size_t index = 0; index < kinds.size(); ++index)
            if (kinds[index] == c.action) target = actions[index];
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isEnabled());
        target->trigger();
        EXPECT_TRUE(driveUntil(c.effect));
    }
    // Every command the menu shows is one of those checked here, or pastes, saves, moves or deletes
    // (each covered by its own end-to-end test).
    const std::set<QString> elsewhere{
        panel_command::paste.toString(),          panel_command::pasteAsText.toString(),
        panel_command::save.toString(),           panel_command::deleteClips.toString(),
        panel_command::moveToCategory.toString(), panel_command::removeFromCategory.toString()};
    for (const QString& action : shown) {
        const bool checked = std::ranges::any_of(cases, [&](const Case& c) { return c.action == action; });
        EXPECT_TRUE(checked || elsewhere.contains(action)) << action.toStdString();
    }
}

TEST_F(PanelWiringTest, CtrlCCopiesTheSelectedClipAndSaysSo)
{
    const ClipItem clip = select(1);
    ASSERT_NE(clipboardText(), clip.preview);
    const int before = platform->pasteboard->changeCount();
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
    ASSERT_TRUE(driveUntil([&] { return clipboardText() == clip.preview; }));
    EXPECT_GT(platform->pasteboard->changeCount(), before);
    ASSERT_TRUE(driveUntil([&] { return model->toast().has_value(); }));
    // The program's own write of a clip it holds: not recorded a second time.
    pollClipboard();
    EXPECT_EQ(clipCount(), 2);
}

TEST_F(PanelWiringTest, KeyCommandsOfRunningFeaturesAreTakenAndViewOpensThePreview)
{
    const ClipItem clip = select(0);
    // Pins run: Super+H hides or shows them all (what it does to pins is checked with the pins).
    EXPECT_TRUE(press(Qt::Key_H, Qt::MetaModifier));
    // Ctrl+I shows the selected clip in the preview window.
    EXPECT_TRUE(press(Qt::Key_I, Qt::ControlModifier));
    ASSERT_TRUE(driveUntil([&] { return previewShows(clip); }));
}

TEST_F(PanelWiringTest, ThePreviewOffersOnlyAnsweredCommands)
{
    select(0);
    const std::set<QString> more =
        panel_wiring_test::menuActions(PreviewMoreMenuModel::entries(model->commands().registry()));
    EXPECT_TRUE(more.contains(panel_command::quickLook.toString()));
    EXPECT_TRUE(more.contains(panel_command::copy.toString()));
    // An image, a file, a text and a clip of no known kind: a pin button for the first three, whose
    // content pins show; Annotate for the image only (it opens the editor, below).
    EXPECT_NE(model->requests().annotation, nullptr);
    ASSERT_NE(model->requests().pinning, nullptr);
    for (const ClipKind kind : {ClipKind::image, ClipKind::fileURL, ClipKind::text, ClipKind::other}) {
        ClipItem clip;
        clip.kind = kind;
        PreviewBarFacts facts;
        facts.pinningAvailable = model->hasFeature(Feature::pinning);
        facts.annotationAvailable = model->hasFeature(Feature::annotation);
        facts.hasPinnedView = model->requests().pinning->hasPinnedView(clip);
        facts.kind = kind;
        facts.pinnableToDesktop = true;
        bool annotates = false;
        bool pins = false;
        for (const PreviewBarButton& button : PreviewBottomBarRules::buttons(facts)) {
            pins = pins || button.role == PreviewBarButtonRole::pin;
            annotates = annotates || button.role == PreviewBarButtonRole::annotate;
        }
        EXPECT_EQ(pins, kind != ClipKind::other) << rawName(kind).toStdString();
        EXPECT_EQ(annotates, kind == ClipKind::image) << rawName(kind).toStdString();
    }
}

TEST_F(PanelWiringTest, CtrlEOnAnImageClipOpensTheEditorWhoseCopyKeepsTheMarkedUpPicture)
{
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(QColor(210, 210, 210));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    platform->pasteboard->setItems({{Representation{UTI::png, png}}});
    pollClipboard();
    ASSERT_TRUE(driveUntil([&] { return model->items().size() == 3; }));
    ASSERT_EQ(select(0).kind, ClipKind::image);

    ASSERT_TRUE(press(Qt::Key_E, Qt::ControlModifier));
    editorview::AnnotationEditorWindow* editor = nullptr;
    ASSERT_TRUE(driveUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<editorview::AnnotationEditorWindow*>(widget);
                found && found->isVisible())
                editor = found;
        return editor != nullptr;
    }));
    EXPECT_EQ(editor->controller().document->base.size(), picture.size());

    // An arrow across the picture, then the copy action: the marked-up picture is copied and kept.
    editor::AnnotationEditorController& controller = editor->controller();
    controller.pointerDown({10, 10}, false, false, false);
    controller.pointerDragged({100, 70}, false, false);
    controller.pointerUp();
    ASSERT_EQ(controller.document->elements.size(), 1u);
    const std::int64_t before = clipCount();
    const int copiedBefore = platform->pasteboard->changeCount();
    editor->finish(AnnotationAction::copy);
    // The clip is stored first and the clipboard written after: both are waited for.
    ASSERT_TRUE(driveUntil(
        [&] { return clipCount() == before + 1 && platform->pasteboard->changeCount() > copiedBefore; }));
    const auto items = platform->pasteboard->items();
    ASSERT_FALSE(items.empty());
    const auto copied = std::ranges::find(items.front(), UTI::png, &Representation::uti);
    ASSERT_NE(copied, items.front().end());
    const QImage marked = QImage::fromData(copied->data).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(marked.size(), picture.size());
    EXPECT_NE(marked, picture);
    EXPECT_EQ(marked.pixelColor(2, 88), QColor(210, 210, 210));
}

TEST_F(PanelWiringTest, TheTrayShowsOnlyRowsThatAreAnsweredAndNoShortcutOfAnAbsentFeatureIsGrabbed)
{
    const StatusMenuState state{BuildTarget::current(), delegate->settingsService().current<HotkeySettings>(),
                                delegate->settingsService().current<CaptureSharingSettings>()};
    std::vector<StatusMenuEntry> rows =
        StatusMenu::entries(state, delegate->commands(), delegate->localization());
    ASSERT_FALSE(rows.empty());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const StatusMenuEntry row = rows[index];
        rows.insert(rows.end(), row.submenu.begin(), row.submenu.end());
        if (row.isSeparator || !row.submenu.empty()) continue;
        // Every row is a registered command of its feature, and the feature runs.
        const Command* command = delegate->commands().find(row.command);
        ASSERT_NE(command, nullptr) << row.title.toStdString();
        EXPECT_TRUE(delegate->commands().features().has(command->feature)) << row.title.toStdString();
    }
    // Translation and pins run: their shortcuts are taken.
    const auto translate = static_cast<std::uint32_t>(HotkeyAction::translateRegion);
    EXPECT_TRUE(platform->hotKeys->held().contains(translate)) << "the region translation's shortcut";
    EXPECT_EQ(hotkeysOf(*delegate)->status(HotkeyAction::translateRegion), HotkeyStatus::registered);
    const auto pin = static_cast<std::uint32_t>(HotkeyAction::pinFirstItem);
    EXPECT_TRUE(platform->hotKeys->held().contains(pin)) << "Ctrl+Shift+P pins";
    EXPECT_EQ(hotkeysOf(*delegate)->status(HotkeyAction::pinFirstItem), HotkeyStatus::registered);
}

TEST_F(PanelWiringTest, TheGearAndCtrlCommaOpenTheSettingsWindowOnItsGeneralPage)
{
    SettingsWindowController* settings = moduleOf<SettingsWindowModule>(*delegate)->controller();
    ASSERT_NE(settings, nullptr);
    ASSERT_FALSE(settings->isVisible());
    EXPECT_TRUE(press(Qt::Key_Comma, Qt::ControlModifier));
    ASSERT_TRUE(driveUntil([&] { return settings->isVisible(); }));
    // The panel stepped aside, so the application it gave the keyboard back to is not over the window.
    EXPECT_FALSE(window->isPanelVisible());
    EXPECT_EQ(settings->navigator()->currentLocation().section, SettingsSection::general);

    // The gear (and the tray row, through the same request) shows it again once hidden.
    settings->hide();
    model->openSettings();
    EXPECT_TRUE(settings->isVisible());
}

// The gear and the tray's row bring the window back as it was left: its page, its search and its
// history; Manage… still goes to its place.
TEST_F(PanelWiringTest, TheSettingsWindowComesBackAsItWasLeft)
{
    SettingsWindowController* settings = moduleOf<SettingsWindowModule>(*delegate)->controller();
    ASSERT_NE(settings, nullptr);
    model->openSettings();
    ASSERT_TRUE(driveUntil([&] { return settings->isVisible(); }));
    settings->navigator()->setSelection(SettingsSection::shortcuts);
    settings->navigator()->setSelection(SettingsSection::about);
    settings->root()->setSearchQuery(QStringLiteral("lang"));
    const auto history = settings->navigator()->history();
    settings->hide();

    model->openSettings();
    ASSERT_TRUE(driveUntil([&] { return settings->isVisible(); }));
    EXPECT_EQ(settings->navigator()->selection(), SettingsSection::about);
    EXPECT_EQ(settings->root()->searchQuery(), "lang");
    EXPECT_EQ(settings->navigator()->history(), history);
    EXPECT_TRUE(settings->navigator()->canGoBack());
}

// Manage… of the panel's menu and of a category tab's menu: the panel steps aside and the settings
// window shows the clipboard section's categories, also when it was already up on another page.
TEST_F(PanelWiringTest, ManageOpensTheSettingsWindowOnTheCategories)
{
    SettingsWindowController* settings = moduleOf<SettingsWindowModule>(*delegate)->controller();
    ASSERT_NE(settings, nullptr);
    QWidget host;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMenu>()> menu;
        std::function<QAction*(QMenu&)> manage;
    };
    const std::vector<Case> cases{
        {"the panel's menu",
         [&] {
             auto menu = std::make_unique<QMenu>();
             panel_chrome_menu::fill(*menu, *model, PanelTheme());
             return menu;
         },
         [](QMenu& menu) { return menu.actions().back(); }},
        {"a category tab's menu",
         [&] {
             return std::unique_ptr<QMenu>(
                 CategoryTabMenu::make(*model, &delegate->localization(), model->settings().categories.at(0),
                                       CategoryTabMenu::AttributeStyle::icons, PanelTheme(), &host));
         },
         [](QMenu& menu) { return menu.findChild<QAction*>(QStringLiteral("manage")); }},
    };
    const NavLocation categories{SettingsSection::clipboard, ClipboardSubTab::categories,
                                 TranslationSubTab::settings};
    for (const Case& c : cases) {
        for (const bool alreadyUp : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (alreadyUp ? ", the window up on the general page" : ""));
            settings->hide();
            if (alreadyUp) {
                settings->open(SettingsTarget{}, nullptr);
                ASSERT_EQ(settings->navigator()->currentLocation().section, SettingsSection::general);
            }
            if (!window->isPanelVisible()) {
                window->openPanel();
                ASSERT_TRUE(comesOnScreen(*window));
            }
            auto menu = c.menu();
            QAction* manage = c.manage(*menu);
            ASSERT_NE(manage, nullptr);
            EXPECT_EQ(manage->text(),
                      delegate->localization().string(QStringLiteral("category.menu.manage")));
            manage->trigger();
            ASSERT_TRUE(driveUntil([&] {
                return settings->isVisible() && settings->navigator()->currentLocation() == categories;
            }));
            EXPECT_FALSE(window->isPanelVisible()) << "the panel stayed over the settings window";
            auto* page = qobject_cast<SettingsClipboardPage*>(settings->root()->currentPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->shownTab(), ClipboardSubTab::categories);
            QWidget* content = page->content(ClipboardSubTab::categories);
            ASSERT_NE(content, nullptr);
            EXPECT_NE(content->findChild<CategoriesTab*>(), nullptr)
                << "the categories page over the panel's model";
            EXPECT_TRUE(content->isVisible());
        }
    }
}

} // namespace tulvo::testing
