#include "panel/PreviewTextEditing.h"
#include "PanelFeatureFixture.h"
#include "panel/ClipDocuments.h"

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

TEST(PreviewTextEditingTest, OuterBlankLinesGoInnerOnesStay)
{
    const std::vector<std::pair<QString, QString>> cases{
        {u"plain"_qs, u"plain"_qs},
        {u"\n\n  \t\nfirst\n\n  indented\nlast  \n \n"_qs, u"first\n\n  indented\nlast  "_qs},
        {u"  lead and trail spaces  "_qs, u"  lead and trail spaces  "_qs},
        {u" \n\t\n"_qs, QString()},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(PreviewTextEditing::trimOuterBlankLines(text), expected) << text.toStdString();
}

TEST(PreviewTextEditingTest, SavingNeedsAChangedTextThatIsNotBlank)
{
    struct Case {
        QString text;
        QString original;
        bool allowed;
    };
    const std::vector<Case> cases{
        {u"hello"_qs, u"hello"_qs, false}, {u"hello "_qs, u"hello"_qs, true},
        {u"hello!"_qs, u"hello"_qs, true}, {u"  \n\t"_qs, u"hello"_qs, false},
        {QString(), u"hello"_qs, false},   {u"new"_qs, QString(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewTextEditing::canSaveEdit(c.text, c.original), c.allowed) << c.text.toStdString();

    EXPECT_TRUE(PreviewTextEditing::flattensFormatting(ClipKind::richText));
    EXPECT_TRUE(PreviewTextEditing::flattensFormatting(ClipKind::html));
    EXPECT_FALSE(PreviewTextEditing::flattensFormatting(ClipKind::text));
    EXPECT_FALSE(PreviewTextEditing::flattensFormatting(ClipKind::link));
}

class EditableTextTest : public PanelFeatureFixture {
protected:
    void addText(ClipID id, const QString& text)
    {
        store->add(newestClip(id));
        store->setPlainText(id, text);
    }
};

TEST_F(EditableTextTest, TextsUpToTheLimitLoadLongerOnesAreTooLarge)
{
    constexpr std::int64_t limit = 10;
    // Ten characters of four UTF-8 bytes each still fit; an eleventh character does not.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    addText(1, u"short"_qs);
    addText(2, emoji.repeated(10));
    addText(3, emoji.repeated(11));
    addText(4, QString(11, u'x'));

    using ContentEditing::EditableText;
    using ContentEditing::readEditableText;
    EXPECT_EQ(readEditableText(*store, 1, limit), (EditableText{u"short"_qs, false}));
    EXPECT_EQ(readEditableText(*store, 2, limit), (EditableText{emoji.repeated(10), false}));
    EXPECT_TRUE(readEditableText(*store, 3, limit).truncated);
    EXPECT_TRUE(readEditableText(*store, 4, limit).truncated);
    EXPECT_EQ(readEditableText(*store, 99, limit), EditableText{}) << "no such clip: empty, not too large";
    store->setFailing(Operation::plainText);
    EXPECT_EQ(readEditableText(*store, 1, limit), EditableText{}) << "a failing read: empty, not too large";
}

} // namespace tulvo::panel_testing
