#include "capture/CaptureCardItems.h"

#include "capture/ScreenCaptureSettings.h"
#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/FakeCaptureCardDesktop.h"
#include "fakes/FakeFileWorkspace.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeTextRecognizer.h"
#include "fakes/GIFBuilder.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "fakes/PNGBuilder.h"
#include "fakes/ShippedLocalization.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tulvo::capture_card_items_testing {

using Window = FakeCaptureCardDesktop::Window;

const CaptureCardScreen kScreen{QStringLiteral("DP-1"), QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)};
const CaptureCardScreen kRightScreen{QStringLiteral("HDMI-1"), QRectF(1440, 0, 1920, 1080),
                                     QRectF(1440, 0, 1920, 1040)};

using png_builder::filledPNG;

// Records what the card actions ask for, and answers from fields the test sets.
class RecordingRequests final : public CaptureCardRequests {
public:
    struct Annotation {
        QSize size;
        double scale = 0;
        bool translating = false;
        bool freshCapture = false;
    };

    void annotate(const QImage& image, double scale, bool translating, bool freshCapture) override
    {
        annotations.push_back({image.size(), scale, translating, freshCapture});
    }
    void pin(const CaptureCardPin& pin) override { pins.push_back(pin); }
    std::optional<CaptureCardUndecorated> undecoratedCapture(const QByteArray& png) const override
    {
        if (png == decorated) return undecorated;
        return std::nullopt;
    }
    void trash(const QUrl& file, std::function<void(bool)> completion) override
    {
        trashed.push_back(file);
        completion(trashAnswer);
    }
    void showToast(const QString& text, double seconds) override
    {
        toasts.push_back(text);
        EXPECT_EQ(seconds, 1.6);
    }
    bool isTranslationAvailable() const override { return translationAvailable; }
    std::optional<CaptureCardFinishedAudio> lastFinishedAudio() const override { return finishedAudio; }
    std::optional<QByteArray> videoFirstFramePNG(const QString& path, int maxPixel) override
    {
        stillRequests.emplace_back(path, maxPixel);
        return videoStill;
    }

    QByteArray decorated;
    std::optional<CaptureCardUndecorated> undecorated;
    bool trashAnswer = true;
    bool translationAvailable = false;
    std::optional<CaptureCardFinishedAudio> finishedAudio;
    std::optional<QByteArray> videoStill;

    std::vector<Annotation> annotations;
    std::vector<CaptureCardPin> pins;
    std::vector<QUrl> trashed;
    std::vector<QString> toasts;
    std::vector<std::pair<QString, int>> stillRequests;
};

class CaptureCardItemsTest : public ::testing::Test {
protected:
    CaptureCardItemsTest()
    {
        desktop->screenList = {kScreen, kRightScreen};
        desktop->primary = kScreen;
        desktop->cursor = QPointF(700, 400);
    }
    ~CaptureCardItemsTest() override { clock->close(); }

    static CaptureDelivery screenshot(const QByteArray& png, std::optional<QUrl> file = std::nullopt)
    {
        return {CaptureDelivery::Image{png}, std::move(file), true, std::nullopt};
    }
    static CaptureDelivery media(const QUrl& url, std::optional<QUrl> file)
    {
        return {CaptureDelivery::Media{url}, std::move(file), true, std::nullopt};
    }
    QUrl writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    // The item the newest card shows.
    const CaptureCardItem& shown() { return desktop->windows.back()->host->item; }
    // Runs the recognition and brings its result back.
    void recognize()
    {
        executor.runAll();
        mainQueue->runPending();
    }
    QString text(const char* key) { return texts->string(QString::fromLatin1(key)); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("settings.json"))};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> mainQueue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeCaptureCardDesktop> desktop = std::make_shared<FakeCaptureCardDesktop>(clock);
    CaptureCardController cards{{desktop, mainQueue, settings, nullptr}};
    RecordingRequests requests;
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    FakeFileWorkspace files;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    ManualExecutor executor;
    std::unique_ptr<LocalizationManager> texts = testing::shippedLocalization();
    CaptureCardItems items{{cards, desktop, settings, requests, pasteboard, ledger, files, recognizer,
                            mainQueue, executor, *texts}};
};

TEST(CaptureCardItemsLimitTest, OnlyImagesOfAtMostThirtyMillionPixelsAreSearchedForText)
{
    EXPECT_TRUE(CaptureCardItems::isWorthRecognizing(QSize(6000, 5000)));
    EXPECT_FALSE(CaptureCardItems::isWorthRecognizing(QSize(6000, 5001)));
    EXPECT_TRUE(CaptureCardItems::isWorthRecognizing(QSize(1, 1)));
    EXPECT_FALSE(CaptureCardItems::isWorthRecognizing(QSize(0, 10)));
    EXPECT_FALSE(CaptureCardItems::isWorthRecognizing(QImage()));
}

TEST_F(CaptureCardItemsTest, AScreenshotCardOffersCopyEditPinAndOpenAndFileActionsOnlyWithAFile)
{
    // No lines are found in a picture of this width.
    const QByteArray png = filledPNG({20, 10});
    items.presentCaptureCard(screenshot(png));
    ASSERT_EQ(desktop->windows.size(), 1u);
    EXPECT_EQ(shown().kind, CaptureCardItem::Kind::image);
    EXPECT_EQ(shown().image.size(), QSize(20, 10));
    EXPECT_EQ(shown().title, text("menu.screenshot"));
    EXPECT_TRUE(shown().onCopy && shown().onEdit && shown().onPin && shown().onOpen);
    EXPECT_FALSE(shown().onReveal || shown().onDelete || shown().onCopyText || shown().onTranslate);
    shown().onOpen(); // nothing to open without a file
    EXPECT_TRUE(files.opened.empty());

    const QUrl saved = QUrl::fromLocalFile(QStringLiteral("/pictures/Tulvo Screenshot.png"));
    items.presentCaptureCard(screenshot(png, saved));
    EXPECT_EQ(shown().title, QStringLiteral("Tulvo Screenshot.png"));
    ASSERT_TRUE(shown().onReveal && shown().onDelete);
    shown().onReveal();
    shown().onOpen();
    EXPECT_EQ(files.shown, std::vector<std::vector<QUrl>>{{saved}});
    EXPECT_EQ(files.opened, std::vector<QUrl>{saved});

    // No text in it: the buttons stay as they were.
    recognize();
    EXPECT_FALSE(shown().onCopyText);
    EXPECT_EQ(desktop->windows.back()->renders, 1);
}

TEST_F(CaptureCardItemsTest, TextFoundInAScreenshotAddsCopyTextAndTranslateWhereATranslatorIsThere)
{
    struct Case {
        QString recognized;
        bool translationAvailable;
        bool copyText;
        bool translate;
    };
    int width = 20;
    for (const Case& c : {Case{QStringLiteral("  hello\n"), false, true, false},
                          Case{QStringLiteral("hello"), true, true, true},
                          Case{QStringLiteral(" \n\t"), true, false, false}}) {
        SCOPED_TRACE(c.recognized.toStdString());
        const QByteArray png = filledPNG({++width, 10});
        recognizer->setLines(width, {RecognizedLine{c.recognized, QRectF(0, 0, 1, 1), 1}});
        requests.translationAvailable = c.translationAvailable;
        items.presentCaptureCard(screenshot(png));
        recognize();
        EXPECT_EQ(bool(shown().onCopyText), c.copyText);
        EXPECT_EQ(bool(shown().onTranslate), c.translate);
        // The first actions stay.
        EXPECT_TRUE(shown().onCopy && shown().onEdit && shown().onPin);
    }

    recognizer->setLines(30, {RecognizedLine{QStringLiteral("total"), QRectF(0, 0, 1, 1), 1}});
    items.presentCaptureCard(screenshot(filledPNG({30, 10})));
    recognize();
    ASSERT_TRUE(shown().onCopyText);
    shown().onCopyText();
    EXPECT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(requests.toasts.back(), text("card.toast.textCopied"));
}

TEST_F(CaptureCardItemsTest, TheTextIsReadFromThePictureShownUnderTheNameTheHistoryGivesIt)
{
    // The pixels the PNG was made of come with it; they differ here in size, so the reading tells
    // which was read.
    const QByteArray png = filledPNG({20, 10});
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkBlue);
    recognizer->setLines(40, {RecognizedLine{QStringLiteral("first"), QRectF(0, 0.5, 1, 0.5), 1},
                              RecognizedLine{QStringLiteral("second"), QRectF(0, 0, 1, 0.5), 1}});
    items.presentCaptureCard({CaptureDelivery::Image{png, picture}, std::nullopt, true, std::nullopt});
    recognize();

    // Not a decoding of the PNG: the card's own picture, named by the PNG's content hash and the
    // picture's size, so that the history's recognition of the clip shares the reading.
    EXPECT_TRUE(recognizer->seen().empty());
    EXPECT_EQ(recognizer->linePictures(), (std::vector<std::optional<RecognitionKey>>{
                                              RecognitionKey{ContentHash::image(png), {40, 20}}}));
    ASSERT_TRUE(shown().onCopyText);
    shown().onCopyText();
    EXPECT_EQ(pasteboard.data(0, UTI::plainText), QByteArray("first\nsecond"));
}

TEST_F(CaptureCardItemsTest, ACardClosedBeforeItsTextIsFoundStaysClosed)
{
    const QByteArray png = filledPNG({20, 10});
    items.presentCaptureCard(screenshot(png));
    desktop->windows.back()->host->onDismiss();
    recognize();
    EXPECT_EQ(cards.visibleCount(), 0);
    EXPECT_EQ(desktop->windows.back()->renders, 1);
}

TEST_F(CaptureCardItemsTest, CopyConfirmsOnlyAWriteThatWentThrough)
{
    const QByteArray png = filledPNG({20, 10});
    items.presentCaptureCard(screenshot(png));
    shown().onCopy();
    ASSERT_EQ(pasteboard.items().size(), 1u);
    EXPECT_EQ(pasteboard.data(0, UTI::png), png);
    EXPECT_EQ(requests.toasts, std::vector<QString>{text("card.toast.copied")});

    pasteboard.setWritable(false);
    shown().onCopy();
    EXPECT_EQ(requests.toasts.back(), text("card.toast.copyFailed"));

    // A media card without a file has nothing to copy.
    pasteboard.setWritable(true);
    const int writes = pasteboard.writes();
    const QUrl gif = writeFile(QStringLiteral("rec.gif"), gif_builder::animatedGIF(12, 8, 2));
    items.presentCaptureCard(media(gif, std::nullopt));
    ASSERT_EQ(shown().kind, CaptureCardItem::Kind::image);
    shown().onCopy();
    EXPECT_EQ(pasteboard.writes(), writes);
    EXPECT_EQ(requests.toasts.back(), text("card.toast.copyFailed"));

    items.presentCaptureCard(media(gif, gif));
    shown().onCopy();
    EXPECT_EQ(pasteboard.writes(), writes + 1);
    EXPECT_EQ(requests.toasts.back(), text("card.toast.copied"));
}

TEST_F(CaptureCardItemsTest, DeleteClosesTheCardOnlyWhenTheFileWasMoved)
{
    const QUrl saved = QUrl::fromLocalFile(QStringLiteral("/pictures/shot.png"));
    requests.trashAnswer = false;
    items.presentCaptureCard(screenshot(filledPNG({20, 10}), saved));
    shown().onDelete();
    EXPECT_EQ(requests.trashed, std::vector<QUrl>{saved});
    EXPECT_EQ(cards.visibleCount(), 1);
    EXPECT_TRUE(requests.toasts.empty());

    requests.trashAnswer = true;
    shown().onDelete();
    EXPECT_EQ(cards.visibleCount(), 0);
    EXPECT_EQ(requests.toasts, std::vector<QString>{text("card.toast.deleted")});
}

TEST_F(CaptureCardItemsTest, EditAndPinUseTheCaptureBeforeItsShadowWhileItIsRemembered)
{
    const QByteArray decorated = filledPNG({60, 50});
    const QByteArray undecorated = filledPNG({40, 30});
    const QUrl saved = QUrl::fromLocalFile(QStringLiteral("/pictures/shot.png"));
    requests.decorated = decorated;
    requests.undecorated = CaptureCardUndecorated{undecorated, 2.0};
    CaptureDelivery delivery = screenshot(decorated, saved);
    delivery.sourceRect = QRectF(100, 100, 20, 15);

    items.presentCaptureCard(delivery);
    shown().onEdit();
    EXPECT_EQ(cards.visibleCount(), 0);
    ASSERT_EQ(requests.annotations.size(), 1u);
    EXPECT_EQ(requests.annotations[0].size, QSize(40, 30));
    EXPECT_EQ(requests.annotations[0].scale, 2.0);
    EXPECT_TRUE(requests.annotations[0].freshCapture);

    items.presentCaptureCard(delivery);
    shown().onPin();
    EXPECT_EQ(cards.visibleCount(), 0);
    ASSERT_EQ(requests.pins.size(), 1u);
    EXPECT_EQ(requests.pins[0].data, undecorated);
    EXPECT_EQ(requests.pins[0].title, text("menu.screenshot"));
    EXPECT_EQ(requests.pins[0].sourceFile, std::nullopt);
    EXPECT_EQ(requests.pins[0].displayPointSize, QSizeF(20, 15));

    // Forgotten: the decorated capture as it is.
    requests.undecorated.reset();
    items.presentCaptureCard(delivery);
    shown().onEdit();
    ASSERT_EQ(requests.annotations.size(), 2u);
    EXPECT_EQ(requests.annotations[1].size, QSize(60, 50));
    EXPECT_EQ(requests.annotations[1].scale, 1.0);
    EXPECT_FALSE(requests.annotations[1].freshCapture);
}

TEST_F(CaptureCardItemsTest, APinOfACardWithoutPNGBytesHoldsItsPictureAsPNG)
{
    const QUrl gif = writeFile(QStringLiteral("rec.gif"), gif_builder::animatedGIF(12, 8, 2));
    CaptureDelivery delivery = media(gif, gif);
    items.presentCaptureCard(delivery);
    shown().onPin();
    ASSERT_EQ(requests.pins.size(), 1u);
    const CaptureCardPin& pin = requests.pins[0];
    EXPECT_EQ(pin.pasteboardType, UTI::png);
    EXPECT_TRUE(pin.data.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(pin.data, "PNG").size(), QSize(12, 8));
    EXPECT_EQ(pin.title, QStringLiteral("rec.gif"));
    EXPECT_EQ(pin.sourceFile, gif.toLocalFile());
    EXPECT_EQ(pin.videoPath, std::nullopt);
}

TEST_F(CaptureCardItemsTest, AVideoCardShowsItsFirstFrameAndOffersNoEditing)
{
    const QUrl movie = QUrl::fromLocalFile(QStringLiteral("/videos/rec.mp4"));
    items.presentCaptureCard(media(movie, movie));
    EXPECT_TRUE(desktop->windows.empty()); // no still, no card

    requests.videoStill = filledPNG({32, 18});
    items.presentCaptureCard(media(movie, movie));
    ASSERT_EQ(desktop->windows.size(), 1u);
    EXPECT_EQ(requests.stillRequests.back(), std::pair(movie.toLocalFile(), 512));
    EXPECT_EQ(shown().kind, CaptureCardItem::Kind::video);
    EXPECT_FALSE(shown().onEdit);
    EXPECT_TRUE(shown().onCopy && shown().onPin && shown().onReveal && shown().onDelete && shown().onOpen);
    shown().onPin();
    EXPECT_EQ(requests.pins.back().videoPath, movie.toLocalFile());
    EXPECT_TRUE(executor.pending() == 0); // no text is searched in recordings
}

TEST_F(CaptureCardItemsTest, AnAudioCardShowsTheLevelsOfTheRecordingThatJustFinished)
{
    const QUrl latest = QUrl::fromLocalFile(QStringLiteral("/audio/latest.m4a"));
    const QUrl older = QUrl::fromLocalFile(QStringLiteral("/audio/older.m4a"));
    requests.finishedAudio = CaptureCardFinishedAudio{latest, {0.25f, 0.5f}, 12.5};

    items.presentCaptureCard(media(latest, latest));
    EXPECT_EQ(shown().kind, CaptureCardItem::Kind::audio);
    EXPECT_TRUE(shown().image.isNull());
    EXPECT_EQ(shown().waveform, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(shown().duration, 12.5);
    EXPECT_EQ(shown().title, QStringLiteral("latest.m4a"));
    EXPECT_TRUE(shown().onCopy && shown().onReveal && shown().onDelete && shown().onOpen);
    EXPECT_FALSE(shown().onEdit || shown().onPin || shown().onCopyText || shown().onTranslate);

    items.presentCaptureCard(media(older, older));
    EXPECT_TRUE(shown().waveform.empty());
    EXPECT_EQ(shown().duration, 0);
}

TEST_F(CaptureCardItemsTest, NoCardAndNoRecognitionWhileCardsAreOff)
{
    settings.set(&ScreenCaptureSettings::cardEnabled, false);
    items.presentCaptureCard(screenshot(filledPNG({20, 10})));
    EXPECT_TRUE(desktop->windows.empty());
    EXPECT_EQ(executor.pending(), 0u);

    settings.set(&ScreenCaptureSettings::cardEnabled, true);
    items.presentCaptureCard(screenshot(QByteArray("not an image")));
    EXPECT_TRUE(desktop->windows.empty());
}

TEST_F(CaptureCardItemsTest, TheCardGoesToTheScreenTheCaptureCameFrom)
{
    CaptureDelivery delivery = screenshot(filledPNG({20, 10}));
    EXPECT_EQ(items.screenForCard(delivery), std::nullopt);
    delivery.sourceRect = QRectF(1400, 100, 100, 100); // mostly on the right screen, starts on the left
    EXPECT_EQ(items.screenForCard(delivery), kScreen);
    delivery.sourceRect = QRectF(2000, 100, 100, 100);
    EXPECT_EQ(items.screenForCard(delivery), kRightScreen);
    delivery.sourceRect = QRectF(-500, -500, 10, 10);
    EXPECT_EQ(items.screenForCard(delivery), std::nullopt);

    delivery.sourceRect = QRectF(2000, 100, 100, 100);
    items.presentCaptureCard(delivery);
    clock->advance(1);
    EXPECT_EQ(desktop->windows.back()->frame.topLeft(), QPointF(3144, 882));
}

} // namespace tulvo::capture_card_items_testing
