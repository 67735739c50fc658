#include "core/FreedMemory.h"

#include <malloc.h>

namespace tulvo {

bool returnFreedMemoryPromptly()
{
#if defined(__GLIBC__)
    // Setting either threshold turns glibc's adjustment off; both are set so neither keeps a value
    // the adjustment raised before this call. 128 KiB is glibc's own default for both.
    constexpr int kThreshold = 128 * 1024;
    return ::mallopt(M_MMAP_THRESHOLD, kThreshold) == 1 && ::mallopt(M_TRIM_THRESHOLD, kThreshold) == 1;
#else
    return true;
#endif
}

} // namespace tulvo
