#pragma once

// The floating panel of an audio-only recording: a small rounded card above other windows with the
// clock, the level meter and the pause or resume, discard and stop buttons (AudioRecordingHUDView).
// It knows nothing of the recording: its owner opens it with the three button actions and feeds it
// the state, the ticks of the clock and the levels.
//
// The application makes one and keeps it, with its model, for the life of the process. The first
// panel opens centred at the bottom of the screen under the pointer, 24 points above the bottom of
// its free area; the panel can be dragged by its background, and a closed panel is remembered where
// it was, so the next one opens there (for as long as the process runs; nothing is stored).
//
// The panel is shown without taking the keyboard from the program the user works in. Once the user
// gives it the keyboard (a click on its background), Tab moves between its buttons and Space or
// Return presses the one with the focus.
//
// It is the panel the capture coordinator drives (AudioRecordingDisplay).
//
// Points are Qt's global coordinates (logical pixels, y down). Main thread.

#include "audiorecording/AudioRecorder.h"
#include "recordingchrome/AudioHUDModel.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tulvo {

class AnnotationEditorServices;
class AudioRecordingHUDView;
class DesktopAppearance;
class DesktopCompositing;
class Localizer;

// One screen as the panel's placement sees it.
struct AudioHUDScreen {
    // The whole screen.
    QRectF frame;
    // Without the desktop's panels and docks.
    QRectF available;
    bool operator==(const AudioHUDScreen&) const = default;
};

struct AudioRecordingHUDDeps {
    // The panel's texts (required); must outlive the HUD.
    const Localizer* texts = nullptr;
    // The editors' shared parts, whose one tooltip bubble the buttons and the meter use; asked for it
    // when a panel is made (the parts are made on first use, once every service is up). None: no
    // tooltips.
    AnnotationEditorServices* editors = nullptr;
    // Whether the desktop looks dark, read when a panel is made; none: light.
    const DesktopAppearance* appearance = nullptr;
    // Whether the desktop composites windows, so the rounded corners can be see-through; none: it does
    // not (the panel is then cut to its rounded shape).
    std::shared_ptr<DesktopCompositing> compositing;
    // The screens in the desktop's order and the index of the main one among them; Qt's when empty.
    std::function<std::pair<std::vector<AudioHUDScreen>, std::size_t>()> screens;
    // Where the pointer is; Qt's cursor when empty.
    std::function<QPointF()> pointer;
};

class AudioRecordingHUD final : public AudioRecordingDisplay {
public:
    // The panel's size, points. It grows wider only where a long clock needs it.
    static constexpr int panelWidth = 236;
    static constexpr int panelHeight = 38;
    static constexpr double cornerRadius = 10;
    // Gap between the panel and the bottom of the free area.
    static constexpr double bottomGap = 24;
    // What the meter keeps of its level at each report: it falls by 28 % a report.
    static constexpr double levelDecay = 0.72;

    explicit AudioRecordingHUD(AudioRecordingHUDDeps deps);
    ~AudioRecordingHUD() override;
    AudioRecordingHUD(const AudioRecordingHUD&) = delete;
    AudioRecordingHUD& operator=(const AudioRecordingHUD&) = delete;

    // Resets the clock, the pause and the meter, takes the three actions, and opens the panel unless
    // one is shown (which then stays where it is, with the new actions).
    void show(std::function<void()> onPause, std::function<void()> onStop,
              std::function<void()> onDiscard) override;
    // Remembers where the panel is and takes it away; nothing without a panel. The window itself is
    // deleted once the event being handled is done, so a button's action may close the panel.
    void close() override;

    void update(double elapsed) override;
    void setPaused(bool paused) override;
    // A level report: ignored while paused; otherwise the meter jumps up to the level at once and
    // falls by 28 % per report.
    void report(float level) override;
    bool isVisible() const;

    AudioHUDModel& model() { return m_model; }
    // The panel and its row while a panel exists; null otherwise.
    QWidget* panel() const;
    AudioRecordingHUDView* view() const;
    // Where the last panel was when it closed.
    std::optional<QPoint> lastOrigin() const { return m_lastOrigin; }

    // The clock's text: whole seconds rounded down, a negative or not finite value as 0; "m:ss"
    // under an hour, "h:mm:ss" from an hour on.
    static QString timeText(double seconds);

    // The top-left corner of a first panel `width` wide: centred at the bottom of the free area of
    // the first screen whose frame holds the pointer, else of the main screen; (0, 0) without screens.
    static QPointF defaultOrigin(const std::vector<AudioHUDScreen>& screens, std::size_t mainIndex,
                                 const QPointF& pointer, double width = panelWidth);

private:
    class Window;

    AudioRecordingHUDDeps m_deps;
    AudioHUDModel m_model;
    std::unique_ptr<Window> m_window;
    std::optional<QPoint> m_lastOrigin;
};

} // namespace tulvo
