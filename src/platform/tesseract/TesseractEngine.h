#pragma once

// The recognition engine over Tesseract 5. Loading the models of a set of languages costs seconds
// and about a hundred megabytes, reading an image far less, so the engine keeps one model loaded on
// a thread of its own (RecognitionThread) and every recognition, from whichever thread it is asked,
// runs there; calls from several threads wait for each other. The model is loaded on first use,
// loaded anew when the languages change, and let go once no image was read for `kModelIdleRelease`
// seconds. A recognition whose caller stops it ends within a word or so of Tesseract's reading (its
// progress monitor asks), not at the end of the page. The language data are found where Tesseract looks for
// them (TESSDATA_PREFIX, else the library's built-in folder) unless a folder is given.

#include "platform/OCREngine.h"

#include <QImage>

#include <memory>

namespace tulvo {

class Clock;
class RecognitionThread;

class TesseractEngine final : public OCREngine {
public:
    // Copies come in bursts; a model kept this long serves the next one without loading again.
    static constexpr double kModelIdleRelease = 30.0;
    // A page still being read after this long is given up (it fails): nobody waits longer for a
    // page's text, and a dense page (tens of thousands of small glyphs take a minute and more) would
    // hold up every recognition queued behind it. Counts the reading of words, after the layout.
    static constexpr double kPageTimeLimit = 20.0;

    // `dataPath`: the folder holding the "*.traineddata" files; empty for Tesseract's own choice.
    // `clock` times the release of an unused model; without one the engine uses the system clock.
    // `pageTimeLimit`: seconds, as kPageTimeLimit.
    explicit TesseractEngine(QString dataPath = {}, std::shared_ptr<const Clock> clock = nullptr,
                             double pageTimeLimit = kPageTimeLimit);
    ~TesseractEngine() override;

    std::optional<QStringList> installedLanguages() override;
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages, std::stop_token stop) override;

private:
    QString m_dataPath;
    std::unique_ptr<RecognitionThread> m_thread;
};

namespace tesseract_engine_detail {

// The rows of a picture flattened and converted at a time.
inline constexpr int kGreyBandRows = 64;

// What Tesseract reads of `image`: one grey byte per pixel, without transparency (transparent
// parts count as white paper), with the image's resolution. Made a band of rows at a time, so that
// only the grey bitmap is of the picture's size. Null when it cannot be made.
QImage opaqueGrey(const QImage& image);

} // namespace tesseract_engine_detail

} // namespace tulvo
