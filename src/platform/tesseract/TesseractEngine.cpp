#include "platform/tesseract/TesseractEngine.h"

#include "core/Clock.h"
#include "platform/tesseract/RecognitionThread.h"

#include <QFile>
#include <QPainter>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace tulvo {

namespace tesseract_engine_detail {

// Tesseract's deleter-aware text: the engine allocates, we free with delete[].
QString takeText(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? QString::fromUtf8(owned.get()) : QString();
}

QImage opaqueGrey(const QImage& image)
{
    if (image.isNull()) return {};
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (grey.isNull()) return {};
    grey.setDotsPerMeterX(image.dotsPerMeterX());
    grey.setDotsPerMeterY(image.dotsPerMeterY());
    const bool alpha = image.hasAlphaChannel();
    // A band of rows at a time: converting or flattening a large picture whole (a region of an 8K
    // display is 50 MB) holds another copy of its size beside it.
    for (int top = 0; top < image.height(); top += kGreyBandRows) {
        const int rows = std::min(kGreyBandRows, image.height() - top);
        QImage band = image.copy(0, top, image.width(), rows);
        if (alpha) {
            QImage flat(band.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            {
                QPainter painter(&flat);
                painter.drawImage(0, 0, band);
            }
            band = std::move(flat);
        }
        const QImage greyBand = band.convertToFormat(QImage::Format_Grayscale8);
        if (greyBand.isNull()) return {};
        for (int y = 0; y < rows; ++y)
            std::copy_n(greyBand.constScanLine(y), image.width(), grey.scanLine(top + y));
    }
    return grey;
}

// Dots per inch as the image records it, within what Tesseract expects; 96 (a screen) otherwise.
int resolution(const QImage& image)
{
    const double dpi = image.dotsPerMeterX() * 0.0254;
    if (!std::isfinite(dpi) || dpi < 70 || dpi > 2400) return 96;
    return static_cast<int>(std::lround(dpi));
}

} // namespace tesseract_engine_detail

// The models of one set of languages, loaded once and used for image after image.
class TesseractModel final : public RecognitionModel {
public:
    static std::expected<std::unique_ptr<RecognitionModel>, OCREngineError>
    load(const QString& dataPath, const QStringList& languages, double pageTimeLimit)
    {
        auto model = std::make_unique<TesseractModel>();
        model->m_pageTimeLimit = pageTimeLimit;
        const QByteArray path = QFile::encodeName(dataPath);
        const QByteArray languageList = languages.join(u'+').toUtf8();
        if (model->m_api.Init(dataPath.isEmpty() ? nullptr : path.constData(), languageList.constData(),
                              tesseract::OEM_DEFAULT) != 0)
            return std::unexpected(OCREngineError::unavailable);
        return model;
    }

    ~TesseractModel() override { m_api.End(); }

    std::expected<std::vector<OCREngineLine>, OCREngineError> recognize(const QImage& image,
                                                                        std::stop_token stop) override;

private:
    tesseract::TessBaseAPI m_api;
    double m_pageTimeLimit = TesseractEngine::kPageTimeLimit;
};

std::expected<std::vector<OCREngineLine>, OCREngineError> TesseractModel::recognize(const QImage& image,
                                                                                    std::stop_token stop)
{
    // Tesseract shares the work of a recognition among OpenMP threads, one per core, that spin while
    // they wait for each other. Next to other busy threads (another program) the team mostly waits for
    // its slowest member, and a recognition takes tens of times as long, while on one thread it is
    // about as fast as on all. So each recognition keeps to the thread that runs it.
    omp_set_max_active_levels(0);

    const QImage grey = tesseract_engine_detail::opaqueGrey(image);
    if (grey.isNull()) return std::unexpected(OCREngineError::failed);
    // What one page leaves behind (its results, and what the classifier learnt from it) goes before
    // the next: every image is read as by a freshly loaded engine.
    struct PageEnd {
        tesseract::TessBaseAPI& api;
        ~PageEnd()
        {
            api.Clear();
            api.ClearAdaptiveClassifier();
        }
    } pageEnd{m_api};
    m_api.SetPageSegMode(tesseract::PSM_AUTO);
    m_api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    m_api.SetSourceResolution(tesseract_engine_detail::resolution(image));
    // Past the limit Tesseract stops reading words and reports the page as failed.
    tesseract::ETEXT_DESC monitor;
    monitor.set_deadline_msecs(static_cast<std::int32_t>(std::clamp(m_pageTimeLimit * 1000.0, 1.0, 1e9)));
    // Asked between words: a stopped recognition ends there.
    monitor.cancel_this = &stop;
    monitor.cancel = [](void* token, int) {
        return static_cast<const std::stop_token*>(token)->stop_requested();
    };
    const bool read = m_api.Recognize(&monitor) == 0;
    if (stop.stop_requested()) return std::unexpected(OCREngineError::cancelled);
    if (!read) return std::unexpected(OCREngineError::failed);

    std::vector<OCREngineLine> lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(m_api.GetIterator());
    if (iterator) {
        constexpr auto level = tesseract::RIL_TEXTLINE;
        do {
            if (iterator->Empty(level)) continue;
            const QString text = tesseract_engine_detail::takeText(iterator->GetUTF8Text(level)).trimmed();
            if (text.isEmpty()) continue;
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!iterator->BoundingBox(level, &left, &top, &right, &bottom)) continue;
            const float confidence = std::clamp(iterator->Confidence(level) / 100.0f, 0.0f, 1.0f);
            lines.push_back(
                OCREngineLine{text, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), confidence});
        } while (iterator->Next(level));
    }
    return lines;
}

TesseractEngine::TesseractEngine(QString dataPath, std::shared_ptr<const Clock> clock, double pageTimeLimit)
    : m_dataPath(std::move(dataPath))
{
    if (!clock) clock = std::make_shared<SystemClock>();
    m_thread = std::make_unique<RecognitionThread>(
        [dataPath = m_dataPath, pageTimeLimit](const QStringList& languages) {
            return TesseractModel::load(dataPath, languages, pageTimeLimit);
        },
        std::move(clock), kModelIdleRelease);
}

TesseractEngine::~TesseractEngine() = default;

std::optional<QStringList> TesseractEngine::installedLanguages()
{
    const QByteArray path = QFile::encodeName(m_dataPath);
    tesseract::TessBaseAPI api;
    // No language: only finds the data folder, without loading any model.
    if (api.Init(m_dataPath.isEmpty() ? nullptr : path.constData(), "", tesseract::OEM_DEFAULT) != 0)
        return std::nullopt;
    std::vector<std::string> names;
    api.GetAvailableLanguagesAsVector(&names);
    api.End();
    QStringList result;
    for (const std::string& name : names) {
        // "osd" holds orientation data, not a language.
        if (name != "osd") result.append(QString::fromStdString(name));
    }
    result.sort();
    return result;
}

std::expected<std::vector<OCREngineLine>, OCREngineError>
TesseractEngine::recognize(const QImage& image, const QStringList& languages, std::stop_token stop)
{
    if (languages.isEmpty()) return std::unexpected(OCREngineError::unavailable);
    if (image.isNull()) return std::unexpected(OCREngineError::failed);
    return m_thread->recognize(image, languages, std::move(stop));
}

} // namespace tulvo
