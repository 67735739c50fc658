#include "pin/PinnedImageContextMenu.h"
#include "fakes/KeyLocalizer.h"
#include "pin/PinnedContentKeyRouting.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tulvo::pin_menu_testing {

using Action = PinnedImageContextMenu::Action;
using Item = PinnedImageContextMenu::Item;
using Options = PinnedImageContextMenu::Options;

// "title", "title [shortcut]", "title *" for a checked entry.
std::vector<std::string> describe(const std::vector<Item>& items)
{
    std::vector<std::string> lines;
    for (const Item& item : items) {
        QString line = item.title;
        if (item.shortcut) line += u" ["_qs + *item.shortcut + u']';
        if (item.isChecked) line += u" *"_qs;
        lines.push_back(line.toStdString());
    }
    return lines;
}

std::vector<std::string> menu(const Options& options)
{
    return describe(PinnedImageContextMenu::items(options, KeyLocalizer()));
}

TEST(PinnedImageContextMenuTest, EachKindOfPinGetsItsEntriesInOrder)
{
    struct Case {
        const char* name;
        Options options;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"still image",
         {.allowsImageTransforms = true, .allowsAnnotationEditing = true, .allowsSaveToFile = true},
         {"sticker.edit [Return]", "menu.copy", "sticker.saveToFile", "menu.hideStickers",
          "sticker.showShadow [S]", "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]",
          "sticker.rotate90 [R]", "sticker.flipHorizontal [H]", "sticker.flipVertical [V]",
          "sticker.close [Esc]"}},
        {"still image with text selection, translation and a shadow",
         {.allowsImageTransforms = true,
          .allowsImageTextSelection = true,
          .allowsAnnotationEditing = true,
          .allowsSaveToFile = true,
          .allowsTranslation = true,
          .isSelectingImageText = true,
          .showsShadow = true},
         {"sticker.edit [Return]", "sticker.finishSelecting [E] *", "sticker.copyAllText",
          "sticker.translate [T]", "menu.copy", "sticker.saveToFile", "menu.hideStickers",
          "sticker.showShadow [S] *", "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]",
          "sticker.rotate90 [R]", "sticker.flipHorizontal [H]", "sticker.flipVertical [V]",
          "sticker.close [Esc]"}},
        {"playing video",
         {.allowsSaveToFile = true, .isVideoPlaying = true},
         {"sticker.pauseVideo", "menu.copy", "sticker.saveToFile", "menu.hideStickers",
          "sticker.showShadow [S]", "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]",
          "sticker.close [Esc]"}},
        {"paused video",
         {.allowsSaveToFile = true, .isVideoPlaying = false},
         {"sticker.playVideo", "menu.copy", "sticker.saveToFile", "menu.hideStickers",
          "sticker.showShadow [S]", "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]",
          "sticker.close [Esc]"}},
        {"text being edited",
         {.allowsTextEditing = true, .allowsTranslation = true, .isEditingText = true},
         {"sticker.finishEditing [Return] *", "menu.copy", "menu.hideStickers", "sticker.showShadow [S]",
          "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]", "sticker.close [Esc]"}},
        {"text",
         {.allowsTextEditing = true},
         {"sticker.editText [Return]", "menu.copy", "menu.hideStickers", "sticker.showShadow [S]",
          "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]", "sticker.close [Esc]"}},
        {"animated image: translation needs annotation editing",
         {.allowsImageTransforms = true, .allowsSaveToFile = true, .allowsTranslation = true},
         {"menu.copy", "sticker.saveToFile", "menu.hideStickers", "sticker.showShadow [S]",
          "sticker.zoomIn [=]", "sticker.zoomOut [-]", "sticker.resetZoom [1]", "sticker.rotate90 [R]",
          "sticker.flipHorizontal [H]", "sticker.flipVertical [V]", "sticker.close [Esc]"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(menu(c.options), c.expected) << c.name;
}

TEST(PinnedImageContextMenuTest, EveryActionHasItsKeyAndModifiers)
{
    struct Case {
        Action action;
        QString key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {
        {Action::editAnnotation, u"\r"_qs, Qt::NoModifier},
        {Action::saveToFile, u"s"_qs, Qt::ControlModifier},
        {Action::toggleTextEditing, u"\r"_qs, Qt::NoModifier},
        {Action::toggleImageTextSelection, u"e"_qs, Qt::NoModifier},
        {Action::copyAllImageText, QString(), Qt::NoModifier},
        {Action::translate, u"t"_qs, Qt::NoModifier},
        {Action::toggleVideoPlayback, QString(), Qt::NoModifier},
        {Action::copy, QString(), Qt::NoModifier},
        {Action::close, QString(QChar(27)), Qt::NoModifier},
        {Action::hideAll, u"h"_qs, Qt::MetaModifier},
        {Action::toggleShadow, u"s"_qs, Qt::NoModifier},
        {Action::zoomIn, u"="_qs, Qt::NoModifier},
        {Action::zoomOut, u"-"_qs, Qt::NoModifier},
        {Action::resetZoom, u"1"_qs, Qt::NoModifier},
        {Action::rotate90DegreesClockwise, u"r"_qs, Qt::NoModifier},
        {Action::flipHorizontally, u"h"_qs, Qt::NoModifier},
        {Action::flipVertically, u"v"_qs, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinnedImageContextMenuPresentation::keyEquivalent(c.action), c.key)
            << static_cast<int>(c.action);
        EXPECT_EQ(PinnedImageContextMenuPresentation::keyEquivalentModifiers(c.action), c.modifiers)
            << static_cast<int>(c.action);
    }

    const std::vector<Item> items =
        PinnedImageContextMenu::items({.allowsAnnotationEditing = true}, KeyLocalizer());
    ASSERT_EQ(items.back().action, Action::close);
    EXPECT_EQ(PinnedImageContextMenuPresentation::keyEquivalentDisplayOverride(items.back()), u"Esc"_qs);
    EXPECT_EQ(PinnedImageContextMenuPresentation::keyEquivalentDisplayOverride(items.front()), std::nullopt)
        << "only close shows its shortcut in place of the key";
    EXPECT_EQ(PinnedImageContextMenuPresentation::title(items.front()), u"sticker.edit"_qs);
}

// Beside each entry the menu shows its shortcut text, or else the key that is bound to it, in the
// desktop's names.
TEST(PinnedImageContextMenuTest, EntriesShowTheirShortcutOrTheirKey)
{
    const std::vector<Item> items = PinnedImageContextMenu::items({.allowsImageTransforms = true,
                                                                   .allowsImageTextSelection = true,
                                                                   .allowsAnnotationEditing = true,
                                                                   .allowsSaveToFile = true,
                                                                   .allowsTranslation = true},
                                                                  KeyLocalizer());
    std::map<Action, std::optional<QString>> shown;
    for (const Item& item : items)
        shown[item.action] = PinnedImageContextMenuPresentation::shownShortcut(item);
    EXPECT_EQ(shown.at(Action::saveToFile), u"Ctrl+S"_qs);
    EXPECT_EQ(shown.at(Action::hideAll), u"Super+H"_qs);
    EXPECT_EQ(shown.at(Action::translate), u"T"_qs);
    EXPECT_EQ(shown.at(Action::close), u"Esc"_qs);
    EXPECT_EQ(shown.at(Action::zoomIn), u"="_qs);
    EXPECT_EQ(shown.at(Action::copy), std::nullopt);
    EXPECT_EQ(shown.at(Action::copyAllImageText), std::nullopt);
}

TEST(PinnedContentKeyRoutingTest, EscapeAndLosingFocusEndTheModeFirst)
{
    using Escape = PinnedContentEscapeKeyRouter::Action;
    using Resign = PinnedContentFocusRouter::WindowDidResignKeyAction;
    struct Case {
        bool editing;
        bool selecting;
        Escape escape;
        Resign resign;
    };
    const Case cases[] = {
        {false, false, Escape::close, Resign::none},
        {true, false, Escape::finishTextEditing, Resign::finishTransientMode},
        {false, true, Escape::finishImageTextSelection, Resign::finishTransientMode},
        {true, true, Escape::finishTextEditing, Resign::finishTransientMode},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinnedContentEscapeKeyRouter::action(c.editing, c.selecting), c.escape)
            << c.editing << c.selecting;
        EXPECT_EQ(PinnedContentFocusRouter::windowDidResignKeyAction(c.editing, c.selecting), c.resign)
            << c.editing << c.selecting;
    }
}

TEST(PinnedContentKeyRoutingTest, TheGateHoldsKeyFocusBackUntilTheUserActs)
{
    PinnedContentKeyFocusGate gate;
    EXPECT_TRUE(gate.canBecomeKey());
    gate.suppressPassiveKeyRestoration(false);
    EXPECT_TRUE(gate.canBecomeKey()) << "a hidden pin is left alone";
    gate.suppressPassiveKeyRestoration(true);
    EXPECT_FALSE(gate.canBecomeKey());
    gate.suppressPassiveKeyRestoration(false);
    EXPECT_FALSE(gate.canBecomeKey()) << "an earlier suppression stays";
    gate.allowUserInitiatedKey();
    EXPECT_TRUE(gate.canBecomeKey());
    gate.suppressPassiveKeyRestoration();
    EXPECT_FALSE(gate.canBecomeKey());

    EXPECT_FALSE(PinnedTextViewModes::isEditable(PinnedTextViewMode::readOnly));
    EXPECT_FALSE(PinnedTextViewModes::isSelectable(PinnedTextViewMode::readOnly));
    EXPECT_TRUE(PinnedTextViewModes::isEditable(PinnedTextViewMode::editing));
    EXPECT_TRUE(PinnedTextViewModes::isSelectable(PinnedTextViewMode::editing));
}

} // namespace tulvo::pin_menu_testing
