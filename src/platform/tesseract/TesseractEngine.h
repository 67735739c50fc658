#pragma once

// The recognition engine over Tesseract 5. Every recognition loads its own engine instance, so calls
// from several threads never share one. The language data are found where Tesseract looks for them
// (TESSDATA_PREFIX, else the library's built-in folder) unless a folder is given.

#include "platform/OCREngine.h"

namespace tulvo {

class TesseractEngine final : public OCREngine {
public:
    // `dataPath`: the folder holding the "*.traineddata" files; empty for Tesseract's own choice.
    explicit TesseractEngine(QString dataPath = {});

    std::optional<QStringList> installedLanguages() override;
    std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages) override;

private:
    QString m_dataPath;
};

} // namespace tulvo
