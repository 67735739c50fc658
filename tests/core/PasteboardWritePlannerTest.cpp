#include "core/PasteboardWritePlanner.h"

#include "core/PropertyList.h"
#include "core/UTI.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::write_planner_test {

using Group = std::vector<Representation>;

Representation rep(const QString& uti, const QByteArray& data)
{
    return Representation{uti, data};
}

Representation fileListOf(const QStringList& paths)
{
    return Representation{UTI::filenamesPboardType, *PropertyList::xmlStringArrayData(paths)};
}

// The paths listed by a group's "NSFilenamesPboardType", or nothing when it has none.
std::optional<QStringList> listedPaths(const Group& group)
{
    for (const Representation& r : group)
        if (r.uti == UTI::filenamesPboardType) return PropertyList::stringArray(r.data);
    return std::nullopt;
}

const Representation kText = rep(UTI::plainText, "notes");
const Representation kRTF = rep(UTI::rtf, "{\\rtf1 notes}");
const Representation kIcon = rep(UTI::png, "icon bytes");

} // namespace tulvo::write_planner_test

namespace tulvo::testing {

using namespace write_planner_test;
namespace Planner = PasteboardWritePlanner;

TEST(PasteboardWritePlannerTest, ClipsWithoutSeveralFilesStayOneItemUnchanged)
{
    const Representation url = rep(UTI::fileURL, "file:///absent/a.txt");
    const Representation storedList = fileListOf({u"/absent/a.txt"_qs, u"/absent/b.txt"_qs});
    const struct {
        const char* name;
        std::vector<Representation> clip;
    } cases[] = {
        {"text and rich text", {kText, kRTF}},
        {"only the source marker", {rep(UTI::source, "org.other")}},
        {"nothing at all", {}},
        {"one file URL with a stored list", {kText, url, storedList, kIcon}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Planner::itemGroups(c.clip), std::vector<Group>{c.clip});
    }
}

TEST(PasteboardWritePlannerTest, SeveralFileURLsBecomeOneItemEachWithTheirOwnFlavour)
{
    const Representation a = rep(UTI::fileURL, "file:///absent/a.png");
    const Representation b = rep(UTI::fileURL, "file:///absent/My%20b.mov");
    const Representation c = rep(UTI::fileURL, "file:///absent/c");
    const Representation furlA = rep(UTI::furlPboardType, a.data);
    const Representation furlB = rep(UTI::furlPboardType, b.data);
    const Representation furlC = rep(UTI::furlPboardType, c.data);
    const Representation strayFurl = rep(UTI::furlPboardType, "file:///elsewhere");
    const Representation storedList =
        fileListOf({u"/absent/a.png"_qs, u"/absent/My b.mov"_qs, u"/absent/c"_qs});
    const Representation appleURL = rep(UTI::appleURLPboardType, "apple url");

    // Flavours are matched by their bytes, wherever they stand; text and icons are left out.
    const std::vector<Representation> withList{kText, strayFurl, furlC, a,          b,       c,
                                               kIcon, furlB,     furlA, storedList, appleURL};
    EXPECT_EQ(Planner::itemGroups(withList),
              (std::vector<Group>{{a, furlA, storedList, appleURL}, {b, furlB}, {c, furlC}}));

    // Without a stored list the first item gets one naming the decoded paths.
    const auto groups = Planner::itemGroups({a, furlA, b, furlB, c, furlC, kText});
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(listedPaths(groups[0]),
              (QStringList{u"/absent/a.png"_qs, u"/absent/My b.mov"_qs, u"/absent/c"_qs}));
    ASSERT_EQ(groups[0].size(), 3u);
    EXPECT_EQ(groups[0][0], a);
    EXPECT_EQ(groups[0][1], furlA);
    EXPECT_EQ(groups[1], (Group{b, furlB}));
    EXPECT_EQ(groups[2], (Group{c, furlC}));
}

TEST(PasteboardWritePlannerTest, AStoredFileListNamingSeveralFilesGetsNewFileURLs)
{
    const Representation storedList = fileListOf({u"/absent/one file.txt"_qs, u"/absent/two.txt"_qs});
    const auto groups = Planner::itemGroups({kText, storedList, kIcon});
    EXPECT_EQ(groups, (std::vector<Group>{{rep(UTI::fileURL, "file:///absent/one%20file.txt"), storedList},
                                          {rep(UTI::fileURL, "file:///absent/two.txt")}}));

    // Paths found in a legacy URL form get a list made for them.
    const Representation appleURLs =
        rep(UTI::appleURLPboardType,
            *PropertyList::xmlStringArrayData({u"/absent/x"_qs, u"file:///absent/y"_qs}));
    const auto made = Planner::itemGroups({appleURLs, kText});
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].front(), rep(UTI::fileURL, "file:///absent/x"));
    EXPECT_EQ(listedPaths(made[0]), (QStringList{u"/absent/x"_qs, u"/absent/y"_qs}));
    EXPECT_EQ(made[1], (Group{rep(UTI::fileURL, "file:///absent/y")}));
}

TEST(PasteboardWritePlannerTest, OneDecodedFileGetsAFileURLInFrontOfEverything)
{
    const Representation storedList = fileListOf({u"/absent/only.txt"_qs});
    EXPECT_EQ(Planner::itemGroups({kText, storedList, kIcon}),
              (std::vector<Group>{{rep(UTI::fileURL, "file:///absent/only.txt"), kText, storedList, kIcon}}));

    // Without a stored list one is made, between the new URL and the clip's own representations.
    const Representation furl = rep(UTI::furlPboardType, "file:///absent/only.txt");
    const auto groups = Planner::itemGroups({furl, kText});
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].size(), 4u);
    EXPECT_EQ(groups[0][0], rep(UTI::fileURL, "file:///absent/only.txt"));
    EXPECT_EQ(listedPaths(groups[0]), QStringList{u"/absent/only.txt"_qs});
    EXPECT_EQ(groups[0][1].uti, UTI::filenamesPboardType);
    EXPECT_EQ(groups[0][2], furl);
    EXPECT_EQ(groups[0][3], kText);
}

TEST(PasteboardWritePlannerTest, AnExistingFolderGetsATrailingSlash)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub folder"_qs));
    const QString folder = dir.filePath(u"sub folder"_qs);
    const QString missing = dir.filePath(u"gone"_qs);

    EXPECT_EQ(Planner::fileURLData(folder), QUrl::fromLocalFile(folder + u'/').toEncoded());
    EXPECT_TRUE(Planner::fileURLData(folder).endsWith("/sub%20folder/"));
    EXPECT_EQ(Planner::fileURLData(missing), QUrl::fromLocalFile(missing).toEncoded());

    const auto groups = Planner::itemGroups({fileListOf({folder, missing})});
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].front().data, Planner::fileURLData(folder));
    EXPECT_FALSE(groups[1].front().data.endsWith('/'));
}

TEST(PasteboardWritePlannerTest, FileListsAreXMLPropertyListsThatReadBack)
{
    EXPECT_EQ(*PropertyList::xmlStringArrayData({u"/a"_qs}),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                         "<plist version=\"1.0\">\n<array>\n\t<string>/a</string>\n</array>\n</plist>\n"));

    const QStringList awkward{u"/absent/a & b <c>"_qs, u"/absent/line\r\nbreak\ttab"_qs,
                              u"/absent/été 🦊"_qs, u"/absent/]]>"_qs, u" /lead and trail "_qs};
    EXPECT_EQ(PropertyList::stringArray(*PropertyList::xmlStringArrayData(awkward)), awkward);
    EXPECT_EQ(PropertyList::stringArray(*PropertyList::xmlStringArrayData({})), QStringList{});

    // Characters XML cannot carry make no list, and no list means no representation.
    const QString control = u"/absent/bell"_qs + QChar(u'\x07');
    const QString lonelySurrogate = u"/absent/"_qs + QChar(char16_t(0xD800));
    EXPECT_EQ(PropertyList::xmlStringArrayData({u"/ok"_qs, control}), std::nullopt);
    EXPECT_EQ(PropertyList::xmlStringArrayData({lonelySurrogate}), std::nullopt);
    EXPECT_EQ(Planner::filenamesPboardRepresentation({u"/ok"_qs, control}), std::nullopt);
    EXPECT_EQ(Planner::filenamesPboardRepresentation({}), std::nullopt);
    EXPECT_EQ(Planner::filenamesPboardRepresentation({u"/ok"_qs}), fileListOf({u"/ok"_qs}));
}

} // namespace tulvo::testing
