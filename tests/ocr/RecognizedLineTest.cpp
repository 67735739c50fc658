// A recognised line compares and hashes by its text, its standardized box and its confidence, exactly.

#include "ocr/TextRecognizing.h"

#include <QSet>

#include <gtest/gtest.h>

namespace tulvo {

TEST(RecognizedLine, EqualLinesHashAlike)
{
    const RecognizedLine line{u"Hello"_qs, QRectF(0.0, 0.25, 0.5, 0.125), 0.75f};
    const RecognizedLine negativeZero{u"Hello"_qs, QRectF(-0.0, 0.25, 0.5, 0.125), 0.75f};
    const RecognizedLine flipped{u"Hello"_qs, QRectF(0.5, 0.375, -0.5, -0.125), 0.75f};
    for (const RecognizedLine& same : {negativeZero, flipped}) {
        EXPECT_EQ(line, same);
        EXPECT_EQ(qHash(line, 7), qHash(same, 7));
    }
    EXPECT_EQ(QSet<RecognizedLine>({line, negativeZero, flipped}).size(), 1);
}

TEST(RecognizedLine, AnyFieldTellsLinesApart)
{
    const RecognizedLine line{u"Hello"_qs, QRectF(0.1, 0.25, 0.5, 0.125), 0.75f};
    const RecognizedLine others[] = {
        {u"Hallo"_qs, line.normalizedBox, 0.75f},
        {u"Hello"_qs, QRectF(0.1 + 1e-15, 0.25, 0.5, 0.125), 0.75f},
        {u"Hello"_qs, line.normalizedBox, 0.5f},
        {QString(), QRectF(), 0},
    };
    for (const auto& other : others)
        EXPECT_NE(line, other) << other.text.toStdString();
}

} // namespace tulvo
