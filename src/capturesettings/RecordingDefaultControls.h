#pragma once

// The small controls of the recording page that set how the next screen recording starts: the
// preferred format (MP4 or GIF), whether each recording effect is on, and the effects' colour. The
// recording bar reads and writes the same fields when a recording is set up.
//
// Each control shows the field as it is stored when the control is made, writes every change at once,
// and keeps showing its own choice afterwards: a change made elsewhere (in the recording bar) shows
// the next time the page is built. A stored value that is none of the choices shows as the default
// (MP4, off, yellow) and stays stored until the user picks.
//
// Main thread.

#include "presentation/RecordingEffectColor.h"
#include "recordingsession/RecordingEffectsController.h"
#include "recordingtargets/RecordingFormat.h"
#include "settingswindow/SettingsKit.h"

#include <QCheckBox>

namespace tulvo {

class Localizer;
class PresentationEffectColorSwatches;
class SettingsService;

// Two segments, "MP4" then "GIF" (shown as they are, not translated).
class RecordingFormatDefaultPicker final : public SettingsSegmentedTabs {
    Q_OBJECT
public:
    explicit RecordingFormatDefaultPicker(SettingsService& settings, QWidget* parent = nullptr);

    RecordingFormat format() const { return m_format; }
    QAbstractButton* formatSegment(RecordingFormat format) const;

private:
    void choose(RecordingFormat format);

    SettingsService& m_settings;
    RecordingFormat m_format;
};

// A checkbox titled with the effect's name: whether the effect is on when a recording starts.
class RecordingEffectDefaultToggle final : public QCheckBox {
    Q_OBJECT
public:
    RecordingEffectDefaultToggle(RecordingEffectsController::Effect effect, SettingsService& settings,
                                 const Localizer& texts, QWidget* parent = nullptr);

    RecordingEffectsController::Effect effect() const { return m_effect; }

private:
    RecordingEffectsController::Effect m_effect;
};

// The five colour swatches of presentation mode's page, here choosing the recording effects' colour.
PresentationEffectColorSwatches* makeRecordingEffectColorSwatches(SettingsService& settings,
                                                                  QWidget* parent = nullptr);

} // namespace tulvo
