#include "ocr/TextRecognizer.h"
#include "fakes/ManualClock.h"
#include "ocr/OCRLanguagePreference.h"
#include "ocr/OCRSettings.h"
#include "ocr/RecognitionCache.h"
#include "ocr/RecognitionLanguages.h"
#include "ocr/TranslationDiagnostics.h"
#include "platform/OCREngine.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace tulvo::testing {

namespace text_recognizer_test {

// An engine that reports a fixed set of installed languages and returns prepared lines.
class FakeEngine final : public OCREngine {
public:
    std::optional<QStringList> installedLanguages() override { return installed; }
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages, std::stop_token) override
    {
        std::lock_guard lock(mutex);
        requests.push_back(languages);
        imageSizes.push_back(image.size());
        if (error) return std::unexpected(*error);
        return lines;
    }

    std::optional<QStringList> installed = QStringList{u"chi_sim"_qs, u"chi_tra"_qs, u"eng"_qs};
    std::vector<OCREngineLine> lines;
    std::optional<OCREngineError> error;
    std::mutex mutex;
    std::vector<QStringList> requests;
    std::vector<QSize> imageSizes;
};

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace text_recognizer_test

using namespace text_recognizer_test;

class TextRecognizerTest : public ::testing::Test {
protected:
    TextRecognizer recognizer(std::optional<QStringList> languages = std::nullopt)
    {
        return TextRecognizer(
            engine, clock, std::move(languages),
            TextRecognizerEnvironment{settingsLanguages, folder.filePath(u"logs"_qs), pictures});
    }

    QStringList logLines() const
    {
        QFile file(QDir(folder.filePath(u"logs"_qs))
                       .filePath(QString::fromLatin1(TranslationDiagnostics::kFileName)));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // The session's header is not a line of the recogniser.
        lines.removeIf([](const QString& line) { return line.startsWith(u"=== session "_qs); });
        return lines;
    }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"settings.json"_qs)};
    SettingsStore store{defaults};
    SettingsService settings{store};
    std::shared_ptr<const RecognitionLanguages> settingsLanguages =
        std::make_shared<RecognitionLanguages>(settings);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    // None: every request reads its image.
    std::shared_ptr<RecognitionCache> pictures;
};

TEST_F(TextRecognizerTest, AsksTheEngineForTheInstalledLanguagesInForce)
{
    struct Case {
        const char* name;
        std::optional<QStringList> stored;
        std::optional<QStringList> own;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"defaults", std::nullopt, std::nullopt, {u"chi_sim"_qs, u"chi_tra"_qs, u"eng"_qs}},
        {"stored preference, uninstalled dropped",
         QStringList{u"de-DE"_qs, u"zh-Hant"_qs},
         std::nullopt,
         {u"chi_tra"_qs, u"eng"_qs}},
        {"own list wins and gets no English",
         QStringList{u"fr-FR"_qs},
         QStringList{u"zh-Hans"_qs},
         {u"chi_sim"_qs}},
    };
    for (const Case& c : cases) {
        if (c.stored) settings.set(&OCRSettings::recognitionLanguages, c.stored);
        engine->requests.clear();
        EXPECT_EQ(recognizer(c.own).recognizeText(pngOf({4, 4})).kind, OCROutcome::Kind::recognized)
            << c.name;
        ASSERT_EQ(engine->requests.size(), 1u) << c.name;
        EXPECT_EQ(engine->requests[0], c.expected) << c.name;
    }
}

TEST_F(TextRecognizerTest, TheSettingsListIsReadAfreshAtEveryCall)
{
    TextRecognizer shared = recognizer();
    EXPECT_EQ(shared.languagesInForce(), OCRLanguagePreference::defaultLanguages());
    settings.set(&OCRSettings::recognitionLanguages, QStringList{u"ja-JP"_qs});
    EXPECT_EQ(shared.languagesInForce(), (QStringList{u"ja-JP"_qs, u"en-US"_qs}));
    EXPECT_EQ(recognizer(QStringList{u"de-DE"_qs}).languagesInForce(), QStringList{u"de-DE"_qs});
}

TEST_F(TextRecognizerTest, WholeTextJoinsTheLinesOrFails)
{
    engine->lines = {{u"Hello"_qs, QRect(0, 0, 10, 5), 0.9f}, {u"World"_qs, QRect(0, 6, 10, 5), 0.8f}};
    EXPECT_EQ(recognizer().recognizeText(pngOf({20, 20})), OCROutcome::recognized(u"Hello\nWorld"_qs));

    engine->lines.clear();
    EXPECT_EQ(recognizer().recognizeText(pngOf({20, 20})), OCROutcome::recognized(QString()));

    EXPECT_EQ(recognizer().recognizeText(QByteArray("not an image at all")), OCROutcome::failed());
    EXPECT_EQ(recognizer().recognizeText(QByteArray()), OCROutcome::failed());

    engine->error = OCREngineError::failed;
    EXPECT_EQ(recognizer().recognizeText(pngOf({20, 20})), OCROutcome::failed());
}

TEST_F(TextRecognizerTest, UnavailableWithoutEngineAnswerOrInstalledLanguage)
{
    EXPECT_TRUE(recognizer().isAvailable());
    EXPECT_FALSE(recognizer(QStringList{u"de-DE"_qs}).isAvailable());
    EXPECT_EQ(recognizer(QStringList{u"de-DE"_qs}).recognizeText(pngOf({4, 4})), OCROutcome::failed());

    engine->installed = std::nullopt;
    EXPECT_FALSE(recognizer().isAvailable());
    EXPECT_EQ(recognizer().recognizeText(pngOf({4, 4})), OCROutcome::failed());
    EXPECT_TRUE(engine->requests.empty());
    EXPECT_EQ(recognizer().supportedLanguages(), OCRLanguagePreference::defaultLanguages());

    engine->installed = QStringList{u"eng"_qs, u"jpn"_qs};
    EXPECT_EQ(recognizer().supportedLanguages(), (QStringList{u"en-US"_qs, u"ja-JP"_qs}));
}

TEST_F(TextRecognizerTest, LinesGetUnitBoxesFromTheLowerLeftAndUnitConfidences)
{
    // A 200x100 image: a line at the top left and one at the bottom right.
    engine->lines = {{u"top"_qs, QRect(20, 10, 100, 20), 0.75f},
                     {u"bottom"_qs, QRect(100, 80, 100, 20), 1.5f},
                     {u"odd"_qs, QRect(-10, 90, 30, 30), -0.2f}};
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto lines = recognizer().recognizeLines(image);

    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, u"top"_qs);
    EXPECT_DOUBLE_EQ(lines[0].normalizedBox.x(), 0.1);
    EXPECT_DOUBLE_EQ(lines[0].normalizedBox.y(), 0.7);
    EXPECT_DOUBLE_EQ(lines[0].normalizedBox.width(), 0.5);
    EXPECT_DOUBLE_EQ(lines[0].normalizedBox.height(), 0.2);
    EXPECT_FLOAT_EQ(lines[0].confidence, 0.75f);

    EXPECT_EQ(lines[1].normalizedBox, QRectF(0.5, 0.0, 0.5, 0.2));
    EXPECT_FLOAT_EQ(lines[1].confidence, 1.0f);

    // Parts outside the image are cut off.
    EXPECT_EQ(lines[2].normalizedBox, QRectF(0.0, 0.0, 0.1, 0.1));
    EXPECT_FLOAT_EQ(lines[2].confidence, 0.0f);
}

TEST_F(TextRecognizerTest, EveryLineRecognitionWritesOneTimingLine)
{
    engine->lines = {{u"secret words"_qs, QRect(0, 0, 10, 10), 0.9f}};
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    recognizer().recognizeLines(image);

    engine->error = OCREngineError::failed;
    EXPECT_TRUE(recognizer(QStringList{u"en-US"_qs}).recognizeLines(image).empty());
    EXPECT_TRUE(recognizer().recognizeLines(QImage()).empty());

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 3);
    const QString prefix = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clock->now() * 1000))
                               .toString(u"yyyy-MM-dd HH:mm:ss.zzz"_qs) +
                           u" note  Tesseract recognizeLines: queued 0ms + perform 0ms ("_qs;
    for (const QString& line : lines) {
        EXPECT_TRUE(line.startsWith(prefix)) << line.toStdString();
        EXPECT_FALSE(line.contains(u"secret"_qs)) << "the log holds no recognised text";
    }
    EXPECT_TRUE(lines[0].endsWith(u"(64x32, 3 language(s), 1 line(s))"_qs)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u"(64x32, 1 language(s), 0 line(s))"_qs)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].endsWith(u"(0x0, 3 language(s), 0 line(s))"_qs)) << lines[2].toStdString();
}

// The history's text recognition names the clip's picture by its hash and reads the encoded bytes;
// Live Text names it by hash and full size and reads a bitmap, the picture itself or a reduced copy.
class TextRecognizerPictureTest : public TextRecognizerTest {
protected:
    TextRecognizerPictureTest()
    {
        pictures = std::make_shared<RecognitionCache>();
        // A 40x20 picture: one line in its upper half.
        engine->lines = {{u"Hello"_qs, QRect(0, 0, 40, 10), 0.8f}, {u"World"_qs, QRect(0, 10, 20, 10), 0.6f}};
    }

    static QImage bitmap(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    static RecognitionRequest request(const QString& hash, QSize size = {})
    {
        RecognitionRequest request;
        request.picture = RecognitionKey{hash, size};
        return request;
    }
    std::size_t reads()
    {
        std::lock_guard lock(engine->mutex);
        return engine->requests.size();
    }

    const QSize full{40, 20};
    const QByteArray png = pngOf(full);
    const std::vector<RecognizedLine> expectedLines{{u"Hello"_qs, QRectF(0, 0.5, 1, 0.5), 0.8f},
                                                    {u"World"_qs, QRectF(0, 0, 0.5, 0.5), 0.6f}};
};

TEST_F(TextRecognizerPictureTest, APictureIsReadOnceWhetherTheHistoryOrLiveTextAsksFirst)
{
    for (const bool historyFirst : {true, false}) {
        SCOPED_TRACE(historyFirst ? "history first" : "Live Text first");
        const QString hash = historyFirst ? u"aa01"_qs : u"bb02"_qs;
        const std::size_t before = reads();
        OCROutcome text;
        std::vector<RecognizedLine> lines;
        if (historyFirst) {
            text = recognizer().recognizeText(png, request(hash));
            lines = recognizer().recognizeLines(bitmap(full), request(hash, full));
        } else {
            lines = recognizer().recognizeLines(bitmap(full), request(hash, full));
            text = recognizer().recognizeText(png, request(hash));
        }
        EXPECT_EQ(reads(), before + 1);
        EXPECT_EQ(text, OCROutcome::recognized(u"Hello\nWorld"_qs));
        EXPECT_EQ(lines, expectedLines);
    }
    // Only the reading the engine did is in the log.
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(TextRecognizerPictureTest, TheBytesOfAPictureReadAlreadyAreNotDecodedAgain)
{
    // The bytes end where the pixels begin: decoding them fails, their size can still be read.
    const QByteArray header = png.left(png.indexOf("IDAT") + 4);
    EXPECT_EQ(recognizer().recognizeText(header, request(u"ee05"_qs)), OCROutcome::failed());
    EXPECT_EQ(reads(), 0u);

    // Once the picture's pixels were read under its name (a screenshot's card reads its own), the
    // history's recognition of the clip takes that reading without decoding the bytes.
    recognizer().recognizeLines(bitmap(full), request(u"ee05"_qs, full));
    ASSERT_EQ(reads(), 1u);
    EXPECT_EQ(recognizer().recognizeText(header, request(u"ee05"_qs)),
              OCROutcome::recognized(u"Hello\nWorld"_qs));
    EXPECT_EQ(reads(), 1u);
}

TEST_F(TextRecognizerPictureTest, OtherLanguagesOtherPicturesAndUnnamedImagesAreReadAgain)
{
    recognizer().recognizeText(png, request(u"aa01"_qs));
    ASSERT_EQ(reads(), 1u);

    recognizer(QStringList{u"en-US"_qs}).recognizeLines(bitmap(full), request(u"aa01"_qs, full));
    EXPECT_EQ(reads(), 2u) << "other languages";
    recognizer().recognizeLines(bitmap(full), request(u"cc03"_qs, full));
    EXPECT_EQ(reads(), 3u) << "another picture";
    recognizer().recognizeLines(bitmap(full));
    EXPECT_EQ(reads(), 4u) << "no picture named";

    // Without a picture cache nothing is shared.
    pictures.reset();
    recognizer().recognizeText(png, request(u"aa01"_qs));
    EXPECT_EQ(reads(), 5u);
}

TEST_F(TextRecognizerPictureTest, AReducedCopyTakesThePicturesReadingAndItsOwnIsKeptForTheCopyOnly)
{
    recognizer().recognizeText(png, request(u"aa01"_qs));
    ASSERT_EQ(reads(), 1u);
    // Unit boxes fit any size the picture is shown at.
    EXPECT_EQ(recognizer().recognizeLines(bitmap({20, 10}), request(u"aa01"_qs, full)), expectedLines);
    EXPECT_EQ(reads(), 1u);

    // A copy of a picture nobody has read yet is read for the preview; the history's recognition
    // still reads the picture itself.
    const std::vector<RecognizedLine> copyLines =
        recognizer().recognizeLines(bitmap({20, 10}), request(u"dd04"_qs, full));
    EXPECT_EQ(reads(), 2u);
    EXPECT_EQ(engine->imageSizes.back(), QSize(20, 10));
    // Shown again at that size, the copy's reading serves; at another size the copy is read anew.
    EXPECT_EQ(recognizer().recognizeLines(bitmap({20, 10}), request(u"dd04"_qs, full)), copyLines);
    EXPECT_EQ(reads(), 2u);
    recognizer().recognizeLines(bitmap({30, 15}), request(u"dd04"_qs, full));
    EXPECT_EQ(reads(), 3u);
    // The picture itself is read all the same, and from then on its reading is what the copy shows.
    engine->lines = {{u"Sharper"_qs, QRect(0, 0, 40, 20), 0.9f}};
    EXPECT_EQ(recognizer().recognizeText(png, request(u"dd04"_qs)), OCROutcome::recognized(u"Sharper"_qs));
    EXPECT_EQ(reads(), 4u);
    EXPECT_EQ(engine->imageSizes.back(), full);
    const std::vector<RecognizedLine> shown =
        recognizer().recognizeLines(bitmap({20, 10}), request(u"dd04"_qs, full));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"Sharper"_qs);
    EXPECT_EQ(reads(), 4u);
}

} // namespace tulvo::testing
