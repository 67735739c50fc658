#pragma once

// Sets the process's umask for as long as the object lives, for the tests of the modes files and
// folders are made with.

#include <sys/stat.h>
#include <sys/types.h>

namespace tulvo {

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : m_previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(m_previous); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_previous;
};

} // namespace tulvo
