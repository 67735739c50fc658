// The text-recognition module's entry point (platform/OptionalModules.h).

#include "platform/OptionalModules.h"
#include "platform/tesseract/TesseractEngine.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT tulvo::OCREngine* tulvo_make_ocr_engine()
{
    static_assert(std::is_same_v<decltype(&tulvo_make_ocr_engine), tulvo::optional_modules::MakeOCREngine>);
    return new tulvo::TesseractEngine();
}
