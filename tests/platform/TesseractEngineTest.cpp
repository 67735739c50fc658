#include "platform/tesseract/TesseractEngine.h"
#include "core/Clock.h"
#include "ocr/TextRecognizer.h"

#include "fakes/LargeAllocationWatch.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace tulvo::testing {

namespace tesseract_engine_test {

// Painting text needs the one GUI application object of the process; made on first use.
void ensureGuiApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tulvo_platform_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

struct RenderedText {
    QImage image;
    // Where each line was painted, in pixels.
    std::vector<QRect> lineRects;
};

// Black lines of text on white (or on nothing, for a transparent image), 40 px apart from the edges.
RenderedText render(const QStringList& lines, const QFont& font, bool transparent = false)
{
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height() * 3 / 2;
    RenderedText rendered{QImage(width + 80, lineHeight * static_cast<int>(lines.size()) + 80,
                                 transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32),
                          {}};
    rendered.image.fill(transparent ? Qt::transparent : Qt::white);
    QPainter painter(&rendered.image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int baseline = 40 + static_cast<int>(i) * lineHeight + metrics.ascent();
        painter.drawText(40, baseline, lines[i]);
        rendered.lineRects.push_back(metrics.tightBoundingRect(lines[i]).translated(40, baseline));
    }
    return rendered;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QFont latinFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    return font;
}

// A family that has Chinese glyphs, if one is installed.
std::optional<QString> chineseFamily()
{
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese)) return family;
    }
    return std::nullopt;
}

QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

// The pixel rectangle of a unit box with the origin at the lower left.
QRectF pixelRect(const QRectF& unit, const QSize& size)
{
    return QRectF(unit.x() * size.width(), (1.0 - unit.y() - unit.height()) * size.height(),
                  unit.width() * size.width(), unit.height() * size.height());
}

} // namespace tesseract_engine_test

using namespace tesseract_engine_test;

class TesseractEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }

    std::shared_ptr<TesseractEngine> engine = std::make_shared<TesseractEngine>();
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
};

// What Tesseract is given is the picture flattened on white and made grey, as a whole picture
// would be, band edges included; and for a region of an 8K display it is made beside the picture
// without another copy of its pixels (50 MB at 5000 x 2500).
using test_memory::LargeAllocationWatch;

TEST(TesseractGreyTest, APictureIsFlattenedOnWhiteAndMadeGreyWithoutACopyOfItsSize)
{
    QImage picture(301, 3 * tesseract_engine_detail::kGreyBandRows + 5, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x % 256, (y * 3) % 256, (x + y) % 256, (x * 7 + y) % 256));
    QImage whole(picture.size(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.drawImage(0, 0, picture);
    }
    const QImage expected = whole.convertToFormat(QImage::Format_Grayscale8);
    const QImage grey = tesseract_engine_detail::opaqueGrey(picture);
    ASSERT_EQ(grey.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(grey, expected);
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(tesseract_engine_detail::opaqueGrey(opaque), opaque.convertToFormat(QImage::Format_Grayscale8));
    EXPECT_TRUE(tesseract_engine_detail::opaqueGrey(QImage()).isNull());

    if (!LargeAllocationWatch::available()) GTEST_SKIP() << "the memory needs the sanitizer's allocator";
    QImage region(5000, 2500, QImage::Format_ARGB32);
    region.fill(qRgba(10, 200, 30, 255));
    long long peak = 0;
    {
        const LargeAllocationWatch watch;
        const QImage large = tesseract_engine_detail::opaqueGrey(region);
        peak = watch.peak();
        ASSERT_EQ(large.size(), region.size());
        QImage one(1, 1, QImage::Format_RGB32);
        one.fill(qRgb(10, 200, 30));
        EXPECT_EQ(large.pixel(4999, 2499), one.convertToFormat(QImage::Format_Grayscale8).pixel(0, 0));
    }
    const long long greyBytes = 5000LL * 2500;
    EXPECT_LT(peak, greyBytes + region.sizeInBytes() / 5)
        << "held " << peak / 1e6 << " MB for a grey bitmap of " << greyBytes / 1e6 << " MB";
}

TEST_F(TesseractEngineTest, FindsTheInstalledLanguageData)
{
    const auto installed = engine->installedLanguages();
    ASSERT_TRUE(installed);
    for (const char* name : {"eng", "chi_sim", "chi_tra"})
        EXPECT_TRUE(installed->contains(QString::fromLatin1(name))) << name;

    // A data folder without models: the engine answers, but has no language.
    QTemporaryDir empty;
    TesseractEngine nowhere(empty.path());
    EXPECT_EQ(nowhere.installedLanguages(), QStringList{});
    TextRecognizer recognizer(std::make_shared<TesseractEngine>(empty.path()), clock,
                              QStringList{u"en-US"_qs});
    EXPECT_FALSE(recognizer.isAvailable());
    EXPECT_EQ(recognizer.recognizeText(png(render({u"Hello"_qs}, latinFont()).image)), OCROutcome::failed());
}

TEST_F(TesseractEngineTest, ReadsTwoEnglishLinesWithTheirBoxes)
{
    const RenderedText rendered = render({u"Hello Tulvo"_qs, u"2026"_qs}, latinFont());
    QTemporaryDir logs;
    TextRecognizer recognizer(engine, clock, QStringList{u"en-US"_qs},
                              TextRecognizerEnvironment{nullptr, logs.path(), nullptr});

    EXPECT_EQ(recognizer.recognizeText(png(rendered.image)), OCROutcome::recognized(u"Hello Tulvo\n2026"_qs));

    const auto lines = recognizer.recognizeLines(rendered.image);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, u"Hello Tulvo"_qs);
    EXPECT_EQ(lines[1].text, u"2026"_qs);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GT(lines[i].confidence, 0.5f);
        EXPECT_LE(lines[i].confidence, 1.0f);
        // The box found covers the painted text, give or take a few pixels.
        const QRectF found = pixelRect(lines[i].normalizedBox, rendered.image.size());
        const QRectF painted = rendered.lineRects[i];
        EXPECT_NEAR(found.left(), painted.left(), 6) << i;
        EXPECT_NEAR(found.right(), painted.right(), 6) << i;
        EXPECT_NEAR(found.top(), painted.top(), 8) << i;
        EXPECT_NEAR(found.bottom(), painted.bottom(), 8) << i;
    }
    // The origin is at the lower left: the first line is the higher one.
    EXPECT_GT(lines[0].normalizedBox.y(), lines[1].normalizedBox.bottom());
}

TEST_F(TesseractEngineTest, ReadsWithTheDefaultLanguagesAndOnTransparentImages)
{
    const RenderedText rendered = render({u"Hello Tulvo"_qs, u"2026"_qs}, latinFont(), true);
    // Zh-Hans, zh-Hant and en-US, as the program recognises by default.
    TextRecognizer recognizer(engine, clock, QStringList{u"zh-Hans"_qs, u"zh-Hant"_qs, u"en-US"_qs});
    EXPECT_EQ(recognizer.recognizeText(png(rendered.image)), OCROutcome::recognized(u"Hello Tulvo\n2026"_qs));
}

TEST_F(TesseractEngineTest, ReadsChineseLines)
{
    const auto family = chineseFamily();
    ASSERT_TRUE(family) << "no font with Chinese glyphs is installed (Debian: fonts-noto-cjk)";
    QFont font(*family);
    font.setPixelSize(56);
    const RenderedText rendered = render({u"中文识别"_qs, u"你好世界"_qs}, font);
    TextRecognizer recognizer(engine, clock, QStringList{u"zh-Hans"_qs});

    const OCROutcome outcome = recognizer.recognizeText(png(rendered.image));
    ASSERT_EQ(outcome.kind, OCROutcome::Kind::recognized);
    EXPECT_EQ(withoutSpaces(outcome.text), u"中文识别\n你好世界"_qs);

    const auto lines = recognizer.recognizeLines(rendered.image);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(withoutSpaces(lines[1].text), u"你好世界"_qs);
    EXPECT_GT(lines[0].normalizedBox.y(), lines[1].normalizedBox.bottom());
}

TEST_F(TesseractEngineTest, APageOutlastingItsTimeLimitFails)
{
    QStringList many;
    for (int line = 0; line < 16; ++line)
        many.append(u"Invoice %1 paid on time with thanks"_qs.arg(2041 + line));
    QFont font = latinFont();
    font.setPixelSize(20);
    const QImage page = render(many, font).image;
    const QStringList english{u"eng"_qs};

    // The limit is far shorter than reading even one word takes.
    TesseractEngine hurried({}, clock, 0.001);
    EXPECT_EQ(hurried.recognize(page, english, {}), std::unexpected(OCREngineError::failed));
    // With the program's limit the same page is read whole.
    const auto read = engine->recognize(page, english, {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 16u);
}

TEST_F(TesseractEngineTest, BlankImagesAndNonImages)
{
    TextRecognizer recognizer(engine, clock, QStringList{u"en-US"_qs});
    QImage blank(300, 120, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The engine stays loaded from image to image, but nothing of one page is left for the next.
    EXPECT_EQ(recognizer.recognizeText(png(render({u"Hello Tulvo"_qs}, latinFont()).image)),
              OCROutcome::recognized(u"Hello Tulvo"_qs));
    EXPECT_EQ(recognizer.recognizeText(png(blank)), OCROutcome::recognized(QString()));
    EXPECT_TRUE(recognizer.recognizeLines(blank).empty());
    EXPECT_EQ(recognizer.recognizeText(QByteArray("\x89PNG broken")), OCROutcome::failed());
}

TEST_F(TesseractEngineTest, RecognitionsMayOverlapAcrossThreads)
{
    const QByteArray first = png(render({u"Hello Tulvo"_qs}, latinFont()).image);
    const QByteArray second = png(render({u"Clipboard 2026"_qs}, latinFont()).image);
    TextRecognizer recognizer(engine, clock, QStringList{u"en-US"_qs});
    std::vector<std::future<OCROutcome>> runs;
    for (int i = 0; i < 4; ++i)
        runs.push_back(std::async(std::launch::async,
                                  [&, i] { return recognizer.recognizeText(i % 2 ? second : first); }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(runs[i].get(), OCROutcome::recognized(i % 2 ? u"Clipboard 2026"_qs : u"Hello Tulvo"_qs))
            << i;
}

} // namespace tulvo::testing
