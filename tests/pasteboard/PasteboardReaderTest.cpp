#include "pasteboard/PasteboardReader.h"
#include "pasteboard/RtfReader.h"

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo::pasteboard_reader_test {

constexpr TimePoint kNow = 1'700'000'000.5;

Representation rep(const QString& uti, const QByteArray& data)
{
    return Representation{uti, data};
}

Representation text(const QString& value)
{
    return rep(UTI::plainText, value.toUtf8());
}

RawPasteboard copyOf(std::vector<Representation> reps, std::optional<SourceApp> source = std::nullopt,
                     std::optional<QString> frontmost = std::nullopt)
{
    RawPasteboard raw;
    raw.changeCount = 7;
    raw.representations = std::move(reps);
    raw.source = std::move(source);
    raw.frontmostBundleID = std::move(frontmost);
    return raw;
}

using test_media::encodedImage;

QByteArray fileURL(const QString& path)
{
    return QUrl::fromLocalFile(path).toEncoded();
}

class PasteboardReaderTest : public ::testing::Test {
protected:
    std::optional<CapturedClip> make(const RawPasteboard& raw,
                                     const CaptureConfig& config = CaptureConfig::defaults())
    {
        return reader.makeClip(raw, config, kNow);
    }

    PasteboardReader reader;
};

// Copies that name files, in a private folder of real files.
class PasteboardReaderFileTest : public PasteboardReaderTest {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString touch(const QString& name)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("content");
        return file.fileName();
    }

    QTemporaryDir folder;
};

TEST_F(PasteboardReaderTest, RefusesMarkedAndExcludedCopies)
{
    const SourceApp editor{u"org.example.Editor"_qs, u"Editor"_qs};
    for (const QString& marker : UTI::doNotRecordMarkers())
        EXPECT_EQ(make(copyOf({text("secret"), rep(marker, {})}, editor)), std::nullopt)
            << marker.toStdString();

    CaptureConfig blacklist;
    blacklist.blacklist = {u"org.keepassxc.KeePassXC"_qs};
    EXPECT_EQ(make(copyOf({text("a")}, editor, u"org.keepassxc.KeePassXC"_qs), blacklist), std::nullopt);
    EXPECT_EQ(
        make(copyOf({text("a")}, SourceApp{u"org.keepassxc.KeePassXC"_qs, {}}, u"org.example.Editor"_qs),
             blacklist),
        std::nullopt);
    EXPECT_NE(make(copyOf({text("a")}, editor, u"org.example.Editor"_qs), blacklist), std::nullopt);

    CaptureConfig whitelist;
    whitelist.mode = CaptureConfig::Mode::whitelist;
    whitelist.whitelist = {u"org.example.Editor"_qs};
    EXPECT_NE(make(copyOf({text("a")}, editor, u"org.example.Editor"_qs), whitelist), std::nullopt);
    EXPECT_NE(make(copyOf({text("a")}, editor, u"org.example.Other"_qs), whitelist), std::nullopt);
    EXPECT_EQ(make(copyOf({text("a")}, std::nullopt, u"org.example.Editor"_qs), whitelist), std::nullopt);

    CaptureConfig paused;
    paused.isPaused = true;
    EXPECT_EQ(make(copyOf({text("a")}, editor), paused), std::nullopt);
}

TEST_F(PasteboardReaderTest, BuildsATextClipWithoutTheSourceMarker)
{
    const SourceApp editor{u"org.example.Editor"_qs, u"Editor"_qs};
    const auto clip = make(copyOf(
        {rep(UTI::source, "org.example.Editor"), text("Hello\nworld"), rep(UTI::rtf, "{\\rtf1 Hello}")},
        editor, u"org.example.Editor"_qs));
    ASSERT_TRUE(clip);

    CapturedClip expected;
    expected.kind = ClipKind::richText;
    expected.subkind = ClipSubkind::none;
    expected.representations = {text("Hello\nworld"), rep(UTI::rtf, "{\\rtf1 Hello}")};
    expected.plainText = u"Hello\nworld"_qs;
    expected.preview = u"Hello \u21A9\uFE0E world"_qs;
    expected.contentHash = ContentHash::text(u"Hello\nworld");
    expected.source = editor;
    expected.totalBytes = 11 + 13;
    expected.capturedAt = kNow;
    EXPECT_EQ(*clip, expected);
}

TEST_F(PasteboardReaderTest, BoundsTheTextButHashesItWhole)
{
    // 3-byte characters: the 8,192-byte prefix ends inside one, which is dropped.
    const QString euros(40'000, QChar(0x20AC));
    const QByteArray whole = euros.toUtf8();
    ASSERT_EQ(whole.size(), 120'000);
    const auto clip = make(copyOf({rep(UTI::plainText, whole)}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->plainText, QString(8192 / 3, QChar(0x20AC)));
    EXPECT_EQ(clip->contentHash, ContentHash::textData(whole));
    EXPECT_EQ(clip->totalBytes, 120'000);

    // Two long texts that share their first 8,192 bytes stay apart.
    QByteArray other = whole;
    other.replace(other.size() - 3, 3, QString(u"\u20AD"_qs).toUtf8());
    const auto otherClip = make(copyOf({rep(UTI::plainText, other)}));
    ASSERT_TRUE(otherClip);
    EXPECT_EQ(otherClip->plainText, clip->plainText);
    EXPECT_NE(otherClip->contentHash, clip->contentHash);
}

TEST_F(PasteboardReaderTest, DerivesThePlainText)
{
    struct Case {
        const char* name;
        std::vector<Representation> reps;
        std::optional<QString> plainText;
    };
    const Case cases[] = {
        {"utf-8 before utf-16",
         {rep(UTI::utf16PlainText, QByteArray("\xFF\xFEu\0t\0f\0", 8)), text("eight")},
         u"eight"_qs},
        {"generic text before utf-16",
         {rep(UTI::utf16PlainText, QByteArray("u\0", 2)), rep(UTI::text, "generic")},
         u"generic"_qs},
        {"big-endian utf-16", {rep(UTI::utf16PlainText, QByteArray("\xFE\xFF\0h\0i", 6))}, u"hi"_qs},
        {"html only: tags, an entity decoded twice, an open comment",
         {rep(UTI::html, "<p>a &amp;lt; b</p><!-- never closed <p>hidden</p>")},
         u"a < b"_qs},
        {"html entities and white space",
         {rep(UTI::html, "<div>&quot;x&quot;&nbsp;&amp;\n\t&#39;y&#39; &gt; z<br/>\u00A0w</div><span cla")},
         u"\"x\" & 'y' > z w"_qs},
        {"only the first html is read",
         {rep(UTI::html, "<b>first</b>"), rep(UTI::html, "second")},
         u"first"_qs},
        {"html of markup only", {rep(UTI::html, "<img src=x><!-- c -->")}, std::nullopt},
        // The text representation decides even when it does not decode.
        {"undecodable text beside html",
         {rep(UTI::plainText, "\xC3\x28"), rep(UTI::html, "<b>bold</b>")},
         std::nullopt},
        {"empty text beside html", {rep(UTI::plainText, ""), rep(UTI::html, "<b>bold</b>")}, u""_qs},
        {"a colour among the candidates wins",
         {text("#ff0000"), rep(UTI::html, "<span>hsl(0, 100%, 50%)</span>")},
         u"hsl(0, 100%, 50%)"_qs},
        {"no text at all", {rep(UTI::png, "png")}, std::nullopt},
        {"rtf only: its words",
         {rep(UTI::rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\b Quarterly\\b0  report\\par}")},
         u"Quarterly report\n"_qs},
        {"rtf beside text: the text", {rep(UTI::rtf, "{\\rtf1 formatted}"), text("typed")}, u"typed"_qs},
        {"rtf beside html: the html",
         {rep(UTI::rtf, "{\\rtf1 formatted}"), rep(UTI::html, "<b>marked</b>")},
         u"marked"_qs},
        {"rtf of formatting only", {rep(UTI::rtf, "{\\rtf1\\ansi\\par\\par}")}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteboardReader::derivePlainText(c.reps), c.plainText) << c.name;
}

// A copy of RTF alone is titled and found by its words, and still told apart by its bytes.
TEST_F(PasteboardReaderTest, AnRtfOnlyCopyIsTitledByItsWords)
{
    const std::vector<Representation> reps = {
        rep(UTI::rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 Best \\i necklace\\i0  offers}")};
    RawPasteboard raw = copyOf(reps);
    raw.source = SourceApp{u"org.example.Writer"_qs, u"Writer"_qs};
    const auto clip = make(raw);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kind, ClipKind::richText);
    EXPECT_EQ(clip->plainText, u"Best necklace offers"_qs);
    EXPECT_EQ(clip->preview, u"Best necklace offers"_qs);
    EXPECT_EQ(clip->contentHash, ContentHash::representations(reps));

    // Past the reader's bound the beginning still gives the words.
    QByteArray large = "{\\rtf1\\ansi Opening words ";
    large.append(QByteArray(RtfReader::maxInputBytes, 'x'));
    large.append('}');
    const auto big = make(copyOf({rep(UTI::rtf, large)}));
    ASSERT_TRUE(big);
    ASSERT_TRUE(big->plainText);
    EXPECT_TRUE(big->plainText->startsWith(u"Opening words x"));
    EXPECT_EQ(big->plainText->size(), 8192);
}

TEST_F(PasteboardReaderTest, ComposesThePreview)
{
    const SourceApp named{u"org.example.Editor"_qs, u"Editor"_qs};
    const SourceApp unnamed{u"org.example.Editor"_qs, std::nullopt};
    const QByteArray png = encodedImage(40, 30, "PNG");
    struct Case {
        const char* name;
        ClipKind kind;
        std::optional<QString> plainText;
        std::vector<Representation> reps;
        std::optional<SourceApp> source;
        QString preview;
    };
    const Case cases[] = {
        {"google docs with text",
         ClipKind::html,
         u"Hello"_qs,
         {rep(UTI::html, "<b id=\"docs-internal-guid-1234\">Hello</b>")},
         named,
         u"Google Docs \u00B7 Hello"_qs},
        {"google sheets, label only",
         ClipKind::html,
         std::nullopt,
         {rep(UTI::html, "<google-sheets-html-origin>")},
         std::nullopt,
         u"Google Sheets"_qs},
        {"figma",
         ClipKind::html,
         u"Frame"_qs,
         {rep(UTI::html, "<!--(figmeta)abc-->")},
         std::nullopt,
         u"Figma \u00B7 Frame"_qs},
        {"a label only in a later html is not seen",
         ClipKind::html,
         u"x"_qs,
         {rep(UTI::html, "<b>x</b>"), rep(UTI::html, "(figma)")},
         std::nullopt,
         u"x"_qs},
        {"white space only gives an empty title", ClipKind::text, u"   "_qs, {text("   ")}, named, u""_qs},
        {"colour without text",
         ClipKind::color,
         std::nullopt,
         {rep(UTI::color, "archived")},
         std::nullopt,
         u"Color"_qs},
        {"file without a path",
         ClipKind::fileURL,
         std::nullopt,
         {rep(UTI::fileURL, "garbage")},
         std::nullopt,
         u"File"_qs},
        {"file name",
         ClipKind::fileURL,
         std::nullopt,
         {rep(UTI::fileURL, "file:///tmp/folder/Report%202.pdf")},
         std::nullopt,
         u"Report 2.pdf"_qs},
        {"folder name",
         ClipKind::fileURL,
         std::nullopt,
         {rep(UTI::fileURL, "file:///tmp/Photos/")},
         std::nullopt,
         u"Photos"_qs},
        {"image size", ClipKind::image, std::nullopt, {rep(UTI::png, png)}, std::nullopt, u"40 \u00D7 30"_qs},
        {"undecodable image",
         ClipKind::image,
         std::nullopt,
         {rep(UTI::png, "not a png")},
         std::nullopt,
         u"Image"_qs},
        {"nothing known: the source's name",
         ClipKind::other,
         std::nullopt,
         {rep(u"com.example.custom"_qs, "x")},
         named,
         u"Editor"_qs},
        {"nothing known, unnamed source", ClipKind::other, std::nullopt, {}, unnamed, u"Clip"_qs},
        {"nothing at all", ClipKind::other, std::nullopt, {}, std::nullopt, u"Clip"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteboardReader::preview(c.kind, c.plainText, c.reps, c.source), c.preview) << c.name;
}

TEST_F(PasteboardReaderTest, ChoosesTheContentHashByKind)
{
    const auto htmlOnly = make(copyOf({rep(UTI::html, "<p> Same  text </p>")}));
    ASSERT_TRUE(htmlOnly);
    EXPECT_EQ(htmlOnly->kind, ClipKind::html);
    EXPECT_EQ(htmlOnly->contentHash, ContentHash::text(u"Same text"));

    const std::vector<Representation> opaque = {rep(u"com.example.custom"_qs, "payload"),
                                                rep(u"com.example.other"_qs, "more")};
    const auto other = make(copyOf(opaque));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind, ClipKind::other);
    EXPECT_EQ(other->contentHash, ContentHash::representations(opaque));

    const auto files = make(copyOf({rep(UTI::fileURL, "file:///tmp/b"), rep(UTI::fileURL, "file:///tmp/a")}));
    ASSERT_TRUE(files);
    EXPECT_EQ(files->kind, ClipKind::fileURL);
    EXPECT_EQ(files->subkind, ClipSubkind::none);
    EXPECT_EQ(files->contentHash, ContentHash::fileURLs({"/tmp/a", "/tmp/b"}));
    EXPECT_EQ(files->thumbnailPNG, std::nullopt);

    // A file manager's copy also carries the paths as text: still a copy of those files.
    for (const auto& reps : {std::vector{text("/tmp/b\n/tmp/a"), rep(UTI::fileURL, "file:///tmp/b"),
                                         rep(UTI::fileURL, "file:///tmp/a")},
                             std::vector{rep(UTI::fileURL, "file:///tmp/b"),
                                         rep(UTI::fileURL, "file:///tmp/a"), text("/tmp/b\n/tmp/a")}}) {
        const auto withText = make(copyOf(reps));
        ASSERT_TRUE(withText);
        EXPECT_EQ(withText->kind, ClipKind::fileURL);
        EXPECT_EQ(withText->contentHash, files->contentHash);
    }

    const auto link = make(copyOf({text("https://example.com/page")}));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->kind, ClipKind::link);
    EXPECT_EQ(link->subkind, ClipSubkind::link);
    EXPECT_EQ(link->contentHash, ContentHash::textData("https://example.com/page"));
}

TEST_F(PasteboardReaderTest, MakesImageClipsWithTheSizeFromTheHeaderAndNoThumbnail)
{
    for (const char* format : {"PNG", "JPG"}) {
        SCOPED_TRACE(format);
        const QByteArray image = encodedImage(1920, 1080, format);
        const QString uti = QByteArray(format) == "PNG" ? UTI::png : UTI::jpeg;
        const auto clip = make(copyOf({rep(uti, image)}));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->kind, ClipKind::image);
        EXPECT_EQ(clip->plainText, std::nullopt);
        EXPECT_EQ(clip->preview, u"1920 \u00D7 1080"_qs);
        EXPECT_EQ(clip->contentHash, ContentHash::image(image));
        // Made after the clip is stored, away from capture.
        EXPECT_EQ(clip->thumbnailPNG, std::nullopt);
    }

    const auto broken = make(copyOf({rep(UTI::png, "not a png")}));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->kind, ClipKind::image);
    EXPECT_EQ(broken->preview, u"Image"_qs);
    EXPECT_EQ(broken->thumbnailPNG, std::nullopt);
}

TEST_F(PasteboardReaderTest, AnImageWhoseHeaderClaimsAHugeSizeIsAClipAtOnce)
{
    // The header is all that is read: the claimed size becomes the title, whatever follows.
    const QByteArray hostile = png_builder::hostilePNG();
    for (const QByteArray& data : {hostile, hostile.left(hostile.size() / 2)}) {
        SCOPED_TRACE(data.size());
        const auto clip = make(copyOf({rep(UTI::png, data)}));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->kind, ClipKind::image);
        EXPECT_EQ(clip->preview, u"30000 \u00D7 30000"_qs);
        EXPECT_EQ(clip->contentHash, ContentHash::image(data));
        EXPECT_EQ(clip->thumbnailPNG, std::nullopt);
        EXPECT_EQ(clip->totalBytes, data.size());
    }
}

TEST_F(PasteboardReaderTest, AReadWithNothingButTheSourceMarkerIsNoClip)
{
    // An owner that did not answer, or offered only types without a representation here, leaves a
    // read with no content: it must not become an empty row in the history.
    const SourceApp editor{u"org.example.Editor"_qs, u"Editor"_qs};
    EXPECT_EQ(make(copyOf({rep(UTI::source, "org.example.Editor")}, editor)), std::nullopt);
    EXPECT_EQ(make(copyOf({}, editor)), std::nullopt);
    EXPECT_FALSE(PasteboardReader::hasContent(copyOf({rep(UTI::source, "org.example.Editor")}, editor)));
    EXPECT_TRUE(PasteboardReader::hasContent(copyOf({rep(UTI::plainText, "x")}, editor)));
}

TEST_F(PasteboardReaderFileTest, SortsCopiedFilesByExtension)
{
    struct Case {
        const char* name;
        ClipSubkind subkind;
    };
    const Case cases[] = {
        {"photo.JPG", ClipSubkind::imageFile},
        {"song.flac", ClipSubkind::audioFile},
        {"backup.tar.gz", ClipSubkind::archiveFile},
        {"notes.txt", ClipSubkind::documentFile},
        {"script.sh", ClipSubkind::none},
    };
    for (const Case& c : cases) {
        const QString path = touch(QString::fromLatin1(c.name));
        const auto clip = make(copyOf({rep(UTI::fileURL, fileURL(path))}));
        ASSERT_TRUE(clip) << c.name;
        EXPECT_EQ(clip->kind, ClipKind::fileURL) << c.name;
        EXPECT_EQ(clip->subkind, c.subkind) << c.name;
        EXPECT_EQ(clip->preview, QString::fromLatin1(c.name)) << c.name;
        EXPECT_EQ(clip->contentHash, ContentHash::fileURLs({path})) << c.name;
        // Image files get no thumbnail of their own here.
        EXPECT_EQ(clip->thumbnailPNG, std::nullopt) << c.name;
    }
}

TEST_F(PasteboardReaderFileTest, ALegacyTypeNamingAnExistingFileMakesAFileClip)
{
    const QString present = touch(u"Report.pdf"_qs);
    const QString missing = folder.filePath(u"Gone.pdf"_qs);
    const auto urlList = [](const QString& path) {
        return QByteArray("<plist version=\"1.0\"><array><string>") + fileURL(path) +
               "</string><string></string></array></plist>";
    };

    const auto found = make(copyOf({rep(UTI::appleURLPboardType, urlList(present))}));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->kind, ClipKind::fileURL);
    EXPECT_EQ(found->subkind, ClipSubkind::documentFile);
    EXPECT_EQ(found->preview, u"Report.pdf"_qs);
    EXPECT_EQ(found->contentHash, ContentHash::fileURLs({present}));

    // A folder exists as well.
    const auto folderClip = make(copyOf({rep(UTI::furlPboardType, fileURL(folder.path()))}));
    ASSERT_TRUE(folderClip);
    EXPECT_EQ(folderClip->kind, ClipKind::fileURL);

    const auto gone = make(copyOf({rep(UTI::appleURLPboardType, urlList(missing))}));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind, ClipKind::other);
    EXPECT_EQ(gone->subkind, ClipSubkind::none);
    EXPECT_EQ(gone->preview, u"Clip"_qs);
}

TEST_F(PasteboardReaderFileTest, APlainPathKeepsAPercentInItsName)
{
    const QString path = touch(u"a%20b.txt"_qs);
    const auto clip = make(copyOf({rep(UTI::furlPboardType, path.toUtf8())}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kind, ClipKind::fileURL);
    EXPECT_EQ(clip->preview, u"a%20b.txt"_qs);
    EXPECT_EQ(clip->contentHash, ContentHash::fileURLs({path}));
}

TEST_F(PasteboardReaderFileTest, ACopiedVideoIsAVideoFileClipWithoutThumbnail)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"ffmpeg"_qs).isEmpty()) << "the ffmpeg command is missing";
    const QString video = folder.filePath(u"clip.mp4"_qs);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(u"ffmpeg"_qs,
                 {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=green:size=640x360:rate=10",
                  "-t", "1", "-pix_fmt", "yuv420p", video});
    ASSERT_TRUE(ffmpeg.waitForFinished(120'000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);

    // A playable video: capture goes by its name; its first frame is taken after it is stored.
    const auto clip = make(copyOf({rep(UTI::fileURL, fileURL(video))}));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->kind, ClipKind::fileURL);
    EXPECT_EQ(clip->subkind, ClipSubkind::videoFile);
    EXPECT_EQ(clip->preview, u"clip.mp4"_qs);
    EXPECT_EQ(clip->thumbnailPNG, std::nullopt);

    // A video that is not there: still a file clip by its type.
    const auto missing = make(copyOf({rep(UTI::fileURL, fileURL(folder.filePath(u"gone.mp4"_qs)))}));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->subkind, ClipSubkind::videoFile);
    EXPECT_EQ(missing->thumbnailPNG, std::nullopt);
}

} // namespace tulvo::pasteboard_reader_test
