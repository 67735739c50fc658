#pragma once

// The progress display of a GIF export as a small rounded window: the caption and a whole
// percentage in one line, centred 120 pixels above the bottom of the free area of the screen that
// holds the pointer when it is shown (it stays there). It is sized for " 100%" at once, so it never
// grows, takes no clicks and never the keyboard. Closing fades it out over 0.2 s where the desktop
// composites (at once elsewhere) and then removes it.
//
// Coordinates are Qt's global ones (y down). Main thread.

#include "recordingchrome/RecordingWindowsDeps.h"
#include "recordingsession/RecordingWindows.h"

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QWidget;

namespace tulvo {

class QtRecordingProgressHUD final : public RecordingProgressHUD {
public:
    static constexpr double kFontPoints = 13;
    static constexpr double kCornerRadius = 10;
    static constexpr int kFadeMs = 200;

    QtRecordingProgressHUD(RecordingWindowsDeps deps, QString caption);
    ~QtRecordingProgressHUD() override;
    QtRecordingProgressHUD(const QtRecordingProgressHUD&) = delete;
    QtRecordingProgressHUD& operator=(const QtRecordingProgressHUD&) = delete;

    void show() override;
    void update(double fraction) override;
    void close() override;

    // The window while shown (and while it fades out), and its line.
    QWidget* window() const;
    QString text() const;
    // How many times a close started a fade.
    int fades() const { return m_fades; }

private:
    class Window;

    RecordingWindowsDeps m_deps;
    QString m_caption;
    QPointer<Window> m_window;
    bool m_closing = false;
    int m_fades = 0;
};

} // namespace tulvo
