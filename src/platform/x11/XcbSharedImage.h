#pragma once

// Reading root-window pixels through MIT-SHM, shared by the display grabs and the scrolling
// capture's region stream. Private to this folder, like XcbSupport.h.

#include "platform/x11/XcbImageConversion.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace tulvo::xcb_support {

// How the server lays out the pixels of the root window in a ZPixmap image.
std::optional<PixelLayout> rootPixelLayout(const xcb_setup_t* setup, const xcb_screen_t* screen);

// Whether the server offers MIT-SHM (it answers its version query).
bool offersSharedMemory(xcb_connection_t* connection);

// A shared-memory segment the server writes one image into; detached and freed when it goes.
class SharedImage {
public:
    // A segment of `size` bytes attached by the server over `connection` (which must outlive it);
    // null when the segment cannot be made or the server cannot attach it (a remote display, another
    // user's server).
    static std::unique_ptr<SharedImage> attach(xcb_connection_t* connection, std::size_t size);

    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    xcb_shm_seg_t segment() const { return m_segment; }
    const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(m_address); }
    std::size_t size() const { return m_size; }

private:
    SharedImage(xcb_connection_t* connection, void* address, std::size_t size)
        : m_connection(connection), m_address(address), m_size(size)
    {
    }

    xcb_connection_t* m_connection;
    void* m_address;
    std::size_t m_size;
    xcb_shm_seg_t m_segment = 0;
};

} // namespace tulvo::xcb_support
