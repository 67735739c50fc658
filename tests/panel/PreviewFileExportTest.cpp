#include "panel/PreviewFileExport.h"
#include "ContentFixture.h"
#include "core/UTI.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::panel_testing {

namespace {

// "ext:bytes" for a data payload, "files:a,b" for files, "none".
std::string exported(const std::vector<Representation>& representations)
{
    ClipItem clip;
    clip.preview = QStringLiteral("x");
    const auto payload = PreviewFileExport::payload(clip, representations);
    if (!payload) return "none";
    if (const auto* files = std::get_if<PreviewFileExportPayload::Files>(&payload->value)) {
        QStringList paths(files->paths.begin(), files->paths.end());
        return "files:" + paths.join(u',').toStdString();
    }
    const auto& data = std::get<PreviewDataFileExport>(payload->value);
    return (data.fileExtension + u':').toStdString() + data.data.toStdString();
}

} // namespace

TEST(PreviewFileExportChoiceTest, WhatEachClipIsSavedAs)
{
    const QString raw = QStringLiteral("public.camera-raw-image");
    struct Case {
        const char* name;
        std::vector<Representation> representations;
        std::string expected;
    };
    std::vector<Representation> filesAndImage =
        content_testing::fileURLs({u"/tmp/a.png"_qs, u"/tmp/b.png"_qs});
    filesAndImage.push_back({UTI::png, "P"});
    const std::vector<Case> cases{
        {"files win over image data", filesAndImage, "files:/tmp/a.png,/tmp/b.png"},
        {"PNG before TIFF", {{UTI::tiff, "T"}, {UTI::png, "P"}}, "png:P"},
        {"PNG before TIFF, the other order", {{UTI::png, "P"}, {UTI::tiff, "T"}}, "png:P"},
        {"TIFF before JPEG", {{UTI::jpeg, "J"}, {UTI::tiff, "T"}}, "tiff:T"},
        {"JPEG before GIF", {{UTI::gif, "G"}, {UTI::jpeg, "J"}}, "jpeg:J"},
        {"another image type goes out unchanged, named png", {{UTI::plainText, "t"}, {raw, "R"}}, "png:R"},
        {"RTF before HTML", {{UTI::html, "<b>"}, {UTI::rtf, "{\\rtf1}"}}, "rtf:{\\rtf1}"},
        {"HTML alone", {{UTI::plainText, "t"}, {UTI::html, "<b>"}}, "html:<b>"},
        {"UTF-8 text", {{UTI::plainText, "caf\xC3\xA9"}}, "txt:caf\xC3\xA9"},
        {"UTF-16 text is written as UTF-8",
         {{UTI::utf16PlainText, QByteArray("c\0a\0f\0\xE9\0", 8)}},
         "txt:caf\xC3\xA9"},
        {"nothing to save", {{UTI::color, "#fff"}}, "none"},
        {"no representations", {}, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exported(c.representations), c.expected) << c.name;
}

TEST(PreviewFileExportChoiceTest, SuggestedNamesFromThePreview)
{
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accented = QStringLiteral("e\u0301");
    const std::vector<std::pair<QString, QString>> cases{
        {u"a/b:c\nd"_qs, u"a b c d"_qs},
        {u"// / \\\\ "_qs, u"Tulvo Clip"_qs},
        {QString(200, u'q'), QString(80, u'q')},
        {u"tab\tand\u2028line\u2029para\u0085next"_qs, u"tab and line para next"_qs},
        {u"nul\u0000end"_qs, u"nul end"_qs},
        // The cut counts characters as people see them and never splits one.
        {QString(79, u'a') + family + u"tail"_qs, QString(79, u'a') + family},
        {accented.repeated(81), accented.repeated(80)},
    };
    for (const auto& [preview, expected] : cases)
        EXPECT_EQ(PreviewFileExport::safeBaseName(preview), expected) << preview.toStdString();

    ClipItem clip;
    clip.preview = u"a/b:c\nd"_qs;
    const auto payload = PreviewFileExport::payload(clip, {{UTI::plainText, "t"}});
    ASSERT_TRUE(payload);
    EXPECT_EQ(std::get<PreviewDataFileExport>(payload->value).defaultFilename, u"a b c d.txt"_qs);
}

TEST(PreviewFileExportChoiceTest, UniqueNamesSkipEveryKindOfTakenName)
{
    struct Case {
        const char* name;
        QString filename;
        QStringList files;
        QStringList folders;
        QStringList danglingLinks;
        QString expected;
    };
    const std::vector<Case> cases{
        {"free", u"notes.txt"_qs, {}, {}, {}, u"notes.txt"_qs},
        {"the next free number",
         u"notes.txt"_qs,
         {u"notes.txt"_qs, u"notes 2.txt"_qs},
         {},
         {},
         u"notes 3.txt"_qs},
        {"a gap is used", u"notes.txt"_qs, {u"notes.txt"_qs, u"notes 3.txt"_qs}, {}, {}, u"notes 2.txt"_qs},
        {"a folder takes the name", u"photos"_qs, {}, {u"photos"_qs}, {}, u"photos 2"_qs},
        {"a dangling link takes the name", u"link.txt"_qs, {}, {}, {u"link.txt"_qs}, u"link 2.txt"_qs},
        {"spaces and letters beyond ASCII",
         u"Café menu.pdf"_qs,
         {u"Café menu.pdf"_qs},
         {},
         {},
         u"Café menu 2.pdf"_qs},
        {"percent markers in the name stay as they are",
         u"a%1b%2c%3.jpg"_qs,
         {u"a%1b%2c%3.jpg"_qs},
         {},
         {},
         u"a%1b%2c%3 2.jpg"_qs},
        {"percent markers in the extension", u"x.%1%2"_qs, {u"x.%1%2"_qs}, {}, {}, u"x 2.%1%2"_qs},
        {"percent markers without an extension", u"%3 %2 %1"_qs, {u"%3 %2 %1"_qs}, {}, {}, u"%3 %2 %1 2"_qs},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const QDir dir(folder.path());
        for (const QString& name : c.files) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        for (const QString& name : c.folders)
            ASSERT_TRUE(dir.mkdir(name));
        for (const QString& name : c.danglingLinks)
            ASSERT_TRUE(QFile::link(dir.filePath(u"missing-target"_qs), dir.filePath(name)));
        EXPECT_EQ(PreviewFileExport::uniqueDestinationPath(folder.path(), c.filename),
                  dir.filePath(c.expected))
            << c.name;
    }
}

} // namespace tulvo::panel_testing
