// The toolbar's translate row and translate button: the status line by state, the buttons present
// by state, the engine and target menus, the copy confirmation, the dictionary seam; the row taking
// the sub-row slot, and the main row's translate button with its captions.

#include "editor/TranslatingEditorFixture.h"

#include "core/CommandRegistry.h"
#include "editorview/AnnotationToolbar.h"
#include "editorview/EditorCommands.h"
#include "editorview/TranslateRow.h"
#include "fakes/KeyLocalizer.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/WidgetTestApplication.h"
#include "localization/Localization.h"
#include "widgets/BarButton.h"

#include <QLabel>

#include <set>

namespace tulvo::editor_testing {

namespace translate_row_test {

using editor::TranslateState;
using editorview::AnnotationToolbar;
using editorview::TranslateRow;
using widgets::BarButton;
using widgets::BarMenuEntry;

std::vector<QString> titles(const std::vector<widgets::BarMenuEntry>& entries)
{
    std::vector<QString> found;
    for (const auto& entry : entries)
        found.push_back(entry.title);
    return found;
}

} // namespace translate_row_test

using namespace translate_row_test;

class TranslateRowTest : public TranslatingEditorFixture {
protected:
    TranslateRowTest() { ::tulvo::testing::widgetApplication(); }

    editorview::ToolbarContext context()
    {
        return {.texts = &texts,
                .mainQueue = mainQueue,
                .commands = &commands,
                .dictionaryEntryView = dictionaryView};
    }

    TranslateRow& row()
    {
        if (!m_row) m_row = std::make_unique<TranslateRow>(editor(), context());
        return *m_row;
    }

    // Runs a translation of the one line to ready.
    void translateToReady()
    {
        startRun();
        answer(translator.calls.size() - 1);
    }

    KeyLocalizer texts;
    CommandRegistry registry;
    editorview::EditorCommands commands{registry, true, true};
    std::function<QWidget*(const DictionaryEntry&, const std::optional<QString>&, QWidget*)> dictionaryView;

private:
    std::unique_ptr<TranslateRow> m_row;
};

TEST_F(TranslateRowTest, TheStatusLineFollowsTheState)
{
    struct Case {
        const char* name;
        TranslateState state;
        int seconds;
        QString text;
        bool problem;
    };
    const std::vector<Case> cases{
        {"idle", TranslateState::idle(), 0, QStringLiteral("annotation.translate.idle"), false},
        {"running at 1 s", TranslateState::running(), 1, QStringLiteral("annotation.translate.running"),
         false},
        {"running at 2 s", TranslateState::running(), 2,
         QStringLiteral("annotation.translate.running.elapsed|2"), false},
        {"ready", TranslateState::ready(3, 0, QStringLiteral("en → de"), QStringLiteral("Fake")), 0,
         QStringLiteral("annotation.translate.ready|3|en → de|Fake"), false},
        {"ready with overflow",
         TranslateState::ready(3, 2, QStringLiteral("en → de"), QStringLiteral("Fake")), 0,
         QStringLiteral("annotation.translate.ready|3|en → de|Fake \u00B7 annotation.translate.overflow|2"),
         false},
        {"pack without source", TranslateState::needsLanguagePack(std::nullopt, QStringLiteral("ja")), 0,
         QStringLiteral("translate.error.packMissing|?|name:ja"), true},
        {"failed", TranslateState::failed(QStringLiteral("It broke")), 0, QStringLiteral("It broke"), true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        editor().translateState = each.state;
        editor().translateElapsedSeconds = each.seconds;
        EXPECT_EQ(row().statusText(), each.text);
        EXPECT_EQ(row().statusIsProblem(), each.problem);
        EXPECT_EQ(row().redoButton()->isEnabled(), each.state.phase != TranslateState::Phase::running);
    }
}

TEST_F(TranslateRowTest, TheStatusShowsWholeWhereItFitsAndShortensOnlyItsEnd)
{
    editor().translateState = TranslateState::ready(12, 0, QStringLiteral("English \u2192 Spanish"),
                                                    QStringLiteral("On-device translation"));
    // The program's own English texts, as a user reads them.
    const std::unique_ptr<LocalizationManager> english = ::tulvo::testing::shippedLocalization();
    editorview::ToolbarContext shipped = context();
    shipped.texts = english.get();
    TranslateRow translated(editor(), shipped);
    translated.refresh();
    auto* status = translated.findChild<QLabel*>(QStringLiteral("translateStatus"));
    ASSERT_NE(status, nullptr);
    const QString full = translated.statusText();
    ASSERT_EQ(full,
              QStringLiteral("12 translated \u00B7 English \u2192 Spanish \u00B7 On-device translation"));

    // A pin as wide as the row needs: the status reads whole, the engine's name included.
    translated.resize(900, TranslateRow::kHeight);
    translated.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(status->text(), full);
    EXPECT_TRUE(status->toolTip().isEmpty());

    // A narrow pin: the end goes, the count and the pair stay, and the tooltip holds it all.
    translated.resize(360, TranslateRow::kHeight);
    QCoreApplication::processEvents();
    const QString shown = status->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026"))) << shown.toStdString();
    EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_EQ(status->toolTip(), full);
    translated.hide();
}

TEST_F(TranslateRowTest, AMissingPairNamesThePackageToInstallAndOffersNothingToPress)
{
    // The program's own English texts, as a user reads them.
    const std::unique_ptr<LocalizationManager> english = ::tulvo::testing::shippedLocalization();
    editorview::ToolbarContext shipped = context();
    shipped.texts = english.get();
    TranslateRow missing(editor(), shipped);
    missing.resize(1200, TranslateRow::kHeight);
    missing.show();
    // What the row offers whatever the state; a missing pair adds nothing to it.
    const auto offered = [&missing] {
        std::set<QString> symbols;
        for (const BarButton* button : missing.findChildren<BarButton*>())
            if (button->isVisibleTo(&missing)) symbols.insert(button->symbol());
        return symbols;
    };
    const std::set<QString> always{QStringLiteral("arrow.clockwise"), QStringLiteral("cpu"),
                                   QStringLiteral("globe")};

    struct Case {
        const char* name;
        QString package;
        QString text;
    };
    const std::vector<Case> cases{
        {"a package provides the pair", QStringLiteral("apertium-en-gl"),
         QStringLiteral("The language data for name:en \u2192 name:gl is not installed. Install the package "
                        "apertium-en-gl, then translate again.")},
        {"no package is known", QString(),
         QStringLiteral("The language data for name:en \u2192 name:gl is not installed.")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        startRun();
        translator.fail(
            TranslationError::languagePackMissing(QStringLiteral("en"), QStringLiteral("gl"), each.package));
        settle();
        ASSERT_EQ(editor().translateState->phase, TranslateState::Phase::needsLanguagePack);
        EXPECT_EQ(missing.statusText(), each.text);
        QCoreApplication::processEvents();
        EXPECT_EQ(missing.statusLabel()->text(), each.text);
        EXPECT_TRUE(missing.statusIsProblem());
        EXPECT_EQ(offered(), always);
    }
    missing.hide();
}

TEST_F(TranslateRowTest, CopyIsOfferedWithTranslationsAndConfirmedForTwoSeconds)
{
    EXPECT_FALSE(row().copyButton()->isVisibleTo(&row()));
    translateToReady();
    ASSERT_TRUE(row().copyButton()->isVisibleTo(&row()));

    row().copyButton()->click();
    EXPECT_EQ(clipboard.written, QStringList{QStringLiteral("HELLO THERE")});
    EXPECT_TRUE(row().showsCopiedFeedback());
    EXPECT_EQ(row().copyButton()->symbol(), QStringLiteral("checkmark"));
    advance(1.5);
    row().copyButton()->click();
    // The first copy's clearing comes 2 s after it, 0.5 s after the second copy.
    advance(0.5);
    EXPECT_FALSE(row().showsCopiedFeedback());
    EXPECT_EQ(row().copyButton()->symbol(), QStringLiteral("doc.on.doc"));

    clipboard.refusesWrites = true;
    advance(2);
    row().copyButton()->click();
    EXPECT_FALSE(row().showsCopiedFeedback());
}

TEST_F(TranslateRowTest, EngineEntriesMarkTheEngineInUseAndLockUnusableOnes)
{
    host.engines.push_back(translating_editor::engine(QStringLiteral("third"),
                                                      TranslationProviderConfiguration::Kind::messagesAPI));
    std::vector<widgets::BarMenuEntry> entries = row().engineEntries();
    ASSERT_EQ(
        titles(entries),
        (std::vector<QString>{QStringLiteral("cloud"),
                              QStringLiteral("keyless") + QStringLiteral("translate.engine.unconfigured"),
                              QStringLiteral("third") + QStringLiteral("translate.engine.unconfigured")}));
    EXPECT_TRUE(entries[0].isChecked && entries[0].isEnabled);
    EXPECT_FALSE(entries[1].isChecked || entries[1].isEnabled);

    // An unusable engine in use stays choosable.
    editor().switchTranslateProvider(host.engines[1]);
    entries = row().engineEntries();
    EXPECT_TRUE(entries[1].isChecked && entries[1].isEnabled);
    EXPECT_FALSE(entries[2].isEnabled);

    entries[0].action();
    settle();
    EXPECT_EQ(editor().translateProviderID(), QStringLiteral("cloud"));
    EXPECT_EQ(translator.calls.size(), 1u);

    host.engines.clear();
    EXPECT_TRUE(row().engineEntries().empty());
}

TEST_F(TranslateRowTest, TargetEntriesFollowTheTranslatedLanguageAndMakeItTheDefault)
{
    // Before any translation the stored target is current; "zh" is none of the offered codes.
    host.storedTarget = QStringLiteral("zh");
    std::vector<widgets::BarMenuEntry> entries = row().targetEntries();
    ASSERT_EQ(entries.size(), 21u);
    EXPECT_EQ(entries[0].title, QStringLiteral("name:zh-Hans"));
    EXPECT_TRUE(
        std::none_of(entries.begin(), entries.end(), [](const auto& entry) { return entry.isChecked; }));
    EXPECT_EQ(entries.back().title, QStringLiteral("translate.target.setDefault|name:zh"));
    EXPECT_FALSE(entries.back().isEnabled);

    // Translated into German: German is current and can become the default.
    translateToReady();
    EXPECT_EQ(row().currentTargetLanguage(), QStringLiteral("de"));
    entries = row().targetEntries();
    EXPECT_TRUE(entries[5].isChecked);
    EXPECT_EQ(entries[5].title, QStringLiteral("name:de"));
    ASSERT_TRUE(entries.back().isEnabled);
    entries.back().action();
    EXPECT_EQ(host.storedTarget, QStringLiteral("de"));

    // Choosing Japanese sets the session's target and translates again.
    entries[3].action();
    settle();
    EXPECT_EQ(host.sessionOverride, QStringLiteral("ja"));
    EXPECT_EQ(translator.calls.size(), 2u);

    // Ready with every translation gone: back to the stored target.
    answer(1);
    editor().document.modify([](AnnotationDocument& document) { document.elements.clear(); });
    EXPECT_EQ(row().currentTargetLanguage(), QStringLiteral("de"));
    host.storedTarget = QStringLiteral("fr");
    EXPECT_EQ(row().currentTargetLanguage(), QStringLiteral("fr"));
    EXPECT_FALSE(row().copyButton()->isVisibleTo(&row()));
}

TEST_F(TranslateRowTest, ADictionaryEntryReplacesTheStatusOnlyWhileReady)
{
    QStringList madeFor;
    dictionaryView = [&madeFor](const DictionaryEntry& entry, const std::optional<QString>& language,
                                QWidget* parent) {
        madeFor.append(entry.headword + QLatin1Char('/') + language.value_or(QStringLiteral("-")));
        return new QLabel(entry.headword, parent);
    };
    recognizeLines({translating_editor::line(QStringLiteral("Apple"), 100, 100, 200, 30)});
    translateToReady();
    row();
    DictionaryEntry entry;
    entry.headword = QStringLiteral("apple");
    host.lookUps.at(0).done(entry);

    ASSERT_NE(row().dictionaryView(), nullptr);
    EXPECT_EQ(madeFor, QStringList{QStringLiteral("apple/en")});
    EXPECT_FALSE(row().statusLabel()->isVisibleTo(&row()));

    editor().translateNow();
    EXPECT_EQ(row().dictionaryView(), nullptr);
    EXPECT_TRUE(row().statusLabel()->isVisibleTo(&row()));
    EXPECT_EQ(row().statusText(), QStringLiteral("annotation.translate.running"));
}

TEST_F(TranslateRowTest, TheToolbarShowsTheRowAndTheTranslateButton)
{
    AnnotationToolbar toolbar(editor(), context());
    widgets::BarButton* translate = toolbar.actionButton(QStringLiteral("translate"));
    ASSERT_NE(translate, nullptr);
    EXPECT_EQ(translate->caption(), QStringLiteral("annotation.translate (Shift+T)"));
    // A new editor draws arrows: their style row shows.
    EXPECT_EQ(toolbar.subRow(), AnnotationToolbar::SubRow::style);

    translate->click();
    settle();
    toolbar.refresh();
    EXPECT_EQ(toolbar.subRow(), AnnotationToolbar::SubRow::translate);
    answer(0);
    toolbar.refresh();
    EXPECT_TRUE(translate->isActive());
    EXPECT_EQ(translate->caption(), QStringLiteral("annotation.translate.hide (Shift+T)"));

    // A tool with style controls takes the slot back.
    editor().setTool(AnnotationTool::arrow);
    toolbar.refresh();
    EXPECT_EQ(toolbar.subRow(), AnnotationToolbar::SubRow::style);

    editor().setTool(AnnotationTool::select);
    translate->click();
    toolbar.refresh();
    EXPECT_FALSE(translate->isActive());
    EXPECT_EQ(translate->caption(), QStringLiteral("annotation.translate.show (Shift+T)"));

    host.available = false;
    toolbar.refresh();
    EXPECT_FALSE(translate->isEnabled());
    EXPECT_EQ(translate->caption(), QStringLiteral("unavailable-message"));
}

TEST_F(TranslateRowTest, NoTranslateButtonUnlessTranslationRuns)
{
    CommandRegistry plainRegistry;
    editorview::EditorCommands plain(plainRegistry, true);
    editorview::ToolbarContext withoutTranslation = context();
    withoutTranslation.commands = &plain;
    AnnotationToolbar toolbar(editor(), withoutTranslation);
    EXPECT_EQ(toolbar.actionButton(QStringLiteral("translate")), nullptr);

    // Told translation runs, but this editor does not offer it.
    AnnotationToolbar offered(editor(), context());
    editor().supportsTranslation = false;
    offered.refresh();
    EXPECT_FALSE(offered.actionButton(QStringLiteral("translate"))->isVisibleTo(&offered));
}

} // namespace tulvo::editor_testing
