#include "localization/QtStandardTexts.h"

#include "localization/Localization.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tulvo {
namespace {

// Qt's own text of the standard Cancel button, as the translations installed now give it.
QString qtCancel()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

class QtStandardTextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Translators are installed on the application object.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "tulvo_localization_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
    }

    // A manager whose tables do not matter here: only the language it resolves to.
    LocalizationManager manager{QStringList{}, QStringLiteral("Tulvo"),
                                [] { return QStringList{u"en-US"_qs}; }};
};

TEST_F(QtStandardTextsTest, EveryOtherLanguageHasQtsTranslationInstalled)
{
    EXPECT_EQ(QtStandardTexts::catalogName(AppLanguage::Resolved::en), std::nullopt);
    EXPECT_EQ(QtStandardTexts::catalogName(AppLanguage::Resolved::de), u"qtbase_de"_qs);
    EXPECT_EQ(QtStandardTexts::catalogName(AppLanguage::Resolved::zh), u"qtbase_zh_CN"_qs);
    EXPECT_EQ(QtStandardTexts::catalogName(AppLanguage::Resolved::zhHant), u"qtbase_zh_TW"_qs);
    for (AppLanguage::Resolved language : AppLanguage::allResolved()) {
        if (language == AppLanguage::Resolved::en) continue;
        const QString file =
            QtStandardTexts::defaultFolder() + u'/' + *QtStandardTexts::catalogName(language) + u".qm"_qs;
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString() << " (Debian: qt6-translations-l10n)";
    }
}

TEST_F(QtStandardTextsTest, QtsOwnTextsFollowTheInterfaceLanguageUntilTheyAreGone)
{
    {
        QtStandardTexts texts(manager);
        EXPECT_FALSE(texts.installed());
        EXPECT_EQ(qtCancel(), u"Cancel"_qs);

        manager.apply(AppLanguage::de);
        EXPECT_TRUE(texts.installed());
        EXPECT_EQ(qtCancel(), u"Abbrechen"_qs);

        manager.apply(AppLanguage::fr);
        EXPECT_EQ(qtCancel(), u"Annuler"_qs);

        manager.apply(AppLanguage::en);
        EXPECT_FALSE(texts.installed());
        EXPECT_EQ(qtCancel(), u"Cancel"_qs);

        manager.apply(AppLanguage::es);
        EXPECT_NE(qtCancel(), u"Cancel"_qs);
    }
    // Gone with its owner.
    EXPECT_EQ(qtCancel(), u"Cancel"_qs);
}

// Qt's catalogs name keys their own way (German "Strg+Rücktaste", Japanese "Ctrl+Backspae"); shortcuts
// keep the Linux key names in every language while the rest of Qt's texts follow the language.
TEST_F(QtStandardTextsTest, ShortcutsKeepTheLinuxKeyNamesInEveryLanguage)
{
    QtStandardTexts texts(manager);
    const QKeySequence shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace);
    for (const AppLanguage language : AppLanguage::allCases()) {
        SCOPED_TRACE(language.id().toStdString());
        manager.apply(language);
        EXPECT_EQ(shortcut.toString(QKeySequence::NativeText).toStdString(), "Ctrl+Shift+Backspace");
        EXPECT_EQ(QKeySequence(Qt::ALT | Qt::Key_Delete).toString(QKeySequence::NativeText).toStdString(), "Alt+Del");
    }
    manager.apply(AppLanguage::de);
    EXPECT_EQ(qtCancel(), u"Abbrechen"_qs);
}

TEST_F(QtStandardTextsTest, WithoutQtsTranslationsTheTextsStayInEnglish)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    QtStandardTexts texts(manager, empty.path());
    manager.apply(AppLanguage::de);
    EXPECT_FALSE(texts.installed());
    EXPECT_EQ(qtCancel(), u"Cancel"_qs);
}

} // namespace
} // namespace tulvo
