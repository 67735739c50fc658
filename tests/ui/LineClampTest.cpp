#include "ui/LineClamp.h"

#include "fakes/WidgetTestApplication.h"

#include <QApplication>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <string>

namespace tulvo {
namespace line_clamp_test {

using LineClamp::Wrap;

constexpr double kWidth = 200;

// How many lines `text` takes at `width` in `font`, broken as `wrap` breaks them.
int laidOutLines(const QString& text, const QFont& font, double width, Wrap wrap)
{
    QString laidOut = text;
    laidOut.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(wrap == Wrap::atWords ? QTextOption::WordWrap
                                             : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

QString paragraph()
{
    QString text;
    for (int word = 0; word < 120; ++word)
        text += QStringLiteral("word") + QString::number(word) + u' ';
    return text.trimmed();
}

struct Case {
    const char* name;
    QString text;
    int maximumLines;
    Wrap wrap;
    // None: the text shows whole, unchanged. Otherwise what shows, or only that it is cut.
    bool cut;
    QString shown = {};
};

class LineClampTest : public ::testing::TestWithParam<Case> {
protected:
    LineClampTest() { testing::widgetApplication(); }
    QFont font = QApplication::font();
};

TEST_P(LineClampTest, ShowsTheTextWholeOrItsBeginningCutWithAnEllipsisWithinTheLines)
{
    const Case& c = GetParam();
    const QString shown = LineClamp::clamped(c.text, font, kWidth, c.maximumLines, c.wrap);
    if (!c.cut) {
        EXPECT_EQ(shown, c.text);
        return;
    }
    if (!c.shown.isEmpty()) {
        EXPECT_EQ(shown, c.shown);
    }
    ASSERT_TRUE(shown.endsWith(LineClamp::kEllipsis)) << shown.toStdString();
    EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << "not the text's beginning: " << shown.toStdString();
    // The ellipsis stays on the last line: the cut text takes every line and no more.
    EXPECT_EQ(laidOutLines(shown, font, kWidth, c.wrap), c.maximumLines) << shown.toStdString();
}

const QString kLongWord = QString(400, u'x');

INSTANTIATE_TEST_SUITE_P(
    Texts, LineClampTest,
    ::testing::Values(
        Case{"aShortText", QStringLiteral("A short line"), 3, Wrap::atWords, false},
        Case{"aLongParagraphAtWords", paragraph(), 3, Wrap::atWords, true},
        Case{"aLongParagraphAnywhere", paragraph(), 4, Wrap::anywhere, true},
        Case{"sixShortLines", QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"), 4, Wrap::atWords, true,
             QStringLiteral("one\ntwo\nthree\nfour") + LineClamp::kEllipsis},
        Case{"exactlyTheLines", QStringLiteral("one\ntwo\nthree\nfour"), 4, Wrap::anywhere, false},
        // A word wider than the line runs over it between words only...
        Case{"aLongWordAtWords", kLongWord, 3, Wrap::atWords, false},
        // ... and breaks inside where lines break anywhere.
        Case{"aLongWordAnywhere", kLongWord, 3, Wrap::anywhere, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineClamp, NoRoomOrNoLinesLeavesTheTextAsItIs)
{
    testing::widgetApplication();
    const QFont font = QApplication::font();
    const QString text = paragraph();
    for (const Wrap wrap : {Wrap::atWords, Wrap::anywhere}) {
        EXPECT_EQ(LineClamp::clamped(text, font, 0, 3, wrap), text);
        EXPECT_EQ(LineClamp::clamped(text, font, -5, 3, wrap), text);
        EXPECT_EQ(LineClamp::clamped(text, font, kWidth, 0, wrap), text);
        EXPECT_EQ(LineClamp::clamped(QString(), font, kWidth, 3, wrap), QString());
    }
}

TEST(LineClamp, AWiderLineShowsMoreOfTheText)
{
    testing::widgetApplication();
    const QFont font = QApplication::font();
    const QString narrow = LineClamp::clamped(paragraph(), font, kWidth, 3, Wrap::atWords);
    const QString wide = LineClamp::clamped(paragraph(), font, 2 * kWidth, 3, Wrap::atWords);
    EXPECT_GT(wide.size(), narrow.size());
}

} // namespace line_clamp_test
} // namespace tulvo
