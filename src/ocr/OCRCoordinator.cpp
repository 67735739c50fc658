#include "ocr/OCRCoordinator.h"

#include "core/CategoryRule.h"
#include "core/ClipPage.h"
#include "core/ClipStore.h"
#include "core/MainQueue.h"
#include "core/SearchQuery.h"
#include "core/SerialQueue.h"
#include "core/UTI.h"
#include "ocr/TextRecognizing.h"

#include <array>

namespace tulvo {

OCRCoordinator::OCRCoordinator(std::shared_ptr<ClipStore> store, std::shared_ptr<TextRecognizing> recognizer,
                               bool isEnabled, MainQueue& mainQueue, BackgroundExecutor& executor,
                               AvailabilityCheck isRecognizerAvailable)
    : m_store(std::move(store)), m_recognizer(std::move(recognizer)), m_isEnabled(isEnabled),
      m_mainQueue(mainQueue), m_isRecognizerAvailable(std::move(isRecognizerAvailable)),
      m_worker(std::make_unique<SerialQueue>(executor, "app.tulvo.ocr"))
{
}

// The recognition under way is stopped first; then the members go in reverse order: the lifetime (no
// result is applied any more), the observation, then the worker, which waits for the stopped
// recognition to wind down (a quit must not wait for a large picture to be read).
OCRCoordinator::~OCRCoordinator()
{
    m_stop.request_stop();
}

void OCRCoordinator::start()
{
    if (m_observing) return;
    m_observing = true;

    CategoryRule imagesOnly;
    imagesOnly.combinator = CategoryRule::Combinator::all;
    imagesOnly.predicates = {CategoryPredicate::kind({ClipKind::image})};
    // A page only says that the image clips changed; its contents are not looked at.
    m_observation = m_store->observe(SearchQuery::empty(), imagesOnly, false, observationLimit, m_mainQueue,
                                     m_lifetime.bind([this](const ClipPage&) { requestDrain(); }));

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
    // Bound here, on the main thread: the background work may outlive the coordinator.
    auto fetched = m_lifetime.bind([this](std::vector<std::int64_t> ids) {
        if (ids.empty()) {
            endDrain();
            return;
        }
        processClip(std::move(ids), 0, false);
    });
    m_worker->async([store = m_store, fetched, &mainQueue = m_mainQueue]() mutable {
        // A failed fetch counts as nothing pending.
        auto result = store->imageClipsNeedingOCR(batchSize);
        std::vector<std::int64_t> ids = result ? std::move(*result) : std::vector<std::int64_t>{};
        mainQueue.async([fetched, ids = std::move(ids)]() mutable { fetched(std::move(ids)); });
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
    auto recognized =
        m_lifetime.bind([this, ids = std::move(ids), index, progress](ClipResult result) mutable {
            if (result == ClipResult::unavailable) {
                endDrain();
                return;
            }
            processClip(std::move(ids), index + 1, progress || result == ClipResult::written);
        });
    m_worker->async([store = m_store, recognizer = m_recognizer, isAvailable = m_isRecognizerAvailable,
                     recognized = std::move(recognized), &mainQueue = m_mainQueue, id,
                     stop = m_stop.get_token()]() mutable {
        const ClipResult result = recognizeClip(*store, *recognizer, isAvailable, id, stop);
        mainQueue.async([recognized = std::move(recognized), result]() mutable { recognized(result); });
    });
}

OCRCoordinator::ClipResult OCRCoordinator::recognizeClip(ClipStore& store, TextRecognizing& recognizer,
                                                         const AvailabilityCheck& isAvailable,
                                                         std::int64_t id, const std::stop_token& stop)
{
    if (stop.stop_requested()) return ClipResult::leftPending;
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

    RecognitionRequest request;
    request.stop = stop;
    // Without the clip's hash the picture is read all the same, only not shared.
    if (const auto clip = store.item(id); clip && *clip && !(*clip)->contentHash.isEmpty())
        request.picture = RecognitionKey{(*clip)->contentHash, {}};
    const OCROutcome outcome = recognizer.recognizeText(*data, request);
    // A stopped recognition says nothing about the clip: it stays pending for the next run.
    if (stop.stop_requested()) return ClipResult::leftPending;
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
