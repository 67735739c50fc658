#include "capturesettings/RecordingDefaultControls.h"

#include "localization/Localizer.h"
#include "presentationsettings/PresentationSettingsPage.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"

#include <array>

namespace tulvo {

namespace {

// The segments in their order; the labels are names of file formats, the same in every language.
constexpr std::array<RecordingFormat, 2> kFormatSegments{RecordingFormat::mp4, RecordingFormat::gif};

int segmentIndex(RecordingFormat format)
{
    return format == RecordingFormat::gif ? 1 : 0;
}

} // namespace

RecordingFormatDefaultPicker::RecordingFormatDefaultPicker(SettingsService& settings, QWidget* parent)
    : SettingsSegmentedTabs({QStringLiteral("MP4"), QStringLiteral("GIF")}, parent), m_settings(settings),
      m_format(RecordingFormats::loadPreferred(settings.current<RecordingSettings>()))
{
    setSelection(segmentIndex(m_format));
    connect(this, &SettingsSegmentedTabs::picked, this,
            [this](int index) { choose(kFormatSegments[std::size_t(index)]); });
}

QAbstractButton* RecordingFormatDefaultPicker::formatSegment(RecordingFormat format) const
{
    return segment(segmentIndex(format));
}

void RecordingFormatDefaultPicker::choose(RecordingFormat format)
{
    m_format = format;
    setSelection(segmentIndex(format));
    RecordingFormats::savePreferred(format, m_settings);
}

RecordingEffectDefaultToggle::RecordingEffectDefaultToggle(RecordingEffectsController::Effect effect,
                                                           SettingsService& settings, const Localizer& texts,
                                                           QWidget* parent)
    : QCheckBox(RecordingEffectsController::title(effect, texts), parent), m_effect(effect)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(text());
    setChecked(RecordingEffectsController::storedDefault(settings.current<RecordingSettings>(), effect));
    connect(this, &QAbstractButton::clicked, this, [&settings, effect](bool on) {
        RecordingEffectsController::setStoredDefault(settings, effect, on);
    });
}

PresentationEffectColorSwatches* makeRecordingEffectColorSwatches(SettingsService& settings, QWidget* parent)
{
    auto* swatches = new PresentationEffectColorSwatches(
        RecordingEffectsController::currentColor(settings.current<RecordingSettings>()), parent);
    QObject::connect(swatches, &PresentationEffectColorSwatches::picked, swatches,
                     [&settings](RecordingEffectColor color) {
                         RecordingEffectsController::setCurrentColor(settings, color);
                     });
    return swatches;
}

} // namespace tulvo
