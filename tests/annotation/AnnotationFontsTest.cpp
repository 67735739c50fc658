#include "annotation/AnnotationFonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetricsF>

#include <QString>
#include <QStringList>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace tulvo::annotation {
namespace annotation_fonts_test {

// Advance widths of Helvetica, in thousandths of the font size: a face that sets documents like
// Helvetica has these.
struct Advance {
    QChar character;
    double regular;
    double bold;
};

TEST(AnnotationFontsTest, TheBundledFacesHaveHelveticasAdvances)
{
    const QFontMetricsF regular(AnnotationFonts::font(AnnotationFonts::helvetica));
    const QFontMetricsF bold(AnnotationFonts::font(AnnotationFonts::helveticaBold));
    for (const Advance advance : {Advance{u' ', 278, 278}, Advance{u'H', 722, 722}, Advance{u'a', 556, 556},
                                  Advance{u'i', 222, 278}, Advance{u'W', 944, 944}, Advance{u'1', 556, 556},
                                  Advance{u'm', 833, 889}, Advance{QChar(0x2014), 1000, 1000}}) {
        EXPECT_DOUBLE_EQ(regular.horizontalAdvance(advance.character), advance.regular)
            << static_cast<int>(advance.character.unicode());
        EXPECT_DOUBLE_EQ(bold.horizontalAdvance(advance.character), advance.bold)
            << static_cast<int>(advance.character.unicode());
    }
}

TEST(AnnotationFontsTest, BoldIsTheBoldFaceOfTheSameFamilyAndOtherNamesAreRegular)
{
    const QFontInfo regular(AnnotationFonts::font(AnnotationFonts::helvetica));
    const QFontInfo bold(AnnotationFonts::font(AnnotationFonts::helveticaBold));
    const QFontInfo other(AnnotationFonts::font(QStringLiteral("Courier")));
    // Qt names the family with its foundry when the system knows the face too.
    EXPECT_TRUE(regular.family().startsWith(QStringLiteral("Nimbus Sans"))) << regular.family().toStdString();
    EXPECT_EQ(bold.family(), regular.family());
    EXPECT_FALSE(regular.bold());
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(other.family(), regular.family());
    EXPECT_FALSE(other.bold());
}

TEST(AnnotationFontsTest, LinesAreLaidOutByTheFacesHorizontalHeader)
{
    // Nimbus Sans: ascender 729, descender -271, line gap 200 per 1000 units; Qt itself reports the
    // larger clipping measures, which would space lines half as far again.
    const AnnotationFonts::LineMetrics metrics = AnnotationFonts::lineMetrics(AnnotationFonts::helvetica);
    EXPECT_DOUBLE_EQ(metrics.ascent, 729);
    EXPECT_DOUBLE_EQ(metrics.descent, 271);
    EXPECT_DOUBLE_EQ(metrics.leading, 200);
    EXPECT_DOUBLE_EQ(metrics.lineHeight(), 1200);
    EXPECT_LT(metrics.lineHeight(),
              QFontMetricsF(AnnotationFonts::font(AnnotationFonts::helvetica)).lineSpacing());
}

TEST(AnnotationFontsTest, ScaleTurnsReferenceMeasuresIntoAnySizeAndUnusableSizesIntoTwelve)
{
    EXPECT_DOUBLE_EQ(AnnotationFonts::scale(20.5) * AnnotationFonts::kReferencePixelSize, 20.5);
    EXPECT_DOUBLE_EQ(AnnotationFonts::scale(1000), 1);
    for (const double unusable :
         {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_DOUBLE_EQ(AnnotationFonts::scale(unusable) * AnnotationFonts::kReferencePixelSize, 12)
            << unusable;
}

// Lines whose measure takes in kerning, ligatures, accents and marks, characters the faces lack
// (set in a fallback face), a tab and text outside the basic plane.
QStringList awkwardLines()
{
    QStringList lines = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("Step 7: click Save"),
        QStringLiteral("AVATAR To Wa Yo LT P. F, r."),
        QStringLiteral("office affine fluffy"),
        QStringLiteral("Ünïcødé — “quotes” … 1 234,50 €"),
        QStringLiteral("e\u0301 a\u0308 combining"),
        QStringLiteral("a\u00a0b\u00adc"),
        QStringLiteral("tab\there"),
        QStringLiteral("漢字 and Ελληνικά and Кириллица"),
        QStringLiteral("emoji \U0001F600 outside the plane"),
    };
    // Every printable character of the Latin blocks between neighbours that kern.
    for (char16_t c = 0x20; c < 0x250; ++c)
        if (QChar(c).isPrint())
            lines.push_back(QStringLiteral("A") + QChar(c) + QStringLiteral("Vo") + QChar(c) + u'.');
    return lines;
}

// Each line's advance against what the reference font's own metrics give; the mismatches.
std::vector<QString> mismatches(const QStringList& lines)
{
    std::vector<QString> found;
    for (const QString& name : {AnnotationFonts::helvetica, AnnotationFonts::helveticaBold}) {
        const QFontMetricsF reference(AnnotationFonts::font(name));
        for (const QString& line : lines)
            if (AnnotationFonts::horizontalAdvance(name, line) != reference.horizontalAdvance(line))
                found.push_back(name + u':' + line);
    }
    return found;
}

TEST(AnnotationFontsTest, HorizontalAdvanceIsExactlyTheReferenceFontsMeasure)
{
    const QStringList lines = awkwardLines();
    for (const QString& mismatch : mismatches(lines))
        ADD_FAILURE() << mismatch.toStdString();
    // A real measure, not zeros on both sides: "H" and "a" kern by 7 units.
    EXPECT_DOUBLE_EQ(AnnotationFonts::horizontalAdvance(AnnotationFonts::helvetica, QStringLiteral("Ha")),
                     722 + 556 - 7);
}

TEST(AnnotationFontsTest, HorizontalAdvanceOnAWorkerThreadMeasuresTheSame)
{
    const QStringList lines = awkwardLines();
    std::vector<QString> found{QStringLiteral("the worker did not run")};
    std::thread worker([&] { found = mismatches(lines); });
    worker.join();
    for (const QString& mismatch : found)
        ADD_FAILURE() << mismatch.toStdString();
}

} // namespace annotation_fonts_test
} // namespace tulvo::annotation
