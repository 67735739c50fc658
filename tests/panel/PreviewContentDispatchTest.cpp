#include "panel/PreviewContentDispatch.h"

#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

namespace tulvo {
namespace preview_dispatch_testing {

using Route = PreviewRoute;

// The row of the dispatch table a route stands for.
std::string rowOf(const Route& route)
{
    static const char* names[] = {"remote", "video", "audio", "gif",     "image", "paths",
                                  "color",  "rich",  "link",  "browser", "text"};
    return names[route.index()];
}

ClipItem clip(ClipKind kind, ClipSubkind subkind = ClipSubkind::none,
              QString preview = QStringLiteral("preview"))
{
    ClipItem item;
    item.id = 7;
    item.kind = kind;
    item.subkind = subkind;
    item.preview = std::move(preview);
    return item;
}

SizedImage image()
{
    QImage pixels(4, 3, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    return {pixels, QSizeF(40, 30)};
}

const QString existing = QStringLiteral("/media/movie.mp4");
const QString missing = QStringLiteral("/gone/movie.mp4");

PreviewContentInputs inputs()
{
    PreviewContentInputs in;
    in.searchNeedle = QStringLiteral("find me");
    in.isDark = true;
    in.fileExists = [](const QString& path) { return path == existing || path == u"/media/song.mp3"; };
    return in;
}

struct DispatchCase {
    const char* name;
    std::function<PreviewSnapshot()> snapshot;
    std::string row;
};

class PreviewContentDispatchTable : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(PreviewContentDispatchTable, FirstHoldingTestDecides)
{
    EXPECT_EQ(rowOf(previewContent(GetParam().snapshot(), inputs())), GetParam().row);
}

PreviewSnapshot snapshotOf(ClipItem item)
{
    return PreviewSnapshot::empty(item);
}

auto document()
{
    return std::make_shared<const QTextDocument>();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewContentDispatchTable,
    ::testing::Values(
        DispatchCase{"RemoteNoteBeatsImagePlaceholder",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::image));
                         s.remoteNote = QStringLiteral("on your phone");
                         s.previewImage = image();
                         return s;
                     },
                     "remote"},
        DispatchCase{"GIFDataSkipsRemote",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::image));
                         s.remoteNote = QStringLiteral("on your phone");
                         s.previewGIFData = QByteArray("GIF89a");
                         return s;
                     },
                     "gif"},
        DispatchCase{"ExistingVideoFile",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::fileURL, ClipSubkind::videoFile));
                         s.previewFilePaths = {existing};
                         s.previewImage = image();
                         return s;
                     },
                     "video"},
        DispatchCase{"MissingVideoWithImageShowsImage",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::fileURL, ClipSubkind::videoFile));
                         s.previewFilePaths = {missing};
                         s.previewImage = image();
                         return s;
                     },
                     "image"},
        DispatchCase{"MissingVideoWithoutImageShowsPaths",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::fileURL, ClipSubkind::videoFile));
                         s.previewFilePaths = {missing};
                         return s;
                     },
                     "paths"},
        DispatchCase{"VideoSubkindOfTextClipIsText",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::text, ClipSubkind::videoFile));
                         s.previewFilePaths = {existing};
                         return s;
                     },
                     "text"},
        DispatchCase{"ExistingAudioFile",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::fileURL, ClipSubkind::audioFile));
                         s.previewFilePaths = {QStringLiteral("/media/song.mp3")};
                         return s;
                     },
                     "audio"},
        DispatchCase{"FileWithImageNeverPathList",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::fileURL, ClipSubkind::documentFile));
                         s.previewFilePaths = {QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")};
                         s.previewImage = image();
                         return s;
                     },
                     "image"},
        DispatchCase{"TextClipWithImageIsText",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::text));
                         s.previewImage = image();
                         return s;
                     },
                     "text"},
        DispatchCase{
            "ColourClipThatParses",
            [] { return snapshotOf(clip(ClipKind::color, ClipSubkind::none, QStringLiteral("#1A2B3C"))); },
            "color"},
        DispatchCase{"ColourSubkindThatParses",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::text, ClipSubkind::color, QStringLiteral("x")));
                         s.previewText = QStringLiteral("rgb(1, 2, 3)");
                         return s;
                     },
                     "color"},
        DispatchCase{"ColourClipThatDoesNotParseIsText",
                     [] {
                         return snapshotOf(
                             clip(ClipKind::color, ClipSubkind::none, QStringLiteral("not a colour")));
                     },
                     "text"},
        DispatchCase{"RichTextWithDocument",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::richText));
                         s.previewAttributed = document();
                         return s;
                     },
                     "rich"},
        DispatchCase{"HTMLWithDocument",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::html));
                         s.previewAttributed = document();
                         return s;
                     },
                     "rich"},
        DispatchCase{"RichTextWithoutDocumentIsText",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::richText));
                         s.previewText = QStringLiteral("plain");
                         return s;
                     },
                     "text"},
        DispatchCase{"DocumentOnTextClipIsIgnored",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::text));
                         s.previewAttributed = document();
                         return s;
                     },
                     "text"},
        DispatchCase{"WebLink",
                     [] {
                         return snapshotOf(clip(ClipKind::link, ClipSubkind::none,
                                                QStringLiteral("https://example.com/a")));
                     },
                     "link"},
        DispatchCase{"LinkSubkindOfTextClip",
                     [] {
                         auto s = snapshotOf(clip(ClipKind::text, ClipSubkind::link, QStringLiteral("x")));
                         s.previewText = QStringLiteral("http://example.org");
                         return s;
                     },
                     "link"},
        DispatchCase{"MailLinkOpensInBrowserControl",
                     [] {
                         return snapshotOf(
                             clip(ClipKind::link, ClipSubkind::none, QStringLiteral("mailto:a@b.example")));
                     },
                     "browser"},
        DispatchCase{"LinkWithoutURLIsText",
                     [] {
                         return snapshotOf(
                             clip(ClipKind::link, ClipSubkind::none, QStringLiteral("no link here")));
                     },
                     "text"},
        DispatchCase{"URLTextOfPlainClipIsText",
                     [] {
                         return snapshotOf(
                             clip(ClipKind::text, ClipSubkind::none, QStringLiteral("https://example.com")));
                     },
                     "text"},
        DispatchCase{"OtherKindIsText", [] { return snapshotOf(clip(ClipKind::other)); }, "text"}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST(PreviewContentDispatch, RoutesCarryTheirArguments)
{
    // Remote: the clip, its note, the placeholder as thumbnail, and the sync facts.
    auto remote = PreviewSnapshot::empty(clip(ClipKind::fileURL));
    remote.remoteNote = QStringLiteral("note");
    remote.previewImage = image();
    remote.remoteDownloadable = true;
    remote.remoteByteSize = 1234;
    const auto r = std::get<preview_route::SyncRemote>(previewContent(remote, inputs()));
    EXPECT_EQ(r.item, remote.item);
    EXPECT_EQ(r.note, u"note");
    ASSERT_TRUE(r.thumbnail);
    EXPECT_EQ(r.thumbnail->size, QSizeF(40, 30));
    EXPECT_TRUE(r.downloadable);
    EXPECT_EQ(r.remoteByteSize, 1234);

    // Video: the first path, and every path in the inline footer.
    auto video = PreviewSnapshot::empty(clip(ClipKind::fileURL, ClipSubkind::videoFile));
    video.previewFilePaths = {existing, missing};
    EXPECT_EQ(std::get<preview_route::VideoFile>(previewContent(video, inputs())),
              (preview_route::VideoFile{
                  existing, preview_route::FilePaths{{existing, missing}, FilePathsStyle::inlined}}));

    // GIF without paths has no footer.
    auto gif = PreviewSnapshot::empty(clip(ClipKind::image));
    gif.previewGIFData = QByteArray("GIF89a");
    EXPECT_EQ(std::get<preview_route::AnimatedImage>(previewContent(gif, inputs())),
              (preview_route::AnimatedImage{QByteArray("GIF89a"), std::nullopt}));

    // Image: the image with its layout size, the paths, the clip for the full-resolution image.
    auto picture = PreviewSnapshot::empty(clip(ClipKind::image));
    picture.previewImage = image();
    picture.previewFilePaths = {QStringLiteral("/p.png")};
    const auto i = std::get<preview_route::Image>(previewContent(picture, inputs()));
    EXPECT_EQ(i.image.size, QSizeF(40, 30));
    EXPECT_EQ(i.filePaths, std::vector<QString>{QStringLiteral("/p.png")});
    EXPECT_EQ(i.itemID, 7);
    EXPECT_EQ(i.downsampleMaxPixel, 2560);

    // An image clip's picture is named by its hash, so that its text is read once; a file's image is
    // not the clip's own picture and is not named.
    ClipItem imageClip = clip(ClipKind::image);
    imageClip.contentHash = QStringLiteral("ab12");
    auto named = PreviewSnapshot::empty(imageClip);
    named.previewImage = image();
    EXPECT_EQ(std::get<preview_route::Image>(previewContent(named, inputs())).pictureHash, u"ab12"_qs);
    ClipItem fileClip = clip(ClipKind::fileURL);
    fileClip.contentHash = QStringLiteral("cd34");
    auto file = PreviewSnapshot::empty(fileClip);
    file.previewImage = image();
    file.previewFilePaths = {QStringLiteral("/p.png")};
    EXPECT_EQ(std::get<preview_route::Image>(previewContent(file, inputs())).pictureHash, QString());

    // Rich text: the document, the clip as reset token, the needle and the appearance.
    auto rich = PreviewSnapshot::empty(clip(ClipKind::richText));
    rich.previewAttributed = document();
    EXPECT_EQ(std::get<preview_route::RichText>(previewContent(rich, inputs())),
              (preview_route::RichText{rich.previewAttributed, 7, QStringLiteral("find me"), true}));

    // Web link: the loaded text is the display text when there is one, else the preview line.
    auto link =
        PreviewSnapshot::empty(clip(ClipKind::link, ClipSubkind::none, QStringLiteral("https://a.example")));
    EXPECT_EQ(std::get<preview_route::LinkDetail>(previewContent(link, inputs())),
              (preview_route::LinkDetail{QUrl(QStringLiteral("https://a.example")),
                                         QStringLiteral("https://a.example")}));
    link.previewText = QStringLiteral("https://b.example");
    EXPECT_EQ(std::get<preview_route::LinkDetail>(previewContent(link, inputs())).url,
              QUrl(QStringLiteral("https://b.example")));

    // Text: code subkind, appearance, reset token and needle.
    auto code = PreviewSnapshot::empty(clip(ClipKind::text, ClipSubkind::code));
    code.previewText = QStringLiteral("int main() {}");
    EXPECT_EQ(std::get<preview_route::LargeText>(previewContent(code, inputs())),
              (preview_route::LargeText{QStringLiteral("int main() {}"), true, true, 7,
                                        QStringLiteral("find me"), std::nullopt}));
}

TEST(PreviewContentDispatch, MissingFilePredicateCountsAsNoFile)
{
    auto video = PreviewSnapshot::empty(clip(ClipKind::fileURL, ClipSubkind::videoFile));
    video.previewFilePaths = {existing};
    PreviewContentInputs without = inputs();
    without.fileExists = nullptr;
    EXPECT_FALSE(showsVideoPreview(video, without.fileExists));
    EXPECT_EQ(rowOf(previewContent(video, without)), "paths");
}

TEST(PreviewContentDispatch, TextLoadFooterFollowsTheStream)
{
    struct Case {
        bool loadingMore;
        std::int64_t loaded;
        std::int64_t total;
        std::optional<preview_route::TextLoadFooter> footer;
    };
    const Case cases[] = {
        {true, 8192, 10'000'000, preview_route::TextLoadFooter{8192, 10'000'000, true}},
        // The whole text is in: no footer.
        {false, 500, 500, std::nullopt},
        // A stream that ended short of the total keeps the sizes, without the busy indicator.
        {false, 73'728, 100'000, preview_route::TextLoadFooter{73'728, 100'000, false}},
        // An empty text.
        {false, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        auto s = PreviewSnapshot::empty(clip(ClipKind::text));
        s.isLoadingMoreText = c.loadingMore;
        s.previewLoadedBytes = c.loaded;
        s.previewTotalBytes = c.total;
        EXPECT_EQ(textLoadFooter(s), c.footer) << c.loaded << " of " << c.total;
        EXPECT_EQ(std::get<preview_route::LargeText>(previewContent(s, inputs())).footer, c.footer);
    }
}

TEST(PreviewContentDispatch, ResolvedColorPrefersLoadedTextThenClipTextThenPreview)
{
    auto s = PreviewSnapshot::empty(clip(ClipKind::color, ClipSubkind::none, QStringLiteral("#0000FF")));
    EXPECT_EQ(resolvedColor(s), ClipColor(0, 0, 255, 1));
    s.item.plainText = QStringLiteral("#00FF00");
    EXPECT_EQ(resolvedColor(s), ClipColor(0, 255, 0, 1));
    s.previewText = QStringLiteral("#FF0000");
    EXPECT_EQ(resolvedColor(s), ClipColor(255, 0, 0, 1));
    // A loaded text that is no colour falls back to the clip's own text.
    s.previewText = QStringLiteral("nothing");
    EXPECT_EQ(resolvedColor(s), ClipColor(0, 255, 0, 1));
    s.item.plainText = QString();
    s.item.preview = QStringLiteral("nope");
    EXPECT_EQ(resolvedColor(s), std::nullopt);
}

TEST(PreviewContentDispatch, ResolvedLinkURLFallsBackToTheClipsLink)
{
    auto s = PreviewSnapshot::empty(clip(ClipKind::link, ClipSubkind::none, QStringLiteral("see below")));
    s.item.plainText = QStringLiteral("https://plain.example");
    EXPECT_EQ(resolvedLinkURL(s), QUrl(QStringLiteral("https://plain.example")));
    s.previewText = QStringLiteral("https://loaded.example");
    EXPECT_EQ(resolvedLinkURL(s), QUrl(QStringLiteral("https://loaded.example")));
    s.item.kind = ClipKind::text;
    s.previewText = QStringLiteral("two words");
    EXPECT_EQ(resolvedLinkURL(s), std::nullopt);
}

TEST(PreviewContentDispatch, SearchNeedleJoinsFreeTermsOnly)
{
    EXPECT_EQ(searchNeedle(QStringLiteral("  hello   world ")), u"hello world");
    EXPECT_EQ(searchNeedle(QStringLiteral("type:image cat \"big dog\"")), u"cat big dog");
    EXPECT_EQ(searchNeedle(QString()), QString());
}

} // namespace preview_dispatch_testing
} // namespace tulvo
