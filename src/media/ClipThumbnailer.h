#pragma once

// Makes the thumbnails of clips once they are stored, away from capture: an image clip's from its
// first image representation, a copied video file's from the file's first frame. Jobs run one at a
// time, in the order asked for, on a queue of their own ("app.tulvo.thumbs") on the application's
// background executor, so a picture that is slow or hostile to decode delays only the thumbnails
// behind it, never a copy. Each decode has its budget (ThumbnailMaker, VideoThumbnailMaker); a clip
// whose thumbnail cannot be made keeps none, and the log says so (its id and kind only).
//
// A job reads the clip again when it starts: one deleted, given other content or given a thumbnail
// meanwhile is left as it is, so asking twice for one clip makes its thumbnail once. Destroying the
// thumbnailer drops the jobs that have not started and waits for the one under way, which its
// decode budget bounds.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "media/ThumbnailMaker.h"

#include <QLoggingCategory>
#include <QString>

#include <memory>

namespace tulvo {

class BackgroundExecutor;

Q_DECLARE_LOGGING_CATEGORY(thumbnailLog)

class ClipThumbnailer {
public:
    static constexpr const char* kQueueLabel = "app.tulvo.thumbs";

    // Thumbnails at most `maxPixel` on their longer side. `executor` must outlive the thumbnailer.
    ClipThumbnailer(std::shared_ptr<ClipStore> store, BackgroundExecutor& executor, int maxPixel);
    ~ClipThumbnailer();

    ClipThumbnailer(const ClipThumbnailer&) = delete;
    ClipThumbnailer& operator=(const ClipThumbnailer&) = delete;

    // Whether a stored clip is of a kind that gets a thumbnail here (an image, a copied video file)
    // and has none yet.
    static bool needsThumbnail(const ClipItem& item);

    // Queues the making of the stored clip's thumbnail when it needs one, and returns at once.
    // Any thread.
    void scheduleIfNeeded(const ClipItem& item);

private:
    // Runs on the queue.
    void make(ClipStore::ClipID id, const QString& contentHash);

    std::shared_ptr<ClipStore> m_store;
    ThumbnailMaker m_maker;
    SerialQueue m_queue;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
