#pragma once

// The buffers a stream reads its frames into and hands them on in, so that a frame reaches whoever
// takes it without a copy: a buffer is read into again only once the last copy of the frame made
// over it is gone (the writer has encoded it), never while it is still being read. Private to this
// folder, like XcbSupport.h.

#include <QImage>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tulvo::xcb_support {

template <class Buffer> class FrameBufferPool : public std::enable_shared_from_this<FrameBufferPool<Buffer>> {
public:
    using Make = std::function<std::unique_ptr<Buffer>()>;
    // What a frame over a buffer is made with: an image over the buffer that calls
    // `release(releaseInfo)` once its last copy is gone, or a null image (and no call) when it cannot.
    using MakeImage = std::function<QImage(Buffer&, QImageCleanupFunction release, void* releaseInfo)>;

    // Makes buffers with `make` as they are wanted, never more than `capacity`. `keepAlive` (the
    // connection a buffer is detached on) is let go of after the last buffer.
    static std::shared_ptr<FrameBufferPool> create(std::size_t capacity, Make make,
                                                   std::shared_ptr<const void> keepAlive = {})
    {
        return std::shared_ptr<FrameBufferPool>(
            new FrameBufferPool(capacity, std::move(make), std::move(keepAlive)));
    }

    // A frame over a buffer no other frame holds, made by `makeImage`: an idle buffer, or a new one
    // while fewer than the capacity exist. A null image when every buffer is held by a frame still
    // on its way (or a new buffer or the image cannot be made). The pool lives on until the last
    // frame over one of its buffers is gone, on whichever thread lets go of it.
    QImage frame(const MakeImage& makeImage)
    {
        std::unique_ptr<Buffer> buffer = take();
        if (!buffer) return {};
        auto lease = std::make_unique<Lease>(Lease{this->shared_from_this(), std::move(buffer)});
        QImage image = makeImage(*lease->buffer, &FrameBufferPool::release, lease.get());
        if (image.isNull()) {
            give(std::move(lease->buffer));
            return {};
        }
        // The image gives it back.
        lease.release();
        return image;
    }

    // Makes buffers until `count` of them (at most the capacity) exist and hands each new one to
    // `prepare` (which reads into it once, so that its memory is there before the first frame that
    // wants it). A stream does this before its frame clock starts: a large buffer first made or
    // first touched on a turn makes that turn late. The buffers made stay idle.
    void prepare(std::size_t count, const std::function<void(Buffer&)>& prepare)
    {
        std::vector<std::unique_ptr<Buffer>> made;
        while (this->made() < count)
            if (std::unique_ptr<Buffer> buffer = makeMissing()) {
                prepare(*buffer);
                made.push_back(std::move(buffer));
            } else {
                break;
            }
        for (auto& buffer : made)
            give(std::move(buffer));
    }

    std::size_t capacity() const { return m_capacity; }
    // The buffers made so far.
    std::size_t made() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_made;
    }

private:
    struct Lease {
        std::shared_ptr<FrameBufferPool> pool;
        std::unique_ptr<Buffer> buffer;
    };

    FrameBufferPool(std::size_t capacity, Make make, std::shared_ptr<const void> keepAlive)
        : m_keepAlive(std::move(keepAlive)), m_capacity(capacity), m_make(std::move(make))
    {
    }

    static void release(void* info)
    {
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        lease->pool->give(std::move(lease->buffer));
    }

    std::unique_ptr<Buffer> take()
    {
        {
            const std::scoped_lock lock(m_mutex);
            if (!m_idle.empty()) {
                std::unique_ptr<Buffer> buffer = std::move(m_idle.back());
                m_idle.pop_back();
                return buffer;
            }
        }
        return makeMissing();
    }

    // A new buffer while fewer than the capacity exist; null when there are enough or it cannot
    // be made.
    std::unique_ptr<Buffer> makeMissing()
    {
        const std::scoped_lock lock(m_mutex);
        if (m_made >= m_capacity) return nullptr;
        std::unique_ptr<Buffer> buffer = m_make();
        if (buffer) ++m_made;
        return buffer;
    }

    void give(std::unique_ptr<Buffer> buffer)
    {
        const std::scoped_lock lock(m_mutex);
        m_idle.push_back(std::move(buffer));
    }

    // Declared first: let go of after the buffers.
    std::shared_ptr<const void> m_keepAlive;
    const std::size_t m_capacity;
    Make m_make;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Buffer>> m_idle;
    std::size_t m_made = 0;
};

} // namespace tulvo::xcb_support
