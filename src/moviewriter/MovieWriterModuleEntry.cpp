// The movie writing module's entry point (MovieWriterModule.h).

#include "moviewriter/MovieRemuxer.h"
#include "moviewriter/MovieWriterModule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT const tulvo::moviewriter_module::Functions* tulvo_moviewriter_functions()
{
    static_assert(std::is_same_v<decltype(&tulvo_moviewriter_functions), tulvo::moviewriter_module::Entry>);
    static const tulvo::moviewriter_module::Functions functions{
        &tulvo::MovieWriter::create,
        &tulvo::MovieRemuxer::remuxToMP4,
    };
    return &functions;
}
