#include "shared/ocr/OCRCoordinator.h"

#include "core/AsyncStream.h"
#include "core/CategoryRule.h"
#include "core/ClipPage.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "core/SearchQuery.h"
#include "core/UTI.h"
#include "pasteboard/SerialQueue.h"
#include "shared/ocr/TextRecognizing.h"

#include <array>
#include <thread>

namespace tulvo {

// Waits for the pages of the store's observation on a thread of its own and hands each one to the
// main queue as a wake-up call. Going away ends the stream and the thread.
class OCRCoordinator::Observation {
public:
    Observation(AsyncStream<ClipPage> stream, std::function<void()> onPage)
        : m_stream(std::move(stream)), m_thread([this, onPage = std::move(onPage)] {
              while (m_stream.next())
                  onPage();
          })
    {
    }

    ~Observation()
    {
        m_stream.cancel();
        m_thread.join();
    }

    Observation(const Observation&) = delete;
    Observation& operator=(const Observation&) = delete;

private:
    AsyncStream<ClipPage> m_stream;
    std::thread m_thread; // last: it starts once the stream is in place
};

OCRCoordinator::OCRCoordinator(std::shared_ptr<ClipStore> store, std::shared_ptr<TextRecognizing> recognizer,
                               bool isEnabled, MainQueue& mainQueue, AvailabilityCheck isRecognizerAvailable,
                               BackgroundRunner runInBackground)
    : m_store(std::move(store)), m_recognizer(std::move(recognizer)), m_isEnabled(isEnabled),
      m_mainQueue(mainQueue), m_isRecognizerAvailable(std::move(isRecognizerAvailable)),
      m_runInBackground(std::move(runInBackground)), m_self(std::make_shared<OCRCoordinator*>(this))
{
    if (!m_runInBackground) m_worker = std::make_unique<SerialQueue>("app.tulvo.ocr");
}

OCRCoordinator::~OCRCoordinator()
{
    m_self.reset();
    m_observation.reset();
    m_worker.reset();
}

void OCRCoordinator::inBackground(std::function<void()> work)
{
    if (m_runInBackground)
        m_runInBackground(std::move(work));
    else
        m_worker->async(std::move(work));
}

void OCRCoordinator::start()
{
    if (m_observing) return;
    m_observing = true;

    CategoryRule imagesOnly;
    imagesOnly.combinator = CategoryRule::Combinator::all;
    imagesOnly.predicates = {CategoryPredicate::kind({ClipKind::image})};
    auto stream = m_store->observe(SearchQuery::empty(), imagesOnly, false, observationLimit);

    // A page only says that the image clips changed; its contents are not looked at.
    std::weak_ptr<OCRCoordinator*> weak = m_self;
    MainQueue& mainQueue = m_mainQueue;
    m_observation = std::make_unique<Observation>(std::move(stream), [weak, &mainQueue] {
        mainQueue.async([weak] {
            if (const auto self = weak.lock()) (*self)->requestDrain();
        });
    });

    // Clips left pending by an earlier run are read now, without waiting for a change.
    requestDrain();
}

void OCRCoordinator::setEnabled(bool enabled)
{
    if (enabled == m_isEnabled) return;
    m_isEnabled = enabled;
    if (enabled) requestDrain();
}

void OCRCoordinator::requestDrain()
{
    if (!m_isEnabled || m_draining) return;
    m_draining = true;
    beginPass();
}

void OCRCoordinator::endDrain()
{
    m_draining = false;
}

void OCRCoordinator::beginPass()
{
    if (!m_isEnabled) {
        endDrain();
        return;
    }
    std::weak_ptr<OCRCoordinator*> weak = m_self;
    inBackground([store = m_store, weak, &mainQueue = m_mainQueue] {
        // A failed fetch counts as nothing pending.
        auto fetched = store->imageClipsNeedingOCR(batchSize);
        std::vector<std::int64_t> ids = fetched ? std::move(*fetched) : std::vector<std::int64_t>{};
        mainQueue.async([weak, ids = std::move(ids)]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            OCRCoordinator& coordinator = **self;
            if (ids.empty()) {
                coordinator.endDrain();
                return;
            }
            coordinator.processClip(std::move(ids), 0, false);
        });
    });
}

void OCRCoordinator::processClip(std::vector<std::int64_t> ids, std::size_t index, bool progress)
{
    if (index >= ids.size()) {
        // A pass that changed no clip would fetch the same clips again: the drain ends, and the next
        // change of the image clips starts a new one.
        if (progress)
            beginPass();
        else
            endDrain();
        return;
    }
    // Checked before every clip, so switching off takes effect after at most one recognition.
    if (!m_isEnabled) {
        endDrain();
        return;
    }
    const std::int64_t id = ids[index];
    std::weak_ptr<OCRCoordinator*> weak = m_self;
    inBackground([store = m_store, recognizer = m_recognizer, isAvailable = m_isRecognizerAvailable, weak,
                  &mainQueue = m_mainQueue, ids = std::move(ids), index, progress, id]() mutable {
        const ClipResult result = recognizeClip(*store, *recognizer, isAvailable, id);
        mainQueue.async([weak, ids = std::move(ids), index, progress, result]() mutable {
            const auto self = weak.lock();
            if (!self) return;
            OCRCoordinator& coordinator = **self;
            if (result == ClipResult::unavailable) {
                coordinator.endDrain();
                return;
            }
            coordinator.processClip(std::move(ids), index + 1, progress || result == ClipResult::written);
        });
    });
}

OCRCoordinator::ClipResult OCRCoordinator::recognizeClip(ClipStore& store, TextRecognizing& recognizer,
                                                         const AvailabilityCheck& isAvailable,
                                                         std::int64_t id)
{
    // A failed read counts as no representations: the clip stays pending.
    auto representations = store.representations(id);
    if (!representations || representations->empty()) return ClipResult::leftPending;

    const auto data = bestImageData(*representations);
    if (!data) {
        return store.setOCRResult(id, std::nullopt, OCRStatus::failed) ? ClipResult::written
                                                                       : ClipResult::leftPending;
    }
    // Without an engine or a language the clip is not the problem: it waits for a later drain.
    if (isAvailable && !isAvailable()) return ClipResult::unavailable;

    const OCROutcome outcome = recognizer.recognizeText(*data);
    StoreResult<void> written;
    if (outcome.kind == OCROutcome::Kind::recognized) {
        if (outcome.text.trimmed().isEmpty())
            written = store.setOCRResult(id, std::nullopt, OCRStatus::done);
        else
            written = store.setOCRResult(id, outcome.text, OCRStatus::done);
    } else {
        written = store.setOCRResult(id, std::nullopt, OCRStatus::failed);
    }
    // A failed write leaves the row as it was, pending.
    return written ? ClipResult::written : ClipResult::leftPending;
}

std::optional<QByteArray> OCRCoordinator::bestImageData(const std::vector<Representation>& representations)
{
    const std::array<const QString*, 5> preferred{&UTI::png, &UTI::tiff, &UTI::jpeg, &UTI::gif, &UTI::image};
    for (const QString* type : preferred) {
        for (const Representation& representation : representations) {
            if (representation.uti == *type) return representation.data;
        }
    }
    for (const Representation& representation : representations) {
        if (UTI::isImage(representation.uti)) return representation.data;
    }
    return std::nullopt;
}

} // namespace tulvo
