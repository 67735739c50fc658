#include "pin/PinnedContentPayloadResolver.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/TestMedia.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::pin_resolver_testing {

// "kind:detail" of a payload, so whole results compare in one line.
std::string describe(const PinnedContentPayload& payload)
{
    return std::visit(
        [](const auto& record) -> std::string {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (std::is_same_v<Record, PinnedImagePayload>) {
                QString text = u"image:"_qs + record.pasteboardType + u':' + record.title;
                if (record.videoPath) text += u":video"_qs;
                if (std::holds_alternative<PinnedImagePayload::ImageFile>(record.source)) text += u":file"_qs;
                return text.toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedTextPayload>) {
                return (u"text:"_qs + record.text).toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedLinkPayload>) {
                return (u"link:"_qs + record.url.toString()).toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedPDFPayload>) {
                return (u"pdf:"_qs + record.title()).toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedAudioPayload>) {
                return (u"audio:"_qs + record.title()).toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedFilePayload>) {
                return (u"file:"_qs + record.title()).toStdString();
            } else if constexpr (std::is_same_v<Record, PinnedColorPayload>) {
                return (u"colors:"_qs + PinnedContentPayload::colorsText(record).replace(u'\n', u'|'))
                    .toStdString();
            } else {
                return "other";
            }
        },
        payload.value);
}

std::string describe(const std::optional<PinnedContentPayload>& payload)
{
    return payload ? describe(*payload) : "none";
}

std::vector<std::string> describe(const std::vector<PinnedContentPayload>& payloads)
{
    std::vector<std::string> lines;
    for (const auto& payload : payloads)
        lines.push_back(describe(payload));
    return lines;
}

std::vector<Representation> fileURLs(const std::vector<QString>& paths)
{
    std::vector<Representation> reps;
    for (const QString& path : paths)
        reps.push_back({UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()});
    return reps;
}

class PinnedContentPayloadResolverTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    const SecurityScopedFileAccess access;
};

TEST_F(PinnedContentPayloadResolverTest, AFileBecomesThePinOfItsKind)
{
    const QByteArray png = test_media::encodedImage(6, 4, "PNG");
    struct Case {
        QString name;
        QByteArray bytes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {u"shot.png"_qs, png, "image:public.png:shot.png:file"},
        {u"photo.JPG"_qs, test_media::encodedImage(6, 4, "JPG"), "image:public.jpeg:photo.JPG:file"},
        {u"scan.tif"_qs, test_media::encodedImage(6, 4, "TIFF"), "image:public.tiff:scan.tif:file"},
        {u"bitmap.bmp"_qs, test_media::encodedImage(6, 4, "BMP"), "image:public.png:bitmap.bmp:file"},
        // Not an image after all: the later rules take it.
        {u"fake.png"_qs, "not an image", "file:fake.png"},
        {u"Paper.PDF"_qs, "%PDF-1.4", "pdf:Paper.PDF"},
        {u"song.mp3"_qs, "ID3", "audio:song.mp3"},
        {u"notes.txt"_qs, "hello\n", "text:hello\n"},
        {u"latin.txt"_qs, "caf\xe9", "text:café"},
        {u"empty.txt"_qs, "", "file:empty.txt"},
        {u"blank.txt"_qs, " \n\t\n", "file:blank.txt"},
        {u"exactly.txt"_qs, QByteArray(PinnedTextFilePayloadLoader::kMaxBytes, 'a'),
         "text:" + std::string(PinnedTextFilePayloadLoader::kMaxBytes, 'a')},
        {u"larger.txt"_qs, QByteArray(PinnedTextFilePayloadLoader::kMaxBytes + 1, 'a'), "file:larger.txt"},
        {u"data.bin"_qs, "\x01\x02", "file:data.bin"},
        // A movie whose first frame cannot be read is a file card.
        {u"broken.mp4"_qs, "not a movie", "file:broken.mp4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, file(c.name, c.bytes))), c.expected)
            << c.name.toStdString();
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, folder.filePath(u"gone.txt"_qs))),
              "none");
}

// Files no extension rule takes are dispatched by the type of their content.
TEST_F(PinnedContentPayloadResolverTest, AFileWithoutAKnownExtensionIsPinnedByItsContent)
{
    const std::string pageOfText(PinnedTextFilePayloadLoader::kMaxBytes, 'a');
    struct Case {
        QString name;
        QByteArray bytes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {u"README"_qs, "read me first\n", "text:read me first\n"},
        {u"exactly"_qs, QByteArray(PinnedTextFilePayloadLoader::kMaxBytes, 'a'), "text:" + pageOfText},
        {u"larger"_qs, QByteArray(PinnedTextFilePayloadLoader::kMaxBytes + 1, 'a'), "file:larger"},
        {u"empty"_qs, "", "file:empty"},
        {u"blank"_qs, "   \n\n", "file:blank"},
        {u"paper"_qs, "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n", "pdf:paper"},
        {u"picture"_qs, test_media::encodedImage(3, 3, "PNG"), "image:public.png:picture:file"},
        {u"photo"_qs, test_media::encodedImage(3, 3, "JPG"), "image:public.jpeg:photo:file"},
        {u"noise"_qs, QByteArray("\x00\x01\x02\x03\xff\xfe", 6), "file:noise"},
        {u"slides.pptx"_qs, "PK\x03\x04", "file:slides.pptx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, file(c.name, c.bytes))), c.expected)
            << c.name.toStdString();
}

TEST_F(PinnedContentPayloadResolverTest, AMovieIsPinnedOverItsFirstFrame)
{
    const QString movie = folder.filePath(u"clip.MOV"_qs);
    ASSERT_TRUE(test_media::runFfmpeg({u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"color=c=red:size=64x48:rate=5"_qs,
                                       u"-t"_qs, u"1"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs, movie}));
    const std::optional<PinnedContentPayload> payload = PinnedContentPayloadResolver::payload(access, movie);
    ASSERT_EQ(describe(payload), "image:public.png:clip.MOV:video:file");
    const auto& image = std::get<PinnedImagePayload>(payload->value);
    EXPECT_EQ(image.videoPath, movie);
    EXPECT_EQ(image.image.size(), QSize(64, 48));
    EXPECT_TRUE(QImage::fromData(image.data, "PNG").size() == QSize(64, 48))
        << "the data are the frame's PNG";
    EXPECT_TRUE(PinnedImagePayloadResolver::isPinnableMediaPath(movie));
    EXPECT_TRUE(PinnedImagePayloadResolver::isPinnableMediaPath(u"/x/a.WEBP"_qs));
    EXPECT_FALSE(PinnedImagePayloadResolver::isPinnableMediaPath(u"/x/a.txt"_qs));
}

TEST_F(PinnedContentPayloadResolverTest, SeveralFilesEachBecomeAPinInOrder)
{
    const QString first = file(u"a.bin"_qs, QByteArray("\x00\x01", 2));
    const QString missing = folder.filePath(u"missing.bin"_qs);
    const QString last = file(u"c.txt"_qs, "see");
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payloads(access, fileURLs({first, missing, last}))),
              (std::vector<std::string>{"file:a.bin", "text:see"}));
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payloads(access, fileURLs({last}))),
              std::vector<std::string>{"text:see"});
    EXPECT_TRUE(PinnedContentPayloadResolver::payloads(access, fileURLs({missing, folder.filePath(u"x"_qs)}))
                    .empty());
    EXPECT_TRUE(PinnedContentPayloadResolver::payloads(access, std::vector<Representation>{}).empty());
}

TEST_F(PinnedContentPayloadResolverTest, ClipboardContentBecomesAnImageALinkOrAText)
{
    const QByteArray png = test_media::encodedImage(5, 5, "PNG");
    const QByteArray jpeg = test_media::encodedImage(5, 5, "JPG");
    struct Case {
        const char* name;
        std::vector<Representation> representations;
        std::string expected;
    };
    const Case cases[] = {
        {"PNG before an earlier JPEG", {{UTI::jpeg, jpeg}, {UTI::png, png}}, "image:public.png:5 × 5"},
        {"the generic image type alone", {{UTI::image, png}}, "image:public.image:5 × 5"},
        {"a link", {{UTI::plainText, " https://Example.org/a\n"}}, "link:https://example.org/a"},
        {"a link of another scheme is text",
         {{UTI::plainText, "ftp://example.org/a"}},
         "text:ftp://example.org/a"},
        {"text", {{UTI::plainText, "some words"}}, "text:some words"},
        {"a colour", {{UTI::color, "x"}, {UTI::plainText, "#ff0000"}}, "colors:#FF0000"},
        {"the colour type's own text", {{UTI::color, "#3366ff"}}, "colors:#3366FF"},
        {"a colour type without a colour", {{UTI::color, "\xff\xfe"}}, "none"},
        {"a labelled colour list",
         {{UTI::plainText, "primary: #f80\naccent = rgb(0 80 255)"}},
         "colors:primary: #FF8800|accent: #0050FF"},
        {"several colours on a line", {{UTI::plainText, "#fff #0af"}}, "colors:#FFFFFF|#00AAFF"},
        {"a hex code without its #", {{UTI::plainText, "fff"}}, "text:fff"},
        {"colours run together", {{UTI::plainText, "#fff#0af"}}, "text:#fff#0af"},
        {"a colour among words", {{UTI::plainText, "make it #f80 please"}}, "text:make it #f80 please"},
        {"nothing", {}, "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, c.representations)), c.expected)
            << c.name;
        FakePasteboard pasteboard;
        if (!c.representations.empty()) pasteboard.setItems({c.representations});
        EXPECT_EQ(describe(PinnedContentPayloadResolver::payloads(access, pasteboard)),
                  c.expected == "none" ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.name;
    }
}

TEST_F(PinnedContentPayloadResolverTest, AClipIsResolvedByItsStoredKindAndText)
{
    ClipItem clip;
    clip.kind = ClipKind::image;
    clip.preview = u"Picture"_qs;
    clip.plainText = u"a caption"_qs;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::png, "broken"}})), "none")
        << "an image clip whose image does not decode and whose text is no link";
    clip.plainText = u"https://example.org"_qs;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::png, "broken"}})),
              "link:https://example.org");
    clip.plainText = std::nullopt;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(
                  access, clip, {{UTI::png, test_media::encodedImage(2, 2, "PNG")}})),
              "image:public.png:Picture");

    clip.kind = ClipKind::html;
    clip.plainText = u""_qs;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::plainText, "decoded"}})),
              "text:decoded")
        << "an empty stored text falls back to the representations";
    clip.kind = ClipKind::other;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::plainText, "decoded"}})),
              "none");

    clip.kind = ClipKind::color;
    clip.plainText = u"#3366ff"_qs;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::color, "#3366ff"}})),
              "colors:#3366FF");
    clip.plainText = u"#123"_qs;
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, {{UTI::color, "#123"}})), "none")
        << "a colour clip whose text is no colour list";

    clip.kind = ClipKind::fileURL;
    const QString one = file(u"one.pdf"_qs, "%PDF");
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, fileURLs({one}))), "pdf:one.pdf");
    EXPECT_EQ(describe(PinnedContentPayloadResolver::payload(access, clip, fileURLs({one, one + u"2"_qs}))),
              "none")
        << "a clip of several files is not one pin";
}

} // namespace tulvo::pin_resolver_testing
