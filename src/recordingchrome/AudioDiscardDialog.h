#pragma once

// The question before an audio-only recording is thrown away: a warning box with the discard and
// cancel buttons. It opens without blocking anything (no nested event loop) above the recording's
// floating panel and takes the keyboard: Cancel is the default button, so Return keeps the recording,
// and Escape or closing the box answers as Cancel does. Main thread.

#include "audiorecording/AudioDiscardAsking.h"

#include <QPointer>

#include <functional>
#include <vector>

class QMessageBox;

namespace tulvo {

class Localizer;

class AudioDiscardDialog final : public AudioDiscardAsking {
public:
    // `texts` must outlive the dialog.
    explicit AudioDiscardDialog(const Localizer& texts);
    // Takes an open box away; its questions are not answered.
    ~AudioDiscardDialog() override;

    AudioDiscardDialog(const AudioDiscardDialog&) = delete;
    AudioDiscardDialog& operator=(const AudioDiscardDialog&) = delete;

    // Opens the box, or brings the open one forward: one answer then answers every question asked.
    void ask(std::function<void(bool confirmed)> answer) override;

    // The open box; null when none is open.
    QMessageBox* box() const { return m_box.data(); }

private:
    void deliver(bool confirmed);

    const Localizer& m_texts;
    QPointer<QMessageBox> m_box;
    std::vector<std::function<void(bool)>> m_answers;
};

} // namespace tulvo
