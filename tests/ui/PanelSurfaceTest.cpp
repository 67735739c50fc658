#include "ui/PanelSurface.h"

#include "core/ScrollbarStylePolicy.h"
#include "fakes/SettingsRig.h"
#include "fakes/WidgetTestApplication.h"
#include "ui/InterfaceSettings.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo {
namespace panel_surface_test {

TEST(RoundedMaterialMask, IsASquareOfTwiceTheRadiusPlusOneWithRadiusInsets)
{
    testing::widgetApplication();
    const auto mask = RoundedMaterialMask::image(12);
    EXPECT_EQ(mask.image.deviceIndependentSize(), QSizeF(25, 25));
    EXPECT_EQ(mask.capInsets, QMargins(12, 12, 12, 12));
    // Black inside, clear at the very corner, the middle row and column solid.
    EXPECT_EQ(qAlpha(mask.image.pixel(0, 0)), 0);
    EXPECT_EQ(mask.image.pixelColor(12, 12), QColor(Qt::black));
    EXPECT_EQ(mask.image.pixelColor(0, 12), QColor(Qt::black));

    const auto none = RoundedMaterialMask::image(0);
    EXPECT_EQ(none.image.size(), QSize(1, 1));
    EXPECT_EQ(none.capInsets, QMargins());
    EXPECT_EQ(none.image.pixelColor(0, 0), QColor(Qt::black));

    const auto dense = RoundedMaterialMask::image(12, 2);
    EXPECT_EQ(dense.image.size(), QSize(50, 50));
    EXPECT_EQ(dense.image.deviceIndependentSize(), QSizeF(25, 25));
}

TEST(RoundedMaterialMask, StretchingKeepsTheCornersRound)
{
    testing::widgetApplication();
    const auto mask = RoundedMaterialMask::image(12);
    const QImage wide = RoundedMaterialMask::stretched(mask, QSize(200, 60));
    ASSERT_EQ(wide.size(), QSize(200, 60));
    // Each corner is the mask's corner, unscaled.
    for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 59), QPoint(199, 59)})
        EXPECT_EQ(qAlpha(wide.pixel(corner)), 0) << corner.x() << "," << corner.y();
    EXPECT_EQ(wide.pixel(2, 5), mask.image.pixel(2, 5));
    EXPECT_EQ(wide.pixel(197, 54), mask.image.pixel(22, 19));
    // The middle is solid, and so are the edges' middles.
    EXPECT_EQ(qAlpha(wide.pixel(100, 30)), 255);
    EXPECT_EQ(qAlpha(wide.pixel(0, 30)), 255);
    EXPECT_EQ(qAlpha(wide.pixel(100, 0)), 255);
}

// A settings file of the application's own per test.
class ScrollbarStyleTest : public ::testing::Test {
protected:
    QString key() const { return QString::fromUtf16(ScrollbarStylePolicy::defaultsKey); }
    qint64 fileSize() const { return QFileInfo(m_path).exists() ? QFileInfo(m_path).size() : -1; }

    // Stores the application's own value as an earlier launch left it (none: removes it).
    void storeOwnValue(const std::optional<QString>& value)
    {
        if (value)
            m_defaults.setString(key(), *value);
        else
            m_defaults.removeObject(key());
        m_settings.reopen();
    }

    QTemporaryDir m_folder;
    QString m_path = m_folder.filePath(QStringLiteral("settings.json"));
    settings_testing::SettingsRig m_settings{m_path};
    UserDefaults& m_defaults = *m_settings.defaults;
};

TEST_F(ScrollbarStyleTest, AlwaysOnTheDesktopRemovesTheApplicationsOwnValue)
{
    storeOwnValue(QStringLiteral("WhenScrolling"));
    ScrollbarStyle::applyOverride(*m_settings.service, QStringLiteral("Always"));
    EXPECT_EQ(m_defaults.persistentObjectForKey(key()), std::nullopt);
    EXPECT_FALSE(ScrollbarStyle::showsOnlyWhileScrolling(m_settings.service->current<InterfaceSettings>(),
                                                         QStringLiteral("Always")));

    // With no value of its own, nothing is written.
    QFile::remove(m_path);
    ScrollbarStyle::applyOverride(*m_settings.service, QStringLiteral("Always"));
    EXPECT_EQ(fileSize(), -1);
}

TEST_F(ScrollbarStyleTest, AnyOtherDesktopChoiceStoresWhenScrollingOnce)
{
    for (const std::optional<QString>& global :
         {std::optional<QString>(QStringLiteral("Automatic")), std::optional<QString>(),
          std::optional<QString>(QStringLiteral("always"))}) {
        storeOwnValue(std::nullopt);
        ScrollbarStyle::applyOverride(*m_settings.service, global);
        EXPECT_EQ(m_defaults.stringForKey(key()), QStringLiteral("WhenScrolling"));
        EXPECT_TRUE(ScrollbarStyle::showsOnlyWhileScrolling(m_settings.service->current<InterfaceSettings>(),
                                                            global));
        // A second launch writes nothing.
        QFile::remove(m_path);
        ScrollbarStyle::applyOverride(*m_settings.service, global);
        EXPECT_EQ(fileSize(), -1);
    }
}

TEST_F(ScrollbarStyleTest, ADesktopAlreadyShowingWhileScrollingNeedsNoValueOfOurOwn)
{
    // Loading the settings wrote the file; the override itself writes nothing.
    QFile::remove(m_path);
    ScrollbarStyle::applyOverride(*m_settings.service, QStringLiteral("WhenScrolling"));
    EXPECT_EQ(m_defaults.persistentObjectForKey(key()), std::nullopt);
    EXPECT_EQ(fileSize(), -1);
    EXPECT_TRUE(ScrollbarStyle::showsOnlyWhileScrolling(m_settings.service->current<InterfaceSettings>(),
                                                        QStringLiteral("WhenScrolling")));
}

struct HighlightCase {
    const char* name;
    const char16_t* text;
    const char16_t* needle;
    std::vector<SearchHighlightText::Piece> pieces;
};

TEST(SearchHighlightText, CutsTheTextIntoPlainRunsAndMatches)
{
    using P = SearchHighlightText::Piece;
    const HighlightCase cases[] = {
        {"empty needle", u"Hello world", u"", {P{QStringLiteral("Hello world"), false}}},
        {"no match", u"Hello world", u"xyz", {P{QStringLiteral("Hello world"), false}}},
        {"both ends",
         u"abcXYZabc",
         u"ABC",
         {P{QStringLiteral("abc"), true}, P{QStringLiteral("XYZ"), false}, P{QStringLiteral("abc"), true}}},
        {"keeps the text's case",
         u"Meet at NOON, noon",
         u"Noon",
         {P{QStringLiteral("Meet at "), false}, P{QStringLiteral("NOON"), true},
          P{QStringLiteral(", "), false}, P{QStringLiteral("noon"), true}}},
        {"never overlapping", u"aaaa", u"aa", {P{QStringLiteral("aa"), true}, P{QStringLiteral("aa"), true}}},
        {"empty text", u"", u"a", {P{QString(), false}}},
    };
    for (const HighlightCase& c : cases) {
        EXPECT_EQ(SearchHighlightText::make(QString::fromUtf16(c.text), QString::fromUtf16(c.needle)),
                  c.pieces)
            << c.name;
    }
}

TEST(SearchHighlightText, FormatRangesCoverTheMatchesWithTheThemesColours)
{
    testing::widgetApplication();
    const auto pieces = SearchHighlightText::make(QStringLiteral("abcXYZabc"), QStringLiteral("abc"));
    const QTextCharFormat format = SearchHighlightText::highlightFormat(PanelTheme(true), QFont());
    EXPECT_EQ(format.background().color(), QColor(0xFF, 0xD4, 0x5C));
    EXPECT_EQ(format.foreground().color(), QColor(0x1D, 0x16, 0x00));
    const auto ranges = SearchHighlightText::formatRanges(pieces, format);
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 3);
    EXPECT_EQ(ranges[1].start, 6);
    EXPECT_EQ(ranges[1].length, 3);
}

} // namespace panel_surface_test
} // namespace tulvo
