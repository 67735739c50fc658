#include "core/ClipItem.h"

#include "core/ClipColor.h"

#include <gtest/gtest.h>

using namespace tulvo;

class ClipItemTest : public ::testing::Test {
protected:
    ClipItem item = [] {
        ClipItem clip;
        clip.id = 7;
        clip.kind = ClipKind::text;
        clip.preview = u"preview"_qs;
        clip.contentHash = QString(64, u'a');
        clip.createdAt = 100;
        clip.updatedAt = 200;
        clip.lastUsedAt = 300;
        return clip;
    }();
};

TEST_F(ClipItemTest, ShowsAColourTileForColourKindOrSubkind)
{
    EXPECT_FALSE(item.showsColorTile());
    ClipItem textColour = item;
    textColour.subkind = ClipSubkind::color;
    EXPECT_TRUE(textColour.showsColorTile());
    ClipItem colour = item;
    colour.kind = ClipKind::color;
    EXPECT_TRUE(colour.showsColorTile());
}

TEST_F(ClipItemTest, ParsesColourFromTextThenPreview)
{
    item.plainText = u"ordinary prose"_qs;
    item.preview = u"#ff0000"_qs;
    EXPECT_EQ(item.parsedColor(), ClipColor(255, 0, 0, 1));
    item.plainText = u"rgb(0, 0, 255)"_qs;
    EXPECT_EQ(item.parsedColor(), ClipColor(0, 0, 255, 1));
    item.plainText.reset();
    item.preview = u"nothing here"_qs;
    EXPECT_EQ(item.parsedColor(), std::nullopt);
}

TEST_F(ClipItemTest, NavigableURLOnlyForLinks)
{
    item.plainText = u"https://example.com/a"_qs;
    EXPECT_EQ(item.navigableURL(), std::nullopt); // a text clip without the link subkind

    item.subkind = ClipSubkind::link;
    EXPECT_EQ(item.navigableURL(), QUrl(u"https://example.com/a"_qs));

    ClipItem stored = item; // read back from the store: no plain text
    stored.kind = ClipKind::link;
    stored.subkind = ClipSubkind::none;
    stored.plainText.reset();
    stored.preview = u"https://example.com/b"_qs;
    EXPECT_EQ(stored.navigableURL(), QUrl(u"https://example.com/b"_qs));
    stored.plainText = u"not an address"_qs;
    EXPECT_EQ(stored.navigableURL(), QUrl(u"https://example.com/b"_qs));
}

TEST_F(ClipItemTest, TitlesAndAbbreviationsAreTrimmedToNone)
{
    EXPECT_EQ(item.withCustomTitle(u" \n"_qs).customTitle, std::nullopt);
    EXPECT_EQ(item.withCustomTitle(std::nullopt).customTitle, std::nullopt);
    EXPECT_EQ(item.withCustomTitle(u"\tReport \n"_qs).customTitle, u"Report");
    item.customTitle = u""_qs;
    EXPECT_EQ(item.resolvedTitle(), std::nullopt);
    item.customTitle = u"Mine"_qs;
    EXPECT_EQ(item.resolvedTitle(), u"Mine");

    const ClipItem blank = item.withTextExpansion(u"  "_qs, true);
    EXPECT_EQ(blank.snippetAbbreviation, std::nullopt);
    EXPECT_FALSE(blank.snippetExpansionEnabled);
    const ClipItem sig = item.withTextExpansion(u";sig "_qs, true);
    EXPECT_EQ(sig.snippetAbbreviation, u";sig");
    EXPECT_TRUE(sig.snippetExpansionEnabled);
    EXPECT_FALSE(item.withTextExpansion(u";sig"_qs, false).snippetExpansionEnabled);
}

TEST_F(ClipItemTest, CopiesChangeOnlyTheNamedField)
{
    ClipItem expected = item;
    expected.preview = u"new"_qs;
    EXPECT_EQ(item.withPreview(u"new"_qs), expected);

    expected = item;
    expected.isSnippet = true;
    EXPECT_EQ(item.withSnippet(true), expected);

    expected = item;
    expected.manualCategoryID = u" cat "_qs; // identifiers are not trimmed
    EXPECT_EQ(item.withManualCategory(u" cat "_qs), expected);

    expected = item;
    expected.snippetFolderID = u"folder"_qs;
    EXPECT_EQ(item.withSnippetFolder(u"folder"_qs), expected);
    EXPECT_EQ(expected.withSnippetFolder(std::nullopt), item);

    ClipItem used = item;
    used.lastUsedAt += 1;
    EXPECT_NE(used, item);
}

TEST(ClipModel, RawNamesAndStatusesRoundTrip)
{
    for (ClipKind kind : kAllClipKinds)
        EXPECT_EQ(fromRaw<ClipKind>(rawName(kind)), kind);
    for (ClipSubkind subkind : kAllClipSubkinds)
        EXPECT_EQ(fromRaw<ClipSubkind>(rawName(subkind)), subkind);
    EXPECT_EQ(fromRaw<ClipKind>(u"video"), std::nullopt);
    EXPECT_EQ(fromRaw<ClipSubkind>(u"Code"), std::nullopt);
    EXPECT_EQ(ocrStatusFromRaw(1), OCRStatus::done);
    EXPECT_EQ(ocrStatusFromRaw(3), std::nullopt);
    EXPECT_EQ(ocrStatusFromRaw(-1), std::nullopt);
    EXPECT_EQ(rawValue(OCRStatus::failed), 2);
    EXPECT_EQ((Representation{u"public.png"_qs, "abcd"}).byteSize(), 4);
}
