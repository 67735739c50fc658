#include "syncdata/SodiumRuntime.h"

#include <QtGlobal>

#include <sodium.h>

namespace tulvo::sodium {

void ensureInitialized()
{
    // sodium_init is safe to call again and from several threads; it fails only when the system's
    // random source cannot be opened, and nothing here can work without it.
    static const bool ready = sodium_init() >= 0;
    if (!ready) qFatal("libsodium could not be initialised: no secure random source");
}

} // namespace tulvo::sodium
