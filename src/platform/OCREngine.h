#pragma once

// The text-recognition engine under the recognizer: it reads the lines of a bitmap in the given
// languages, and says which languages it has data for. The recognizer decides which languages to
// ask for, converts the geometry and reports; the engine only recognises.
//
// Implementations are safe to call from several threads at once and block while they work.

#include "core/NameTable.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

// One line as the engine reads it.
struct OCREngineLine {
    QString text;
    // In pixels of the image, origin at the top left.
    QRect box;
    // From 0 (a guess) to 1 (certain).
    float confidence = 0;

    bool operator==(const OCREngineLine&) const = default;
};

enum class OCREngineError {
    unavailable, // the engine or a requested language could not be loaded
    failed,      // the engine could not read the image
    cancelled,   // the caller stopped the recognition before it ended
};

inline constexpr auto kOCREngineErrorNames = makeNameTable<OCREngineError>({
    {OCREngineError::unavailable, u"unavailable"},
    {OCREngineError::failed, u"failed"},
    {OCREngineError::cancelled, u"cancelled"},
});
constexpr const auto& nameTable(std::type_identity<OCREngineError>)
{
    return kOCREngineErrorNames;
}

class OCREngine {
public:
    virtual ~OCREngine() = default;

    // The engine's names of the languages it has data for ("eng", "chi_sim", ...), sorted; nothing
    // when the engine cannot be asked at all.
    virtual std::optional<QStringList> installedLanguages() = 0;
    // The lines of the image in reading order, read in the given languages (engine names, the first
    // one primary; never empty). Lines without text are left out. Once `stop` is requested the
    // recognition ends soon, wherever it is, with `cancelled`.
    virtual std::expected<std::vector<OCREngineLine>, OCREngineError>
    recognize(const QImage& image, const QStringList& languages, std::stop_token stop) = 0;

protected:
    OCREngine() = default;
    OCREngine(const OCREngine&) = default;
    OCREngine& operator=(const OCREngine&) = default;
};

} // namespace tulvo
