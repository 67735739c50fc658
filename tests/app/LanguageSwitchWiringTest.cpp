// Choosing another language in the settings window re-texts, at once and without a restart, what is
// open (the settings window, the panel, the tray's menu and tooltip) and what opens afterwards.
//
// The tables are two of the test's own: English, and a "German" whose every text is the English one
// behind a mark. A text on screen that is still an English text after the switch was not re-read.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "app/TrayShell.h"
#include "fakes/ShippedLocalization.h"
#include "localization/Localization.h"
#include "product/BuildTarget.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowController.h"
#include "settingswindow/SettingsWindowModule.h"
#include "shell/PanelWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

#include <nlohmann/json.hpp>

namespace tulvo::testing {

namespace language_switch_test {

constexpr auto kMark = u"\u2039de\u203A ";

// Where a stale text was seen, and the text.
struct Shown {
    QString where;
    QString text;
};

void collect(QWidget& top, std::vector<Shown>& into)
{
    const auto add = [&](const QObject& owner, const QString& text) {
        if (text.isEmpty()) return;
        // A menu row shows its key combination after a tab.
        const QString shown = text.section(u'\t', 0, 0);
        into.push_back(
            {QString::fromLatin1(owner.metaObject()->className()) + u' ' + owner.objectName(), shown});
    };
    QList<QWidget*> widgets = top.findChildren<QWidget*>();
    widgets.prepend(&top);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&top) && widget != &top) continue;
        if (widget->isWindow()) add(*widget, widget->windowTitle());
        add(*widget, widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget)) add(*label, label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) add(*button, button->text());
        if (auto* field = qobject_cast<QLineEdit*>(widget)) add(*field, field->placeholderText());
        if (auto* group = qobject_cast<QGroupBox*>(widget)) add(*group, group->title());
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            for (int i = 0; i < combo->count(); ++i)
                add(*combo, combo->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                add(*tabs, tabs->tabText(i));
        for (QAction* action : widget->actions()) {
            if (action->isVisible() && !action->isSeparator()) add(*action, action->text());
        }
    }
}

void collect(QMenu& menu, std::vector<Shown>& into)
{
    std::vector<QAction*> actions;
    app_graph_test::collectActions(menu, actions);
    for (QAction* action : actions)
        into.push_back({QStringLiteral("tray menu"), action->text().section(u'\t', 0, 0)});
}

} // namespace language_switch_test

class LanguageSwitchWiringTest : public AppGraphTest {
protected:
    void SetUp() override
    {
        AppGraphTest::SetUp();
        ASSERT_TRUE(tables.isValid());
        QFile shipped(QDir(LocalizationManager::buildTreeTableFolder()).filePath(u"en.json"_qs));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        const QByteArray bytes = shipped.readAll();
        const auto english = nlohmann::ordered_json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
        ASSERT_TRUE(english.is_object());
        nlohmann::ordered_json german = nlohmann::ordered_json::object();
        for (const auto& [key, value] : english.items()) {
            const QString text = QString::fromStdString(value.get<std::string>());
            german[key] = (QString::fromUtf16(language_switch_test::kMark) + text).toStdString();
            // Words of the interface, not symbols nor the product's name alone, which no language
            // writes differently.
            if (std::ranges::count_if(text, [](QChar c) { return c.isLetter(); }) >= 2 &&
                text != u"{appName}")
                englishTexts.insert(
                    QString(text).replace(u"{appName}"_qs, BuildTarget::current().displayName()));
        }
        const auto names = testing::shippedLocalization();
        for (const AppLanguage language : AppLanguage::allCases())
            englishTexts.remove(language.displayName(*names));
        write(u"en.json"_qs, bytes);
        write(u"de.json"_qs, QByteArray::fromStdString(german.dump(2)));
        localizationFolders = {tables.path()};

        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        settingsWindow = moduleOf<SettingsWindowModule>(*delegate)->controller();
        ASSERT_NE(settingsWindow, nullptr);
    }

    void write(const QString& name, const QByteArray& content)
    {
        QFile file(QDir(tables.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void openSettings(SettingsSection section)
    {
        settingsWindow->open({section, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, nullptr);
    }

    // The user picks `language` in the general page's language menu.
    void pickLanguage(AppLanguage language)
    {
        openSettings(SettingsSection::general);
        QWidget* page = settingsWindow->root()->currentPage();
        ASSERT_NE(page, nullptr);
        QComboBox* picker = nullptr;
        for (auto* combo : page->findChildren<QComboBox*>())
            if (combo->findText(u"Deutsch"_qs) >= 0) picker = combo;
        ASSERT_NE(picker, nullptr) << "no language menu offers the German table";
        const int index = picker->findData(int(AppLanguage::Value(language)));
        ASSERT_GE(index, 0);
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
        // Pages let go of by the switch are deleted later.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the settings window, the panel and the tray show now.
    std::vector<language_switch_test::Shown> shown()
    {
        std::vector<language_switch_test::Shown> texts;
        language_switch_test::collect(*settingsWindow->window(), texts);
        if (PanelWindow* panel = panelWindowOf(*delegate)->panel())
            language_switch_test::collect(*panel, texts);
        language_switch_test::collect(*delegate->shell()->menu(), texts);
        texts.push_back({u"tray tooltip"_qs, delegate->shell()->toolTip()});
        return texts;
    }

    // The shown texts that are English texts.
    QStringList stale()
    {
        QStringList found;
        for (const auto& [where, text] : shown())
            if (englishTexts.contains(text)) found << where + u": "_qs + text;
        return found;
    }

    // The shown texts of the marked table.
    QStringList marked()
    {
        QStringList found;
        for (const auto& [where, text] : shown())
            if (text.startsWith(QStringView(language_switch_test::kMark))) found << where + u": "_qs + text;
        return found;
    }

    QTemporaryDir tables;
    QSet<QString> englishTexts;
    SettingsWindowController* settingsWindow = nullptr;
};

TEST_F(LanguageSwitchWiringTest, PickingALanguageRetextsEverythingOpenAtOnce)
{
    openSettings(SettingsSection::general);
    PanelWindowController& panel = *panelWindowOf(*delegate);
    panel.openPanel();
    ASSERT_TRUE(comesOnScreen(panel));
    // The walk sees the English texts before the switch, so it would see them after it.
    const QStringList before = stale();
    ASSERT_GT(before.size(), 10) << "the walk found hardly any text";
    EXPECT_TRUE(marked().isEmpty()) << marked().join(u"\n  "_qs).toStdString();

    pickLanguage(AppLanguage::de);
    EXPECT_EQ(delegate->localization().language(), AppLanguage::de);
    ASSERT_TRUE(panel.isPanelVisible());
    const QStringList after = stale();
    EXPECT_TRUE(after.isEmpty()) << "still in English:\n  " << after.join(u"\n  "_qs).toStdString();
    EXPECT_GT(marked().size(), before.size() / 2);
    EXPECT_TRUE(settingsWindow->window()->windowTitle().startsWith(QStringView(language_switch_test::kMark)));
}

TEST_F(LanguageSwitchWiringTest, WindowsOpenedAfterTheSwitchComeInTheNewLanguage)
{
    pickLanguage(AppLanguage::de);
    settingsWindow->hide();
    // A page not built before the switch, and the panel opened for the first time.
    openSettings(SettingsSection::about);
    PanelWindowController& panel = *panelWindowOf(*delegate);
    panel.openPanel();
    ASSERT_TRUE(comesOnScreen(panel));
    const QStringList after = stale();
    EXPECT_TRUE(after.isEmpty()) << "in English:\n  " << after.join(u"\n  "_qs).toStdString();
    EXPECT_GT(marked().size(), 10);

    // And back: English again everywhere.
    pickLanguage(AppLanguage::en);
    EXPECT_TRUE(marked().isEmpty()) << marked().join(u"\n  "_qs).toStdString();
}

} // namespace tulvo::testing
