#pragma once

// The one thread on which text recognition runs, with the one model it keeps loaded. Loading a
// model for a set of languages takes far longer than reading an image, and a model left behind on
// every thread of a pool holds memory there, so every recognition of the engine is handed to this
// thread and waits for its result. The model is loaded on the first recognition, kept for the next
// ones and loaded anew only when the languages asked for change (the old one goes first). Once the
// queue runs empty (the end of a batch) the memory freed meanwhile is given back to the system, and
// a model that then reads nothing for the idle time is let go as well.
//
// A caller may stop its recognition: while it waits in the queue it leaves at once without being
// read, and once under way the model is asked to end it (a quit must not wait for a large page).
//
// The thread starts with the first recognition. Destroying the object stops and joins it; it must
// not happen while a recognition is waiting (the callers hold the engine that owns it).

#include "platform/OCREngine.h"

#include <QImage>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tulvo {

class Clock;

// A model loaded for one set of languages; used only on the recognition thread.
class RecognitionModel {
public:
    virtual ~RecognitionModel() = default;

    // The lines of the image in reading order, as OCREngine::recognize describes them; `cancelled`
    // soon after `stop` is requested.
    virtual std::expected<std::vector<OCREngineLine>, OCREngineError> recognize(const QImage& image,
                                                                                std::stop_token stop) = 0;

protected:
    RecognitionModel() = default;
    RecognitionModel(const RecognitionModel&) = default;
    RecognitionModel& operator=(const RecognitionModel&) = default;
};

class RecognitionThread {
public:
    using Lines = std::expected<std::vector<OCREngineLine>, OCREngineError>;
    // Loads a model for the languages (engine names, never empty), on the recognition thread.
    using ModelLoader =
        std::function<std::expected<std::unique_ptr<RecognitionModel>, OCREngineError>(const QStringList&)>;
    // Gives freed memory back to the system; called on the recognition thread after each batch.
    using MemoryRelease = std::function<void()>;

    // The model is let go after `idleSeconds` on `clock` without a recognition. Without
    // `releaseMemory` the C library's heaps are trimmed.
    RecognitionThread(ModelLoader load, std::shared_ptr<const Clock> clock, double idleSeconds,
                      MemoryRelease releaseMemory = {}, std::string name = "tulvo.ocr");
    ~RecognitionThread();
    RecognitionThread(const RecognitionThread&) = delete;
    RecognitionThread& operator=(const RecognitionThread&) = delete;

    // Reads the image on the recognition thread and waits for the lines. Recognitions asked for from
    // several threads at once run one after another, in the order they arrived. A model that cannot
    // be loaded gives its error; the next recognition tries to load it again. Once `stop` is
    // requested the call returns `cancelled` without waiting for the recognitions ahead of it.
    Lines recognize(const QImage& image, const QStringList& languages, std::stop_token stop = {});

    // Recognitions handed over and not yet started.
    int waitingCount() const;

private:
    struct State;

    // Shared with the release timer, which may fire after the thread is gone.
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
