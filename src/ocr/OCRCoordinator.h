#pragma once

// Gives the image clips of the history their recognised text. It follows the store's image clips
// and, whenever they change, works through the image clips whose recognition is still pending, eight
// at a time, most recently used first: it picks the clip's best image representation, has the
// recognizer read it and writes the text and the new status back to the store.
//
// All state lives on the main thread. Store calls and recognitions run on a serial queue of the
// background executor, strictly one after another, and their results come back through the main
// queue; at most one drain runs at a time. The store's changes arrive on the main queue too, without
// a thread of their own. Failures are silent: a clip that cannot be read or written, or that arrives while
// the recognizer is unavailable, stays pending and is tried again by a later drain. A drain ends when no
// pending clip is left, when a fetch fails, when recognition is unavailable, when it is switched off, or
// after a pass that changed no clip.
//
// A clip's picture is read under its content hash, so a picture Live Text has read already is not
// read again, and the lines read here serve Live Text later (TextRecognizer's picture cache).

#include "core/ClipItem.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class MainQueue;
class SerialQueue;
class TextRecognizing;

class OCRCoordinator {
public:
    // Answers, off the main thread, whether the recognizer can work now; absent means always.
    using AvailabilityCheck = std::function<bool()>;

    static constexpr int batchSize = 8;
    static constexpr int observationLimit = 200;

    // `mainQueue` and `executor` must outlive the coordinator.
    OCRCoordinator(std::shared_ptr<ClipStore> store, std::shared_ptr<TextRecognizing> recognizer,
                   bool isEnabled, MainQueue& mainQueue, BackgroundExecutor& executor,
                   AvailabilityCheck isRecognizerAvailable = {});
    // Stops following the store and stops a recognition under way (it leaves its clip pending);
    // returns once the worker is idle, nothing more is written.
    ~OCRCoordinator();
    OCRCoordinator(const OCRCoordinator&) = delete;
    OCRCoordinator& operator=(const OCRCoordinator&) = delete;

    // Follows the store's image clips and starts a first drain. A second call does nothing.
    void start();
    // Switches drains on or off. Switching off cancels nothing: the running drain ends before its
    // next clip.
    void setEnabled(bool enabled);

    bool isEnabled() const { return m_isEnabled; }
    bool isObserving() const { return m_observing; }
    bool isDraining() const { return m_draining; }

    // The image bytes to recognise: the first representation of the first preferred type (PNG,
    // TIFF, JPEG, GIF, generic image, in that order, whatever the representations' order), else the
    // first representation of any image type; nothing when there is none.
    static std::optional<QByteArray> bestImageData(const std::vector<Representation>& representations);

private:
    enum class ClipResult { written, leftPending, unavailable };

    void requestDrain();
    void beginPass();
    void processClip(std::vector<std::int64_t> ids, std::size_t index, bool progress);
    void endDrain();
    static ClipResult recognizeClip(ClipStore& store, TextRecognizing& recognizer,
                                    const AvailabilityCheck& isAvailable, std::int64_t id,
                                    const std::stop_token& stop);

    std::shared_ptr<ClipStore> m_store;
    std::shared_ptr<TextRecognizing> m_recognizer;
    bool m_isEnabled;
    bool m_observing = false;
    bool m_draining = false;
    MainQueue& m_mainQueue;
    AvailabilityCheck m_isRecognizerAvailable;
    // Requested when the coordinator goes: the recognition under way ends early.
    std::stop_source m_stop;
    std::unique_ptr<SerialQueue> m_worker;
    Subscription m_observation;
    // Results that arrive after the coordinator is gone are dropped.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
