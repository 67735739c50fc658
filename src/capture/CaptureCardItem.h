#pragma once

// What one capture card shows: the capture's picture (or an audio recording's levels), its file and
// caption, and the follow-up actions it offers. An action left empty means the card shows no button
// for it; the place that builds the item decides which actions a capture gets.

#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo {

struct CaptureCardItem {
    enum class Kind { image, video, audio };
    using Action = std::function<void()>;

    Kind kind = Kind::image;
    // The still the card shows and drags: the screenshot or a video's first frame; empty for audio.
    QImage image;
    // Level samples of an audio recording.
    std::vector<float> waveform;
    // Length of an audio recording, in seconds.
    double duration = 0;
    // The capture's file, when it exists as one.
    std::optional<QUrl> fileURL;
    // The caption, shown as the card's tooltip.
    QString title;

    Action onCopy;
    Action onEdit;
    Action onPin;
    Action onReveal;
    Action onDelete;
    Action onCopyText;
    Action onTranslate;
    // A click on the card's face.
    Action onOpen;

    // The same capture with the text actions that become available once text was found in it. The
    // levels and length of an audio recording are not carried over: only image cards get text.
    CaptureCardItem addingCopyText(Action copyText, Action translate) const;
};

} // namespace tulvo
