// The code-reading module's entry point (platform/OptionalModules.h).

#include "platform/OptionalModules.h"
#include "platform/zxing/ZXingCodeDetector.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT tulvo::CodeDetecting* tulvo_make_code_detector()
{
    static_assert(
        std::is_same_v<decltype(&tulvo_make_code_detector), tulvo::optional_modules::MakeCodeDetector>);
    return new tulvo::ZXingCodeDetector();
}
