// The web engine module's entry point (WebEngineModule.h).

#include "pinlink/QtWebPage.h"
#include "pinlink/WebEngineModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::webengine_module::Functions* tulvo_webengine_functions()
{
    static_assert(std::is_same_v<decltype(&tulvo_webengine_functions), tulvo::webengine_module::Entry>);
    static const tulvo::webengine_module::Functions functions{&tulvo::QtWebPage::make};
    return &functions;
}
