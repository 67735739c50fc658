#include "ContentFixture.h"
#include "FeedbackFixture.h"
#include "core/UTI.h"
#include "fakes/FakePanelFileDialogs.h"
#include "panel/PreviewFileExport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::panel_testing {

// "kind:content" of each pinned payload: an image's type and bytes, a text, a file's path, a link,
// the number of colours.
std::vector<std::string> pinned(const std::vector<PinnedContentPayload>& payloads)
{
    std::vector<std::string> lines;
    for (const PinnedContentPayload& payload : payloads) {
        if (const auto* image = payload.as<PinnedImagePayload>())
            lines.push_back("image:" + image->pasteboardType.toStdString() + ":" +
                            image->data.toBase64().toStdString());
        else if (const auto* text = payload.as<PinnedTextPayload>())
            lines.push_back("text:" + text->text.toStdString());
        else if (const auto* file = payload.as<PinnedFilePayload>())
            lines.push_back("file:" + file->path.toStdString());
        else if (const auto* link = payload.as<PinnedLinkPayload>())
            lines.push_back("link:" + link->url.toString().toStdString());
        else if (const auto* colors = payload.as<PinnedColorPayload>())
            lines.push_back("colours:" + std::to_string(colors->colors.size()));
        else
            lines.push_back("other");
    }
    return lines;
}

std::string imageLine(const QByteArray& png)
{
    return "image:" + UTI::png.toStdString() + ":" + png.toBase64().toStdString();
}

TEST(PreviewFileExportTest, SuggestedNamesCannotActAsPaths)
{
    const std::vector<std::pair<QString, QString>> cases{
        {u"notes"_qs, u"notes"_qs},
        {u"../../etc/passwd"_qs, u".. .. etc passwd"_qs},
        {u"a:b\\c\nd\te\u0007f"_qs, u"a b c d e f"_qs},
        {u"  \n\t "_qs, u"Tulvo Clip"_qs},
        {QString(100, u'x'), QString(80, u'x')},
    };
    for (const auto& [preview, expected] : cases)
        EXPECT_EQ(PreviewFileExport::safeBaseName(preview), expected) << preview.toStdString();
}

TEST(PreviewFileExportTest, ThePayloadPrefersFilesThenImagesThenRichThenPlainText)
{
    ClipItem clip;
    clip.preview = u"My clip"_qs;
    const auto data = [&](std::vector<Representation> reps) {
        const auto payload = PreviewFileExport::payload(clip, reps);
        return payload ? std::get<PreviewDataFileExport>(payload->value) : PreviewDataFileExport{};
    };
    EXPECT_EQ(data({{UTI::plainText, "t"}, {UTI::gif, "g"}, {UTI::jpeg, "j"}}),
              (PreviewDataFileExport{"j", u"jpeg"_qs, u"My clip.jpeg"_qs}));
    EXPECT_EQ(data({{UTI::plainText, "t"}, {UTI::html, "<b>"}, {UTI::rtf, "{\\rtf1}"}}).fileExtension,
              u"rtf"_qs);
    EXPECT_EQ(data({{UTI::plainText, "t"}, {UTI::html, "<b>"}}).fileExtension, u"html"_qs);
    EXPECT_EQ(data({{UTI::plainText, "t"}}), (PreviewDataFileExport{"t", u"txt"_qs, u"My clip.txt"_qs}));
    const auto files = PreviewFileExport::payload(clip, content_testing::fileURLs({u"/tmp/f.pdf"_qs}));
    ASSERT_TRUE(files);
    EXPECT_EQ(std::get<PreviewFileExportPayload::Files>(files->value).paths,
              std::vector<QString>{u"/tmp/f.pdf"_qs});
    EXPECT_FALSE(PreviewFileExport::payload(clip, {{UTI::color, "#fff"}}));
}

class PinRequestsTest : public FeedbackFixture {
protected:
    void SetUp() override
    {
        adjustServices = [this](PanelServices& services) { services.fileDialogs = dialogs; };
        makeFeedbackModel();
    }
    ClipItem addClip(ClipID id, ClipKind kind, std::vector<Representation> representations,
                     ClipSubkind subkind = ClipSubkind::none)
    {
        ClipItem clip = newestClip(id);
        clip.kind = kind;
        clip.subkind = subkind;
        clip.lastUsedAt = 1000.0 + static_cast<double>(id);
        store->add(clip);
        store->setRepresentations(id, std::move(representations));
        settle();
        return clip;
    }

    std::shared_ptr<FakePanelFileDialogs> dialogs = std::make_shared<FakePanelFileDialogs>();
};

TEST_F(PinRequestsTest, PinningTheSelectedClipAlsoCopiesAndPromotesIt)
{
    const QByteArray png = content_testing::encodedImage(3, 3);
    addClip(1, ClipKind::image, {{UTI::png, png}});
    model->requestPinImage();
    settle();
    ASSERT_EQ(requests.pinnedImages.size(), 1u);
    EXPECT_EQ(pinned(requests.pinnedImages[0]), std::vector<std::string>{imageLine(png)});
    EXPECT_EQ(requests.clipboardWrites.size(), 1u);
    EXPECT_EQ(idsOf(Operation::touchAndPromote), std::vector<ClipID>{1});
    EXPECT_TRUE(shownToasts.empty());
}

TEST_F(PinRequestsTest, PinFailuresAndKindsThatCannotBePinned)
{
    addClip(1, ClipKind::other, {{u"com.example.private"_qs, "opaque"}});
    store->clearCalls();
    model->requestPinImage();
    model->requestAnnotateImage();
    settle();
    EXPECT_TRUE(requests.pinnedImages.empty());
    EXPECT_TRUE(shownToasts.empty()) << "a clip no pin can show is ignored without a word";
    EXPECT_TRUE(store->calls().empty());

    addClip(3, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    store->setFailing(Operation::representations);
    model->requestPinImage();
    settle();
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.couldNotPin"_qs});
    EXPECT_TRUE(requests.clipboardWrites.empty());
}

TEST_F(PinRequestsTest, TwoMultiSelectedClipsArePinnedInListOrder)
{
    addClip(1, ClipKind::text, {{UTI::plainText, "one"}});
    addClip(2, ClipKind::text, {{UTI::plainText, "two"}});
    addClip(3, ClipKind::text, {{UTI::plainText, "three"}});
    model->navigation().handleModifiedClick(clipAt(2), true, false); // 1
    model->navigation().handleModifiedClick(clipAt(0), true, false); // 3
    model->requestPinImage();
    settle();
    ASSERT_EQ(requests.pinnedImages.size(), 1u);
    EXPECT_EQ(pinned(requests.pinnedImages[0]), (std::vector<std::string>{"text:three", "text:one"}));
    EXPECT_TRUE(requests.clipboardWrites.empty());
    EXPECT_TRUE(state().selection.selection.multiSelectionOrder.empty());
}

TEST_F(PinRequestsTest, EachSelectedClipPinsAsItsFilesImageLinkOrText)
{
    QTemporaryDir folder;
    const QString first = folder.filePath(u"a.bin"_qs);
    const QString second = folder.filePath(u"b.bin"_qs);
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x00\x01\x02 bytes", 9));
    }
    const QByteArray png = content_testing::encodedImage(2, 2);
    addClip(1, ClipKind::image, {{UTI::plainText, "caption"}, {UTI::tiff, "tiff"}, {UTI::png, png}});
    addClip(2, ClipKind::fileURL,
            content_testing::fileURLs({first, folder.filePath(u"gone.bin"_qs), second}));
    addClip(3, ClipKind::link,
            {{UTI::url, "https://example.org/x"}, {UTI::plainText, "https://example.org/x"}});
    addClip(4, ClipKind::text, {{UTI::plainText, "hello"}});
    addClip(5, ClipKind::color, {{UTI::color, "#3366ff"}, {UTI::plainText, "#3366ff"}});
    for (std::size_t row = 0; row < 5; ++row)
        model->navigation().handleModifiedClick(clipAt(row), true, false);
    model->requestPinImage();
    settle();
    ASSERT_EQ(requests.pinnedImages.size(), 1u);
    EXPECT_EQ(pinned(requests.pinnedImages[0]),
              (std::vector<std::string>{"colours:1", "text:hello", "link:https://example.org/x",
                                        "file:" + first.toStdString(), "file:" + second.toStdString(),
                                        imageLine(png)}))
        << "list order (newest first); a file that is gone pins nothing";
    EXPECT_TRUE(shownToasts.empty());
}

TEST_F(PinRequestsTest, PinningOneClipLeavesTheClipboardAndHistoryAlone)
{
    const ClipItem clip = addClip(1, ClipKind::image, {{UTI::png, content_testing::encodedImage(2, 2)}});
    const ClipItem elsewhere = addClip(2, ClipKind::image, {});
    const ClipItem link = addClip(3, ClipKind::link, {{UTI::plainText, "https://example.com/three"}});
    model->pinClip(clip);
    model->pinClip(elsewhere);
    model->pinClip(link);
    settle();
    EXPECT_EQ(requests.pinnedToDesktop.size(), 2u) << "the picture and the link";
    EXPECT_TRUE(requests.pinnedImages.empty());
    EXPECT_TRUE(requests.clipboardWrites.empty());
    EXPECT_TRUE(store->calls(Operation::touchAndPromote).empty());
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.couldNotPin"_qs}) << "content on another device";
}

TEST_F(PinRequestsTest, PinningFromTheClipboardIsTheApplicationsToDo)
{
    model->requestPinFromClipboard();
    EXPECT_EQ(requests.clipboardPins, 1);
    EXPECT_TRUE(requests.pinnedImages.empty());
    EXPECT_TRUE(requests.clipboardWrites.empty());
}

TEST_F(PinRequestsTest, AFileClipCanBePinnedWhileOneOfItsFilesExists)
{
    QTemporaryDir files;
    const std::vector<QString> paths{files.filePath(u"a.png"_qs), files.filePath(u"b.png"_qs),
                                     files.filePath(u"c.png"_qs)};
    const ClipItem clip =
        addClip(1, ClipKind::fileURL, content_testing::fileURLs(paths), ClipSubkind::imageFile);
    const auto answer = [&] {
        std::optional<bool> result;
        model->canPinToDesktop(clip, [&](bool can) { result = can; });
        settle();
        return result;
    };
    EXPECT_EQ(answer(), false) << "no file exists";
    QFile second(paths[1]);
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.close();
    EXPECT_EQ(answer(), true);

    std::optional<bool> color;
    ClipItem colorClip = clip;
    colorClip.kind = ClipKind::color;
    model->canPinToDesktop(colorClip, [&](bool can) { color = can; });
    EXPECT_EQ(color, false);

    // Files that are no pictures become the pins of their content or file cards.
    std::optional<bool> card;
    ClipItem cardClip = clip;
    cardClip.subkind = ClipSubkind::archiveFile;
    model->canPinToDesktop(cardClip, [&](bool can) { card = can; });
    settle();
    EXPECT_EQ(card, true);
}

TEST_F(PinRequestsTest, AnnotationNeedsADecodableImage)
{
    addClip(1, ClipKind::text, {{UTI::plainText, "words"}});
    model->requestAnnotateImage();
    settle();
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.couldNotAnnotate"_qs});
    EXPECT_TRUE(requests.annotatedImages.empty());

    addClip(2, ClipKind::image, {{UTI::png, content_testing::encodedImage(5, 4)}});
    model->requestAnnotateImage();
    settle();
    ASSERT_EQ(requests.annotatedImages.size(), 1u);
    EXPECT_EQ(requests.annotatedImages[0].size(), QSize(5, 4));
}

TEST_F(PinRequestsTest, SavingHandsFilesOrBytesToTheSaveDialogs)
{
    addClip(1, ClipKind::fileURL, content_testing::fileURLs({u"/tmp/x.pdf"_qs}));
    model->saveSelectedToFile();
    settle();
    ASSERT_EQ(dialogs->shown.size(), 1u) << "the user cancels every dialog";
    EXPECT_TRUE(dialogs->shown[0].save);
    EXPECT_EQ(dialogs->shown[0].request.suggestedName, u"x.pdf"_qs);

    QTemporaryDir target;
    const QString written = target.filePath(u"out.txt"_qs);
    dialogs->answer = written;
    addClip(2, ClipKind::text, {{UTI::plainText, "text"}});
    model->saveSelectedToFile();
    settle();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].request.suggestedName, u"new 2.txt"_qs);
    QFile saved(written);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("text"));
    EXPECT_EQ(shownToasts, std::vector<QString>{u"toast.saved"_qs});

    dialogs->answer.reset();
    addClip(3, ClipKind::color, {{UTI::color, "#fff"}});
    model->saveSelectedToFile();
    store->setFailing(Operation::representations);
    model->selectionRules().setSelectedID(2);
    model->saveSelectedToFile();
    settle();
    EXPECT_EQ(shownToasts,
              (std::vector<QString>{u"toast.saved"_qs, u"toast.couldNotSave"_qs, u"toast.couldNotSave"_qs}));
    EXPECT_EQ(dialogs->shown.size(), 2u);
}

// A build without pinned windows or the annotation editor: the requests leave the clipboard, the
// history and the selection as they are, and say nothing.
enum class AbsentAction { pinSelectedImage, pinMultiSelection, pinToDesktop, pinClipboard, annotate };

struct AbsentFeatureCase {
    std::string name;
    Feature feature;
    AbsentAction action;
};

class PinRequestsWithoutFeatureTest : public PinRequestsTest,
                                      public ::testing::WithParamInterface<AbsentFeatureCase> {
protected:
    void SetUp() override
    {
        features.remove(GetParam().feature);
        PinRequestsTest::SetUp();
    }
};

TEST_P(PinRequestsWithoutFeatureTest, TheRequestDoesNothing)
{
    const QByteArray png = content_testing::encodedImage(3, 3);
    const ClipItem text = addClip(1, ClipKind::text, {{UTI::plainText, "one"}});
    addClip(2, ClipKind::image, {{UTI::png, png}});
    model->selectionRules().setSelectedID(2);
    store->clearCalls();
    switch (GetParam().action) {
    case AbsentAction::pinSelectedImage: model->requestPinImage(); break;
    case AbsentAction::pinMultiSelection:
        model->navigation().handleModifiedClick(clipAt(0), true, false);
        model->navigation().handleModifiedClick(clipAt(1), true, false);
        ASSERT_EQ(state().selection.multiSelectedIDs.size(), 2u);
        model->requestPinImage();
        break;
    case AbsentAction::pinToDesktop: model->pinClip(text); break;
    case AbsentAction::pinClipboard: model->requestPinFromClipboard(); break;
    case AbsentAction::annotate: model->requestAnnotateImage(); break;
    }
    settle();
    EXPECT_TRUE(requests.clipboardWrites.empty()) << "the clipboard was written";
    EXPECT_TRUE(store->calls().empty()) << "the store was read or a clip promoted";
    EXPECT_TRUE(requests.pinnedImages.empty());
    EXPECT_TRUE(requests.pinnedToDesktop.empty());
    EXPECT_EQ(requests.clipboardPins, 0);
    EXPECT_TRUE(requests.annotatedImages.empty());
    EXPECT_TRUE(shownToasts.empty());
    if (GetParam().action == AbsentAction::pinMultiSelection) {
        EXPECT_EQ(state().selection.multiSelectedIDs.size(), 2u) << "the selection ended with nothing pinned";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinRequestsWithoutFeatureTest,
    ::testing::Values(
        AbsentFeatureCase{"pin_selected_image", Feature::pinning, AbsentAction::pinSelectedImage},
        AbsentFeatureCase{"pin_multi_selection", Feature::pinning, AbsentAction::pinMultiSelection},
        AbsentFeatureCase{"pin_to_desktop", Feature::pinning, AbsentAction::pinToDesktop},
        AbsentFeatureCase{"pin_clipboard", Feature::pinning, AbsentAction::pinClipboard},
        AbsentFeatureCase{"annotate", Feature::annotation, AbsentAction::annotate}),
    [](const auto& info) { return info.param.name; });

} // namespace tulvo::panel_testing
