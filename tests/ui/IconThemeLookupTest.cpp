#include "ui/IconThemeLookup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {
namespace icon_theme_lookup_test {

// Two theme folders (a user's and a system's) and a pixmap folder, built per test.
class IconThemeLookupTest : public ::testing::Test {
protected:
    QString themes() const { return m_root.filePath(QStringLiteral("icons")); }
    QString userThemes() const { return m_root.filePath(QStringLiteral("user-icons")); }
    QString pixmaps() const { return m_root.filePath(QStringLiteral("pixmaps")); }

    void write(const QString& path, const QByteArray& bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void theme(const QString& folder, const QString& name, const QString& inherits, const QString& body)
    {
        write(folder + u'/' + name + QStringLiteral("/index.theme"),
              QStringLiteral("[Icon Theme]\nName=%1\nInherits=%2\n%3").arg(name, inherits, body).toUtf8());
    }

    IconThemeLookup lookup() const { return IconThemeLookup({userThemes(), themes()}, {pixmaps()}); }

    QTemporaryDir m_root;
};

const QString kSizes = QStringLiteral("Directories=16x16/apps,48x48/apps,scalable/apps\n"
                                      "[16x16/apps]\nSize=16\nType=Fixed\n"
                                      "[48x48/apps]\nSize=48\nType=Fixed\n"
                                      "[scalable/apps]\nSize=64\nMinSize=32\nMaxSize=40\nType=Scalable\n");

TEST_F(IconThemeLookupTest, PicksTheFolderMatchingTheSizeElseTheClosest)
{
    theme(themes(), QStringLiteral("hicolor"), QString(), kSizes);
    write(themes() + QStringLiteral("/hicolor/16x16/apps/editor.png"));
    write(themes() + QStringLiteral("/hicolor/48x48/apps/editor.png"));
    write(themes() + QStringLiteral("/hicolor/scalable/apps/editor.svg"));
    const auto found = lookup();
    const QString base = themes() + QStringLiteral("/hicolor/");
    EXPECT_EQ(found.find(QStringLiteral("editor"), 16, {}), base + QStringLiteral("16x16/apps/editor.png"));
    EXPECT_EQ(found.find(QStringLiteral("editor"), 36, {}),
              base + QStringLiteral("scalable/apps/editor.svg"));
    EXPECT_EQ(found.find(QStringLiteral("editor"), 48, {}), base + QStringLiteral("48x48/apps/editor.png"));
    // 64 is nearer 48 (16 away) than the scalable folder's 40 (24 away).
    EXPECT_EQ(found.find(QStringLiteral("editor"), 64, {}), base + QStringLiteral("48x48/apps/editor.png"));
    EXPECT_EQ(found.find(QStringLiteral("editor"), 20, {}), base + QStringLiteral("16x16/apps/editor.png"));
}

TEST_F(IconThemeLookupTest, SearchesTheThemeThenWhatItInheritsThenHicolorThenPixmaps)
{
    theme(themes(), QStringLiteral("Dark"), QStringLiteral("Base"), kSizes);
    theme(themes(), QStringLiteral("Base"), QString(), kSizes);
    theme(themes(), QStringLiteral("hicolor"), QString(), kSizes);
    write(themes() + QStringLiteral("/Base/48x48/apps/both.png"));
    write(themes() + QStringLiteral("/hicolor/48x48/apps/both.png"));
    write(themes() + QStringLiteral("/hicolor/48x48/apps/only-hicolor.png"));
    write(pixmaps() + QStringLiteral("/loose.xpm"));
    // The user's copy of a theme adds to the system's.
    write(userThemes() + QStringLiteral("/Dark/48x48/apps/mine.png"));

    const auto found = lookup();
    const QStringList chain{QStringLiteral("Dark")};
    EXPECT_EQ(found.find(QStringLiteral("both"), 48, chain),
              themes() + QStringLiteral("/Base/48x48/apps/both.png"));
    EXPECT_EQ(found.find(QStringLiteral("only-hicolor"), 48, chain),
              themes() + QStringLiteral("/hicolor/48x48/apps/only-hicolor.png"));
    EXPECT_EQ(found.find(QStringLiteral("loose"), 48, chain), pixmaps() + QStringLiteral("/loose.xpm"));
    EXPECT_EQ(found.find(QStringLiteral("mine"), 48, chain),
              userThemes() + QStringLiteral("/Dark/48x48/apps/mine.png"));
    EXPECT_EQ(found.find(QStringLiteral("nowhere"), 48, chain), std::nullopt);
}

TEST_F(IconThemeLookupTest, SurvivesInheritanceLoopsAndMissingThemes)
{
    theme(themes(), QStringLiteral("A"), QStringLiteral("B"), kSizes);
    theme(themes(), QStringLiteral("B"), QStringLiteral("A,Missing"), kSizes);
    write(themes() + QStringLiteral("/B/16x16/apps/b.png"));
    const auto found = lookup();
    EXPECT_EQ(found.find(QStringLiteral("b"), 16, {QStringLiteral("A")}),
              themes() + QStringLiteral("/B/16x16/apps/b.png"));
    EXPECT_EQ(found.find(QStringLiteral("c"), 16, {QStringLiteral("A")}), std::nullopt);
}

TEST_F(IconThemeLookupTest, TakesAbsolutePathsAsTheyAreAndNeverLeavesTheFoldersForANamePath)
{
    write(m_root.filePath(QStringLiteral("own/icon.png")));
    write(pixmaps() + QStringLiteral("/../secret.png"));
    const auto found = lookup();
    EXPECT_EQ(found.find(m_root.filePath(QStringLiteral("own/icon.png")), 32, {}),
              m_root.filePath(QStringLiteral("own/icon.png")));
    EXPECT_EQ(found.find(m_root.filePath(QStringLiteral("own/missing.png")), 32, {}), std::nullopt);
    EXPECT_EQ(found.find(QStringLiteral("../secret"), 32, {}), std::nullopt);
    EXPECT_EQ(found.find(QString(), 32, {}), std::nullopt);
}

} // namespace icon_theme_lookup_test
} // namespace tulvo
