// The tray menu writes its shortcuts as the settings do, in the Linux key names, whatever language
// Qt's own catalogs speak.

#include "AppGraphFixture.h"

#include "app/TrayShell.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "interfacesettings/LanguageSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>

namespace tulvo::testing {

namespace {

// Qt's German catalog as it names the modifiers.
class GermanKeyNames final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QShortcut") != 0) return {};
        if (qstrcmp(sourceText, "Shift") == 0) return QStringLiteral("Umschalt");
        if (qstrcmp(sourceText, "Ctrl") == 0) return QStringLiteral("Strg");
        if (qstrcmp(sourceText, "Return") == 0) return QStringLiteral("Eingabetaste");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST_F(AppGraphTest, TheTrayMenuNamesItsShortcutsAsTheSettingsDoInGerman)
{
    GermanKeyNames german;
    QCoreApplication::installTranslator(&german);
    settings_testing::storeRecord<LanguageSettings>(
        defaults, [](LanguageSettings& settings) { settings.language = AppLanguage::de; });
    launch();
    ASSERT_NE(delegate->shell(), nullptr);
    Q_EMIT delegate->shell()->menuAboutToShow();

    std::vector<QAction*> rows;
    app_graph_test::collectActions(*delegate->shell()->menu(), rows);
    std::set<QString> shown;
    for (const QAction* row : rows)
        if (const qsizetype tab = row->text().indexOf(u'\t'); tab >= 0) shown.insert(row->text().mid(tab + 1));
    // For a look by eye: the menu as drawn, in TULVO_RENDER_DIR when it is set.
    if (const QString folder = qEnvironmentVariable("TULVO_RENDER_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        delegate->shell()->menu()->adjustSize();
        delegate->shell()->menu()->grab().save(QDir(folder).filePath(u"tray-menu-de.png"_qs));
    }
    QCoreApplication::removeTranslator(&german);

    const HotkeySettings standard;
    EXPECT_TRUE(shown.contains(hotkey_binding::displayName(*standard.openPanel)));
    EXPECT_TRUE(shown.contains(u"Shift+Super+2"_qs)) << "the recording row";
    for (const QString& label : shown)
        for (const char16_t* foreign : {u"Umschalt", u"Strg", u"Meta"})
            EXPECT_FALSE(label.contains(QStringView(foreign))) << label.toStdString();
}

} // namespace tulvo::testing
