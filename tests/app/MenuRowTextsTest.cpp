// The rows of one menu read apart in every language the program ships: the tray menu and its
// submenus, a clip's row menu in the panel, each hint panel of the screenshot overlay and a pin's
// menu never show two rows with the same words (German once offered "Ganzen Bildschirm aufnehmen"
// for a screenshot and for a recording alike).

#include "AppGraphFixture.h"
#include "AppModules.h"

#include "app/TrayShell.h"
#include "core/UTI.h"
#include "fakes/PNGBuilder.h"
#include "fakes/ShippedLocalization.h"
#include "interfacesettings/LanguageSettings.h"
#include "localization/AppLanguage.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipRowContextMenu.h"
#include "pin/PinnedImageContextMenu.h"
#include "screenshotoverlay/HintPanelModel.h"
#include "shell/PanelWindowController.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace tulvo::testing {

namespace menu_row_texts_test {

// The words of a row: its text without the shortcut after a tab and without mnemonic marks.
QString wordsOf(const QAction& row)
{
    QString text = row.text().section(u'\t', 0, 0);
    text.remove(u'&');
    return text.trimmed();
}

// The rows of `menu` (and, as menus of their own, of its submenus) that share their words with an
// earlier row of the same menu, as "words (menu title)".
void collectRepeats(const QMenu& menu, QStringList& repeats)
{
    std::set<QString> seen;
    for (QAction* row : menu.actions()) {
        if (row->isSeparator() || !row->isVisible()) continue;
        if (!seen.insert(wordsOf(*row)).second) repeats << wordsOf(*row) + u" ("_qs + menu.title() + u")"_qs;
        if (QMenu* submenu = row->menu()) collectRepeats(*submenu, repeats);
    }
}

// The texts of `texts` that are there more than once.
QStringList repeatsIn(const QStringList& texts)
{
    std::set<QString> seen;
    QStringList repeats;
    for (const QString& text : texts)
        if (!seen.insert(text).second) repeats << text;
    return repeats;
}

// Every state the overlay's hint panel has a content for.
std::vector<HintPanelState> hintStates()
{
    using annotation::AnnotationKind;
    using annotation::AnnotationTool;
    std::vector<HintPanelState> states;
    for (const auto mode : {ScreenshotOverlay::Mode::annotate, ScreenshotOverlay::Mode::captureText,
                            ScreenshotOverlay::Mode::scrollCapture, ScreenshotOverlay::Mode::record,
                            ScreenshotOverlay::Mode::translate})
        states.push_back(HintPanelState::idle(mode));
    states.push_back(HintPanelState::pointer(false));
    states.push_back(HintPanelState::pointer(true));
    for (int tool = int(AnnotationTool::select); tool <= int(AnnotationTool::eraser); ++tool)
        states.push_back(HintPanelState::tool(AnnotationTool(tool)));
    states.push_back(HintPanelState::selected(SelectedHint::generic()));
    for (int kind = int(AnnotationKind::Case::arrow); kind <= int(AnnotationKind::Case::translatedText);
         ++kind)
        states.push_back(HintPanelState::selected(SelectedHint::forKind(AnnotationKind::Case(kind))));
    for (const HintPanelState& other : {HintPanelState::dragging(), HintPanelState::elementPick(),
                                        HintPanelState::textEditing(), HintPanelState::ocr()})
        states.push_back(other);
    return states;
}

// A pin's menu in each of its modes, every entry it can have allowed.
std::vector<PinnedImageContextMenu::Options> pinMenuModes()
{
    PinnedImageContextMenu::Options all;
    all.allowsImageTransforms = all.allowsTextEditing = all.allowsImageTextSelection = true;
    all.allowsAnnotationEditing = all.allowsSaveToFile = all.allowsTranslation = true;
    std::vector<PinnedImageContextMenu::Options> modes;
    for (const bool editing : {false, true})
        for (const bool selecting : {false, true})
            for (const std::optional<bool> playing :
                 {std::optional<bool>(), std::optional(false), std::optional(true)}) {
                PinnedImageContextMenu::Options options = all;
                options.isEditingText = editing;
                options.isSelectingImageText = selecting;
                options.showsShadow = editing;
                options.isVideoPlaying = playing;
                modes.push_back(options);
            }
    return modes;
}

} // namespace menu_row_texts_test

using namespace menu_row_texts_test;

class MenuRowTextsTest : public AppGraphTest, public ::testing::WithParamInterface<AppLanguage::Resolved> {
protected:
    // The language's own setting.
    static AppLanguage settingOf(AppLanguage::Resolved resolved)
    {
        for (const AppLanguage language : AppLanguage::allCases())
            if (language != AppLanguage::system && language.resolved() == resolved) return language;
        return AppLanguage::en;
    }
};

// Every table the program ships is one of the languages below.
TEST(ShippedLanguageTablesTest, EveryTableIsALanguageOfTheMenusTest)
{
    std::set<QString> codes;
    for (const AppLanguage::Resolved language : AppLanguage::allResolved())
        codes.insert(AppLanguage::code(language));
    const QDir folder(LocalizationManager::buildTreeTableFolder());
    const QStringList tables = folder.entryList({u"*.json"_qs}, QDir::Files);
    ASSERT_FALSE(tables.isEmpty());
    for (const QString& table : tables)
        EXPECT_TRUE(codes.contains(table.chopped(5))) << table.toStdString();
}

TEST_P(MenuRowTextsTest, NoTwoRowsOfOneMenuReadTheSame)
{
    const AppLanguage language = settingOf(GetParam());
    const std::string name = AppLanguage::code(GetParam()).toStdString();
    settings_testing::storeRecord<LanguageSettings>(
        defaults, [language](LanguageSettings& settings) { settings.language = language; });
    launch();

    // The tray menu and its submenus.
    ASSERT_NE(delegate->shell(), nullptr);
    Q_EMIT delegate->shell()->menuAboutToShow();
    // The capture and recording rows are there to be told apart.
    ASSERT_GT(delegate->shell()->menu()->actions().size(), 12);
    QStringList repeats;
    collectRepeats(*delegate->shell()->menu(), repeats);
    EXPECT_TRUE(repeats.isEmpty()) << name << " tray: " << repeats.join(u", "_qs).toStdString();

    // A clip's row menu in the panel, for a text and for a picture.
    ASSERT_TRUE(copyIsRecorded(u"a text to show"_qs));
    platform->pasteboard->setItems({{Representation{UTI::png, png_builder::blankPNG(8, 8)}}});
    pollClipboard();
    PanelWindowController& window = *panelWindowOf(*delegate);
    window.openPanel();
    ASSERT_TRUE(comesOnScreen(window));
    ClipboardPanelViewModel& model = *viewModelOf(*delegate);
    ASSERT_TRUE(driveUntil([&] { return model.items().size() >= 2; }));
    for (const ClipItem& clip : model.items()) {
        model.selectionRules().setSelectedID(clip.id);
        const std::unique_ptr<QMenu> menu = ClipRowContextMenu::make(model, clip);
        ASSERT_NE(menu, nullptr);
        EXPECT_GT(menu->actions().size(), 6);
        QStringList rowRepeats;
        collectRepeats(*menu, rowRepeats);
        EXPECT_TRUE(rowRepeats.isEmpty()) << name << " row menu of a " << rawName(clip.kind).toStdString()
                                          << ": " << rowRepeats.join(u", "_qs).toStdString();
    }

    // The overlay's hint panels and a pin's menu, in the shipped table of the language.
    const auto texts = shippedLocalization();
    texts->apply(language);
    for (const HintPanelState& state : hintStates()) {
        QStringList descriptions;
        for (const QString& key : hintPanelKeys(state, true).rowKeys)
            descriptions << HintPanelContent::Row::fromText(texts->string(key)).text;
        EXPECT_TRUE(repeatsIn(descriptions).isEmpty())
            << name << " hint panel " << int(state.kind()) << ": "
            << repeatsIn(descriptions).join(u", "_qs).toStdString();
    }
    for (const PinnedImageContextMenu::Options& options : pinMenuModes()) {
        QStringList titles;
        for (const PinnedImageContextMenu::Item& item : PinnedImageContextMenu::items(options, *texts))
            titles << item.title;
        EXPECT_TRUE(repeatsIn(titles).isEmpty())
            << name << " pin menu: " << repeatsIn(titles).join(u", "_qs).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuRowTextsTest, ::testing::ValuesIn(AppLanguage::allResolved()),
                         [](const ::testing::TestParamInfo<AppLanguage::Resolved>& info) {
                             QString code = AppLanguage::code(info.param);
                             code.remove(u'-');
                             return code.toStdString();
                         });

} // namespace tulvo::testing
