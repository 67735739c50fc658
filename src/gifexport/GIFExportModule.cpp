// The GIF export module's entry point (GIFExportModule.h).

#include "gifexport/GIFExportModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::gifexport_module::Functions* tulvo_gifexport_functions()
{
    static_assert(std::is_same_v<decltype(&tulvo_gifexport_functions), tulvo::gifexport_module::Entry>);
    static const tulvo::gifexport_module::Functions functions{
        &tulvo::GIFExporter::exportMovie,
    };
    return &functions;
}
