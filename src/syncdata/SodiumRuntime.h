#pragma once

// libsodium is made ready once before its first use, from whichever thread gets there first.

namespace tulvo::sodium {

void ensureInitialized();

} // namespace tulvo::sodium
