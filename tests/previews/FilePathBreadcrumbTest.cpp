#include "previews/FilePathBreadcrumb.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace file_path_breadcrumb_test {

using Segments = std::vector<PathSegment>;

TEST(FilePathBreadcrumb, SegmentsOfStandardisedPaths)
{
    struct Case {
        const char* path;
        Segments expected;
    };
    const auto seg = [](const char* name, const char* path, bool leaf) {
        return PathSegment{QString::fromUtf8(name), QString::fromUtf8(path), leaf};
    };
    const Case cases[] = {
        {"/", {seg("/", "/", true)}},
        {"/tmp/reports/q3.pdf",
         {seg("tmp", "/tmp", false), seg("reports", "/tmp/reports", false),
          seg("q3.pdf", "/tmp/reports/q3.pdf", true)}},
        // A trailing slash leaves no empty segment: the folder is the leaf.
        {"/tmp/reports/", {seg("tmp", "/tmp", false), seg("reports", "/tmp/reports", true)}},
        {"//tmp///reports", {seg("tmp", "/tmp", false), seg("reports", "/tmp/reports", true)}},
        {"/tmp/./reports/./a.txt",
         {seg("tmp", "/tmp", false), seg("reports", "/tmp/reports", false),
          seg("a.txt", "/tmp/reports/a.txt", true)}},
        {"/tmp/old/../reports", {seg("tmp", "/tmp", false), seg("reports", "/tmp/reports", true)}},
        // ".." never climbs above the root of an absolute path.
        {"/../../etc/hosts", {seg("etc", "/etc", false), seg("hosts", "/etc/hosts", true)}},
        {"/home/me/My Files/résumé.pdf",
         {seg("home", "/home", false), seg("me", "/home/me", false),
          seg("My Files", "/home/me/My Files", false),
          seg("résumé.pdf", "/home/me/My Files/résumé.pdf", true)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Segments segments = FilePathBreadcrumb::segments(QString::fromUtf8(c.path));
        EXPECT_EQ(segments, c.expected);
        for (const PathSegment& segment : segments) {
            EXPECT_FALSE(segment.name.isEmpty());
            EXPECT_NE(segment.name, u"."_qs);
            EXPECT_NE(segment.name, u".."_qs);
            EXPECT_EQ(segment.id(), segment.path);
        }
    }
}

TEST(FilePathBreadcrumb, CollapsedTextJoinsNamesWithAnAngleQuote)
{
    using Run = FilePathBreadcrumb::Run;
    const QString sep = QString::fromUtf16(FilePathBreadcrumb::collapsedSeparator);
    EXPECT_EQ(sep, u" \u203A "_qs);
    EXPECT_EQ(FilePathBreadcrumb::collapsedPathText(FilePathBreadcrumb::segments(u"/tmp/q3.pdf"_qs)),
              (std::vector<Run>{{u"tmp"_qs, Run::Role::ancestor},
                                {sep, Run::Role::separator},
                                {u"q3.pdf"_qs, Run::Role::leaf}}));
    EXPECT_EQ(FilePathBreadcrumb::collapsedPathText(FilePathBreadcrumb::segments(u"/"_qs)),
              (std::vector<Run>{{u"/"_qs, Run::Role::leaf}}));
    EXPECT_TRUE(FilePathBreadcrumb::collapsedPathText({}).empty());
}

TEST(FilePathBreadcrumb, SegmentBehaviourByLeafAndWhetherFoldersOpen)
{
    using Behaviour = FilePathBreadcrumb::SegmentBehaviour;
    using Action = Behaviour::Action;
    const auto texts = testing::shippedLocalization();
    const PathSegment leaf{u"q3.pdf"_qs, u"/tmp/q3.pdf"_qs, true};
    const PathSegment folder{u"tmp"_qs, u"/tmp"_qs, false};
    const QString reveal = texts->text(u"file.showInFinder"_qs);
    const QString openTmp = texts->text(u"file.openPath"_qs, u"/tmp"_qs);
    ASSERT_TRUE(openTmp.contains(u"/tmp"_qs));
    ASSERT_NE(openTmp, u"/tmp"_qs);
    struct Case {
        const PathSegment* segment;
        bool canOpen;
        Behaviour expected;
    };
    const Case cases[] = {
        {&leaf, true, {true, true, Action::reveal, reveal}},
        // The leaf stays usable when folders cannot be opened.
        {&leaf, false, {true, true, Action::reveal, reveal}},
        {&folder, true, {true, true, Action::open, openTmp}},
        // Disabled, no hover, and the plain path as its tooltip.
        {&folder, false, {false, false, Action::none, u"/tmp"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment->path.toStdString() + (c.canOpen ? " open" : " closed"));
        EXPECT_EQ(FilePathBreadcrumb::segmentBehaviour(*c.segment, c.canOpen, *texts), c.expected);
    }
}

} // namespace file_path_breadcrumb_test
} // namespace tulvo
