#include "platform/x11/MimeTypeTable.h"

#include "core/ClipKind.h"
#include "core/UTI.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tulvo::mime_table_test {

using MimeTypeTable::FetchedTarget;
using MimeTypeTable::ReadPlan;
using MimeTypeTable::TargetData;
using MimeTypeTable::TargetDecoding;
using MimeTypeTable::TargetRead;
using Item = GeneralPasteboard::Item;

// The targets each choice would read first, and the candidates after it.
std::vector<QStringList> candidateTargets(const ReadPlan& plan)
{
    std::vector<QStringList> choices;
    for (const auto& choice : plan.choices) {
        QStringList targets;
        for (const auto& candidate : choice.candidates)
            targets << candidate.target;
        choices.push_back(targets);
    }
    return choices;
}

struct PlanCase {
    const char* name;
    QStringList offered;
    std::vector<QStringList> choices;
};

TEST(MimeTypeTable, PlansOneReadPerTypeInTheOwnersOrder)
{
    const std::vector<PlanCase> cases{
        {"utf-8 text targets are alternatives, STRING is not read beside them",
         {"TARGETS", "TIMESTAMP", "UTF8_STRING", "STRING", "text/plain", "TEXT", "text/plain;charset=utf-8"},
         {{"UTF8_STRING", "text/plain", "text/plain;charset=utf-8"}}},
        {"charset parameter in upper case", {"text/plain;charset=UTF-8"}, {{"text/plain;charset=UTF-8"}}},
        {"STRING only without any utf-8 target", {"STRING", "TEXT", "COMPOUND_TEXT"}, {{"STRING"}}},
        {"one image in many encodings is read once, png first",
         {"image/bmp", "image/tiff", "image/jpeg", "image/png", "image/gif"},
         {{"image/png", "image/jpeg", "image/gif", "image/tiff"}}},
        {"rich text under either name", {"application/rtf", "text/rtf"}, {{"application/rtf", "text/rtf"}}},
        {"uri list before the file manager's list",
         {"x-special/gnome-copied-files", "text/uri-list"},
         {{"text/uri-list", "x-special/gnome-copied-files"}}},
        {"types follow the owner's order",
         {"org.nspasteboard.source", "text/html", "image/png", "UTF8_STRING"},
         {{"org.nspasteboard.source"}, {"text/html"}, {"image/png"}, {"UTF8_STRING"}}},
        {"meta and unknown targets are never read",
         {"TARGETS", "TIMESTAMP", "MULTIPLE", "SAVE_TARGETS", "DELETE", "INCR", "text/x-moz-url",
          "application/x-qt-image", "chromium/x-source-url"},
         {}},
        {"duplicates count once", {"UTF8_STRING", "UTF8_STRING"}, {{"UTF8_STRING"}}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadPlan plan = MimeTypeTable::planRead(c.offered);
        EXPECT_FALSE(plan.marker);
        EXPECT_FALSE(plan.readsPasswordHint);
        EXPECT_EQ(candidateTargets(plan), c.choices);
    }
}

TEST(MimeTypeTable, PlanMarksTypesAndDecodings)
{
    const ReadPlan plan =
        MimeTypeTable::planRead({"STRING", "text/html", "image/gif", "x-special/gnome-copied-files"});
    ASSERT_EQ(plan.choices.size(), 4u);
    EXPECT_EQ(plan.choices[0].candidates[0],
              (TargetRead{"STRING", UTI::plainText, TargetDecoding::latin1Text, 0}));
    EXPECT_EQ(plan.choices[1].candidates[0], (TargetRead{"text/html", UTI::html, TargetDecoding::html, 1}));
    EXPECT_EQ(plan.choices[2].candidates[0],
              (TargetRead{"image/gif", UTI::gif, TargetDecoding::verbatim, 2}));
    EXPECT_EQ(plan.choices[3].candidates[0], (TargetRead{"x-special/gnome-copied-files", UTI::fileURL,
                                                         TargetDecoding::gnomeCopiedFiles, 3}));
}

TEST(MimeTypeTable, MarkedCopiesAreNotRead)
{
    // The first marker offered names the copy; nothing else is planned.
    const ReadPlan concealed = MimeTypeTable::planRead(
        {"UTF8_STRING", "org.nspasteboard.ConcealedType", "org.nspasteboard.TransientType"});
    EXPECT_EQ(concealed.marker, UTI::concealed);
    EXPECT_TRUE(concealed.choices.empty());

    for (const QString& marker : UTI::doNotRecordMarkers()) {
        SCOPED_TRACE(marker.toStdString());
        EXPECT_EQ(MimeTypeTable::planRead({"text/html", marker}).marker, marker);
    }

    // The source marker only annotates a copy.
    EXPECT_FALSE(MimeTypeTable::planRead({UTI::source, "UTF8_STRING"}).marker);

    // The password-manager hint must be read before it decides.
    const ReadPlan hinted = MimeTypeTable::planRead({"UTF8_STRING", "x-kde-passwordManagerHint"});
    EXPECT_FALSE(hinted.marker);
    EXPECT_TRUE(hinted.readsPasswordHint);
    EXPECT_TRUE(MimeTypeTable::hintConceals("secret"));
    EXPECT_TRUE(MimeTypeTable::hintConceals("secret\n"));
    EXPECT_TRUE(MimeTypeTable::hintConceals(QByteArray("secret\0", 7)));
    EXPECT_TRUE(MimeTypeTable::hintConceals(QByteArray("\0 secret \0\0", 11)));
    EXPECT_FALSE(MimeTypeTable::hintConceals(QByteArray("sec\0ret", 7)));
    EXPECT_FALSE(MimeTypeTable::hintConceals(""));
    EXPECT_FALSE(MimeTypeTable::hintConceals("public"));
    EXPECT_FALSE(MimeTypeTable::hintConceals("secrets"));
}

FetchedTarget fetched(const QString& target, const QString& uti, TargetDecoding decoding, qsizetype position,
                      const QByteArray& data)
{
    return {TargetRead{target, uti, decoding, position}, data};
}

struct AssembleCase {
    const char* name;
    std::vector<FetchedTarget> fetched;
    std::vector<Item> items;
};

TEST(MimeTypeTable, AssemblesItemsFromFetchedTargets)
{
    const QByteArray utf16Html("\xFF\xFE<\0b\0>\0\xE9\0", 10);
    const std::vector<AssembleCase> cases{
        {"text and html keep the owner's order",
         {fetched("text/html", UTI::html, TargetDecoding::html, 3, "<b>x</b>"),
          fetched("UTF8_STRING", UTI::plainText, TargetDecoding::verbatim, 1, "x")},
         {{{UTI::plainText, "x"}, {UTI::html, "<b>x</b>"}}}},
        {"Latin-1 text becomes UTF-8",
         {fetched("STRING", UTI::plainText, TargetDecoding::latin1Text, 0, "caf\xE9")},
         {{{UTI::plainText, "caf\xC3\xA9"}}}},
        {"UTF-16 html with a byte-order mark becomes UTF-8",
         {fetched("text/html", UTI::html, TargetDecoding::html, 0, utf16Html)},
         {{{UTI::html, "<b>\xC3\xA9"}}}},
        {"one item per URI, comments and blank lines skipped, the first item holds the other types",
         {fetched("UTF8_STRING", UTI::plainText, TargetDecoding::verbatim, 0, "two files"),
          fetched("text/uri-list", UTI::fileURL, TargetDecoding::uriList, 1,
                  "# copied\r\nfile:///tmp/a%20b.txt\r\n\r\nhttps://example.org/x\r\nfile:///tmp/c\n")},
         {{{UTI::plainText, "two files"}, {UTI::fileURL, "file:///tmp/a%20b.txt"}},
          {{UTI::url, "https://example.org/x"}},
          {{UTI::fileURL, "file:///tmp/c"}}}},
        {"lines that are no URI are dropped",
         {fetched("text/uri-list", UTI::fileURL, TargetDecoding::uriList, 0,
                  "/tmp/plain/path\r\nFILE:///tmp/d\r\n")},
         {{{UTI::fileURL, "FILE:///tmp/d"}}}},
        {"the file manager's list starts with copy or cut",
         {fetched("x-special/gnome-copied-files", UTI::fileURL, TargetDecoding::gnomeCopiedFiles, 0,
                  "cut\nfile:///home/u/a\nfile:///home/u/b")},
         {{{UTI::fileURL, "file:///home/u/a"}}, {{UTI::fileURL, "file:///home/u/b"}}}},
        {"an empty URI list adds nothing",
         {fetched("text/uri-list", UTI::fileURL, TargetDecoding::uriList, 0, "# x\r\n")},
         {}},
        {"nothing fetched, no items", {}, {}},
    };
    for (const AssembleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MimeTypeTable::assembleItems(c.fetched), c.items);
    }
}

TEST(MimeTypeTable, WritesEveryTargetOfTheItems)
{
    const std::vector<Item> items{
        {{UTI::plainText, "na\xC3\xAFve \xE2\x9C\x93"},
         {UTI::html, "<i>x</i>"},
         {UTI::rtf, "{\\rtf1}"},
         {UTI::png, "PNG"},
         {UTI::jpeg, "JPG"},
         {"com.example.unmapped", "dropped"},
         {UTI::source, "org.example.App"},
         {UTI::transient, ""}},
        // A later item's types do not replace the first item's.
        {{UTI::plainText, "second"}, {UTI::tiff, "TIFF"}},
    };
    const std::vector<TargetData> expected{
        {"text/plain;charset=utf-8", "text/plain;charset=utf-8", "na\xC3\xAFve \xE2\x9C\x93"},
        {"UTF8_STRING", "UTF8_STRING", "na\xC3\xAFve \xE2\x9C\x93"},
        {"text/plain", "text/plain", "na\xC3\xAFve \xE2\x9C\x93"},
        {"STRING", "STRING", "na\xEFve ?"},
        {"TEXT", "UTF8_STRING", "na\xC3\xAFve \xE2\x9C\x93"},
        {"text/html", "text/html", "<i>x</i>"},
        {"text/rtf", "text/rtf", "{\\rtf1}"},
        {"image/png", "image/png", "PNG"},
        {"image/jpeg", "image/jpeg", "JPG"},
        {UTI::source, UTI::source, "org.example.App"},
        {UTI::transient, UTI::transient, ""},
        {"image/tiff", "image/tiff", "TIFF"},
    };
    EXPECT_EQ(MimeTypeTable::targetsForWrite(items), expected);
}

TEST(MimeTypeTable, WritesFilesAsOneListAndConcealedCopiesWithTheHint)
{
    const std::vector<Item> files{
        {{UTI::fileURL, "file:///tmp/a"}, {UTI::source, "org.example.App"}},
        {{UTI::url, "https://example.org/"}},
        {{UTI::fileURL, "file:///tmp/b"}},
    };
    const std::vector<TargetData> expectedFiles{
        {"text/uri-list", "text/uri-list", "file:///tmp/a\r\nhttps://example.org/\r\nfile:///tmp/b\r\n"},
        {"x-special/gnome-copied-files", "x-special/gnome-copied-files",
         "copy\nfile:///tmp/a\nfile:///tmp/b"},
        {UTI::source, UTI::source, "org.example.App"},
        // Text fields get the paths (and other links as they are), after the lists.
        {"text/plain;charset=utf-8", "text/plain;charset=utf-8", "/tmp/a\nhttps://example.org/\n/tmp/b"},
        {"UTF8_STRING", "UTF8_STRING", "/tmp/a\nhttps://example.org/\n/tmp/b"},
        {"text/plain", "text/plain", "/tmp/a\nhttps://example.org/\n/tmp/b"},
        {"STRING", "STRING", "/tmp/a\nhttps://example.org/\n/tmp/b"},
        {"TEXT", "UTF8_STRING", "/tmp/a\nhttps://example.org/\n/tmp/b"},
    };
    EXPECT_EQ(MimeTypeTable::targetsForWrite(files), expectedFiles);

    const std::vector<Item> concealed{{{UTI::plainText, "pw"}, {UTI::concealed, ""}}};
    const auto targets = MimeTypeTable::targetsForWrite(concealed);
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets[targets.size() - 2], (TargetData{UTI::concealed, UTI::concealed, ""}));
    EXPECT_EQ(targets.back(),
              (TargetData{"x-kde-passwordManagerHint", "x-kde-passwordManagerHint", "secret"}));

    EXPECT_TRUE(MimeTypeTable::targetsForWrite({}).empty());
}

TEST(MimeTypeTable, FilesAreOfferedAsTextOnlyWhenTheyHaveNoTextOfTheirOwn)
{
    const auto textOf = [](const std::vector<Item>& items) -> QByteArray {
        for (const auto& target : MimeTypeTable::targetsForWrite(items))
            if (target.target == "UTF8_STRING") return target.data;
        return "(none)";
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        QByteArray text;
    };
    const std::vector<Case> cases{
        {"escaped path",
         {{{UTI::fileURL, "file:///tmp/My%20Files/r%C3%A9sum%C3%A9.pdf"}}},
         "/tmp/My Files/r\xC3\xA9sum\xC3\xA9.pdf"},
        {"the copy's own text wins", {{{UTI::fileURL, "file:///tmp/a"}, {UTI::plainText, "a"}}}, "a"},
        {"text of a later item wins", {{{UTI::fileURL, "file:///tmp/a"}}, {{UTI::plainText, "b"}}}, "b"},
        {"a file on another host stays a URL",
         {{{UTI::fileURL, "file://server/share/a"}}},
         "file://server/share/a"},
        {"no URLs, no text", {{{UTI::png, "PNG"}}}, "(none)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(c.items), c.text) << c.name;
}

// A copy of files that also carries text, as file managers offer it, is still a copy of files,
// whichever the owner lists first.
TEST(MimeTypeTable, FilesWithTextReadBackAsFiles)
{
    const std::vector<FetchedTarget> textFirst{
        {{"UTF8_STRING", UTI::plainText, TargetDecoding::verbatim, 0}, "/tmp/a\n/tmp/b"},
        {{"text/uri-list", UTI::fileURL, TargetDecoding::uriList, 1}, "file:///tmp/a\r\nfile:///tmp/b\r\n"},
    };
    const std::vector<Item> expected{
        {{UTI::plainText, "/tmp/a\n/tmp/b"}, {UTI::fileURL, "file:///tmp/a"}},
        {{UTI::fileURL, "file:///tmp/b"}},
    };
    EXPECT_EQ(MimeTypeTable::assembleItems(textFirst), expected);

    // And so is our own write of files alone.
    const auto targets = MimeTypeTable::targetsForWrite({{{UTI::fileURL, "file:///tmp/a"}}});
    QStringList offered;
    for (const auto& target : targets)
        offered << target.target;
    std::vector<FetchedTarget> fetched;
    for (const auto& choice : MimeTypeTable::planRead(offered).choices) {
        const auto served = std::ranges::find(targets, choice.candidates.front().target, &TargetData::target);
        ASSERT_NE(served, targets.end());
        fetched.push_back({choice.candidates.front(), served->data});
    }
    const auto items = MimeTypeTable::assembleItems(fetched);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], (Item{{UTI::fileURL, "file:///tmp/a"}, {UTI::plainText, "/tmp/a"}}));
    QStringList types;
    for (const Representation& representation : items[0])
        types << representation.uti;
    EXPECT_EQ(classifyClipKind(types, QStringLiteral("/tmp/a")), ClipKind::fileURL);
}

// What a reader of our own write gets back: the same items.
TEST(MimeTypeTable, AWriteReadsBackAsTheSameItems)
{
    const std::vector<std::vector<Item>> writes{
        {{{UTI::plainText, "h\xC3\xA9llo"}, {UTI::html, "<p>h</p>"}, {UTI::source, "org.example.App"}}},
        {{{UTI::fileURL, "file:///tmp/a"}, {UTI::plainText, "a\nb"}}, {{UTI::fileURL, "file:///tmp/b"}}},
        {{{UTI::gif, "GIF89a"}}},
    };
    for (const auto& items : writes) {
        const auto targets = MimeTypeTable::targetsForWrite(items);
        QStringList offered;
        for (const auto& target : targets)
            offered << target.target;
        std::vector<FetchedTarget> fetchedTargets;
        for (const auto& choice : MimeTypeTable::planRead(offered).choices) {
            const TargetRead& first = choice.candidates.front();
            const auto served = std::find_if(targets.begin(), targets.end(),
                                             [&](const TargetData& t) { return t.target == first.target; });
            ASSERT_NE(served, targets.end());
            fetchedTargets.push_back({first, served->data});
        }
        EXPECT_EQ(MimeTypeTable::assembleItems(fetchedTargets), items);
    }
}

} // namespace tulvo::mime_table_test
