#include "capturesettings/CaptureDevicePickers.h"

#include "audiorecording/AudioRecordingSettings.h"
#include "localization/Localization.h"
#include "recordingtargets/RecordingSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QShowEvent>

#include <algorithm>
#include <functional>

namespace tulvo {

namespace device_pickers {

std::optional<QString> storedDevice(CaptureDeviceKind kind, const SettingsService& settings)
{
    return kind == CaptureDeviceKind::audio ? settings.current<AudioRecordingSettings>().inputDeviceID
                                            : settings.current<RecordingSettings>().cameraDeviceID;
}

void storeDevice(CaptureDeviceKind kind, SettingsService& settings, std::optional<QString> device)
{
    if (kind == CaptureDeviceKind::audio)
        settings.set(&AudioRecordingSettings::inputDeviceID, std::move(device));
    else
        settings.set(&RecordingSettings::cameraDeviceID, std::move(device));
}

// Calls `changed` after each change of the stored device of `kind`.
Subscription followDevice(CaptureDeviceKind kind, SettingsService& settings, std::function<void()> changed)
{
    if (kind == CaptureDeviceKind::audio)
        return settings.subscribe<AudioRecordingSettings>(
            [changed](const AudioRecordingSettings& previous, const AudioRecordingSettings& current) {
                if (previous.inputDeviceID != current.inputDeviceID) changed();
            });
    return settings.subscribe<RecordingSettings>(
        [changed](const RecordingSettings& previous, const RecordingSettings& current) {
            if (previous.cameraDeviceID != current.cameraDeviceID) changed();
        });
}

QString defaultKey(CaptureDeviceKind kind)
{
    return kind == CaptureDeviceKind::audio ? QStringLiteral("capture.audio.input.default")
                                            : QStringLiteral("capture.rec.camera.device.default");
}

QString unavailableKey(CaptureDeviceKind kind)
{
    return kind == CaptureDeviceKind::audio ? QStringLiteral("capture.audio.input.unavailable")
                                            : QStringLiteral("capture.rec.camera.device.unavailable");
}

QString titleKey(CaptureDeviceKind kind)
{
    return kind == CaptureDeviceKind::audio ? QStringLiteral("capture.audio.input")
                                            : QStringLiteral("capture.rec.camera.device");
}

} // namespace device_pickers

// ---- Device picker ----

CaptureDevicePicker::CaptureDevicePicker(CaptureDeviceKind kind, SettingsRootView& root,
                                         CaptureSettingsRequests& requests, QWidget* parent)
    : QComboBox(parent), m_kind(kind), m_root(root), m_requests(requests),
      m_generation(std::make_shared<int>(0))
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_root.deps().localization.string(device_pickers::titleKey(kind)));
    rebuild();
    connect(this, &QComboBox::activated, this, &CaptureDevicePicker::choose);

    m_subscription = device_pickers::followDevice(kind, m_root.deps().settings, [this] { rebuild(); });
}

CaptureDevicePicker::~CaptureDevicePicker() = default;

std::optional<QString> CaptureDevicePicker::selection() const
{
    return device_pickers::storedDevice(m_kind, m_root.deps().settings);
}

void CaptureDevicePicker::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    refreshDevices();
}

// Asks for the devices; only the answer to the latest ask is taken, and none after the picker is gone.
void CaptureDevicePicker::refreshDevices()
{
    const int generation = ++*m_generation;
    std::weak_ptr<int> latest = m_generation;
    m_requests.listDevices(m_kind, [this, latest, generation](std::vector<CaptureDevice> devices) {
        const std::shared_ptr<int> current = latest.lock();
        if (!current || *current != generation) return;
        m_devices = std::move(devices);
        rebuild();
    });
}

// The default entry, the devices in the system's order and, for a stored identifier no device has,
// the unavailable entry last; the stored choice selected.
void CaptureDevicePicker::rebuild()
{
    const Localizer& texts = m_root.deps().localization;
    const std::optional<QString> stored = selection();
    const QSignalBlocker blocker(this);
    clear();
    addItem(texts.string(device_pickers::defaultKey(m_kind)), QVariant());
    int selected = stored ? -1 : 0;
    for (const CaptureDevice& device : m_devices) {
        addItem(device.name, device.id);
        if (selected < 0 && stored && device.id == *stored) selected = count() - 1;
    }
    if (selected < 0) {
        addItem(texts.string(device_pickers::unavailableKey(m_kind)), *stored);
        selected = count() - 1;
    }
    setCurrentIndex(selected);
}

void CaptureDevicePicker::choose(int index)
{
    if (index < 0) return;
    const QVariant value = itemData(index);
    std::optional<QString> chosen;
    if (value.isValid()) chosen = value.toString();
    device_pickers::storeDevice(m_kind, m_root.deps().settings, chosen);
    // The record may not have changed (the unavailable entry, the device already chosen): the
    // entries still show what it holds.
    rebuild();
}

// ---- Camera switch ----

RecordingCameraEnableSwitch::RecordingCameraEnableSwitch(SettingsRootView& root,
                                                         CaptureSettingsRequests& requests, QWidget* parent)
    : SettingsSwitch(parent), m_root(root), m_requests(requests), m_generation(std::make_shared<int>(0))
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_root.deps().localization.string(QStringLiteral("capture.rec.camera")));
    SettingsService& settings = m_root.deps().settings;
    setChecked(settings.current<RecordingSettings>().cameraEnabled);
    connect(this, &QAbstractButton::clicked, this, &RecordingCameraEnableSwitch::userSet);
    m_subscription = settings.subscribe<RecordingSettings>(
        [this](const RecordingSettings&, const RecordingSettings& current) {
            setChecked(current.cameraEnabled);
        });
}

RecordingCameraEnableSwitch::~RecordingCameraEnableSwitch() = default;

// Writes what the user set; turning on then asks whether a camera can be used and turns off again
// when not. Every flip supersedes the asks before it, so a late answer to an earlier turn never
// turns off a switch the user has turned on again since.
void RecordingCameraEnableSwitch::userSet(bool on)
{
    const int generation = ++*m_generation;
    m_root.deps().settings.set(&RecordingSettings::cameraEnabled, on);
    if (!on) return;
    std::weak_ptr<int> latest = m_generation;
    m_requests.prepareCamera([this, latest, generation](bool usable) {
        const std::shared_ptr<int> current = latest.lock();
        if (!current || *current != generation || usable) return;
        m_root.deps().settings.set(&RecordingSettings::cameraEnabled, false);
    });
}

} // namespace tulvo
