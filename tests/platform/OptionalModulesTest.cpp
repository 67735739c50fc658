// Text recognition and code reading as the application has them: the real modules loaded by path
// through the loader on the first question (and not before), and the features' answers when the
// modules are not installed.

#include "platform/OptionalModules.h"
#include "core/ModuleLoader.h"
#include "fakes/LogCapture.h"
#include "fakes/WidgetTestApplication.h"
#include "platform/ModuleCodeDetector.h"
#include "platform/ModuleOCREngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace optional_modules_test {

// A line of black text on white.
QImage textImage(const QString& text)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 80, metrics.height() + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(40, 40 + metrics.ascent(), text);
    return image;
}

// A QR code of `text` on white, 8 pixels a module.
QImage qrImage(const std::wstring& text)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).encode(text, 0, 0);
    constexpr int scale = 8, margin = 32;
    QImage image(matrix.width() * scale + 2 * margin, matrix.height() * scale + 2 * margin,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            if (matrix.get(x, y))
                painter.fillRect(margin + x * scale, margin + y * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

} // namespace optional_modules_test

namespace omt = optional_modules_test;

TEST(OptionalModules, TheRealModulesAreLoadedByTheFirstQuestionAndAnswerIt)
{
    widgetApplication();
    auto loader = std::make_shared<ModuleLoader>(QStringLiteral(TULVO_MODULE_DIR));
    ModuleOCREngine engine(loader);
    ModuleCodeDetector detector(loader);
    EXPECT_TRUE(loader->loadedModules().isEmpty()) << "nothing is loaded before it is wanted";

    const auto languages = engine.installedLanguages();
    ASSERT_TRUE(languages.has_value());
    ASSERT_TRUE(languages->contains(u"eng"_qs));
    EXPECT_EQ(loader->loadedModules(), QStringList{QString::fromLatin1(optional_modules::textRecognition)});
    const auto lines = engine.recognize(omt::textImage(u"Harvest moon"_qs), {u"eng"_qs}, {});
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->front().text, u"Harvest moon"_qs);

    const std::vector<DetectedCode> codes = detector.detectCodes(omt::qrImage(L"https://tulvo.app/m"));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front().text, u"https://tulvo.app/m"_qs);
    EXPECT_EQ(codes.front().format, u"QRCode"_qs);
    EXPECT_EQ(loader->loadedModules().size(), 2);

    // A module that is there but lacks the entry asked for.
    const auto missingEntry =
        loader->resolve(QString::fromLatin1(optional_modules::codeReading), "tulvo_nothing");
    ASSERT_FALSE(missingEntry.has_value());
    EXPECT_EQ(missingEntry.error(), ModuleLoadError::noEntry);
}

TEST(OptionalModules, WithoutTheModulesRecognitionIsUnavailableAndImagesHaveNoCodes)
{
    widgetApplication();
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    auto loader = std::make_shared<ModuleLoader>(empty.path());
    ModuleOCREngine engine(loader);
    ModuleCodeDetector detector(loader);
    LogCapture log(u"tulvo.modules"_qs);

    EXPECT_EQ(engine.installedLanguages(), std::nullopt);
    const auto lines = engine.recognize(omt::textImage(u"Harvest moon"_qs), {u"eng"_qs}, {});
    ASSERT_FALSE(lines.has_value());
    EXPECT_EQ(lines.error(), OCREngineError::unavailable);
    EXPECT_TRUE(detector.detectCodes(omt::qrImage(L"https://tulvo.app/m")).empty());

    EXPECT_TRUE(loader->loadedModules().isEmpty());
    const std::vector<QString> logged = log.lines();
    ASSERT_EQ(logged.size(), 2u) << "one line for each missing module";
    EXPECT_TRUE(logged[0].contains(QString::fromLatin1(optional_modules::textRecognition)));
    EXPECT_TRUE(logged[1].contains(QString::fromLatin1(optional_modules::codeReading)));
}

} // namespace tulvo::testing
