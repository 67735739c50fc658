#include "platform/x11/XcbSharedImage.h"

#include "platform/x11/XcbSupport.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

namespace tulvo::xcb_support {

std::optional<PixelLayout> rootPixelLayout(const xcb_setup_t* setup, const xcb_screen_t* screen)
{
    const xcb_visualtype_t* visual = findVisual(setup, screen->root_visual);
    if (!visual) return std::nullopt;
    return pixelLayout(setup, *visual, screen->root_depth);
}

bool offersSharedMemory(xcb_connection_t* connection)
{
    const auto* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present) return false;
    const Owned<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    return version != nullptr;
}

std::unique_ptr<SharedImage> SharedImage::attach(xcb_connection_t* connection, std::size_t size)
{
    // Owner-only: a server of the same user attaches it, anyone else gets nothing to read.
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return nullptr;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    // Its pages made at once rather than one fault at a time as the server fills them (a large
    // share of a first grab's time); a kernel without this leaves them to the faults.
    madvise(address, size, MADV_POPULATE_WRITE);
    std::unique_ptr<SharedImage> shared(new SharedImage(connection, address, size));
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    Owned<xcb_generic_error_t> error(
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, std::uint32_t(id), 0)));
    // The segment is freed once both sides have detached; a server that did not attach never will.
    shmctl(id, IPC_RMID, nullptr);
    if (error || xcb_connection_has_error(connection)) return nullptr;
    shared->m_segment = segment;
    return shared;
}

SharedImage::~SharedImage()
{
    if (m_segment != 0) {
        xcb_shm_detach(m_connection, m_segment);
        xcb_flush(m_connection);
    }
    shmdt(m_address);
}

} // namespace tulvo::xcb_support
