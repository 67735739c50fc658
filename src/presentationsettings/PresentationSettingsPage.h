#pragma once

// The settings page of presentation mode, in four groups: the two global shortcuts (shown here,
// changed on the Shortcuts page), how presentation starts and what it covers (with the key held to
// draw, in the direct channel), how ink and backdrop behave, and which pointer effects show in which
// colour. Each control shows the stored preference when the page is built, stores what the user picks
// at once (clamped as the preferences clamp) and tells presentation mode, so that a change made while
// presenting shows at once; the start mode is only read at the next start.
//
// Every control is reached with Tab and shows a focus ring. Main thread.

#include "liveoverlay/LiveAnnotationBackdrop.h"
#include "presentation/PresentationEffect.h"
#include "presentation/PresentationScope.h"
#include "presentation/RecordingEffectColor.h"
#include "settingswindow/SettingsPageContribution.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace tulvo {

class LiveSpotlightRadiusControl;
class SettingsGroupView;
class SettingsRootView;
class SettingsRow;
class SettingsSwitch;

// What the page asks of presentation mode. The page has stored the preference before each call.
class PresentationSettingsRequests {
public:
    virtual ~PresentationSettingsRequests() = default;

    // Stores the scope and, while presenting, presents the displays it names.
    virtual void setScope(PresentationScope scope) = 0;
    // Stores the backdrop and, while presenting, shows it on every display.
    virtual void setBackdrop(LiveAnnotationBackdrop backdrop) = 0;
    // Reads the preferences again and applies them while presenting; nothing otherwise.
    virtual void settingsDidChange() = 0;

protected:
    PresentationSettingsRequests() = default;
    PresentationSettingsRequests(const PresentationSettingsRequests&) = default;
    PresentationSettingsRequests& operator=(const PresentationSettingsRequests&) = default;
};

// The presentation section's page; `requests` must outlive the settings window. The search entries
// of the page are left to the caller (searchRows), who has them.
SettingsPageContribution presentationSettingsPage(PresentationSettingsRequests& requests);

// The row of colour swatches: one 18-point circle per effect colour in the order yellow, red, green,
// blue, white, the chosen one ringed in the accent. Each is a button of its own: a click, or Space
// while it has the keyboard, picks its colour (also the one already picked).
class PresentationEffectColorSwatches final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    explicit PresentationEffectColorSwatches(RecordingEffectColor selection, QWidget* parent = nullptr);
    RecordingEffectColor selection() const { return m_selection; }
    QAbstractButton* button(RecordingEffectColor color) const;

Q_SIGNALS:
    void picked(RecordingEffectColor color);

private:
    void select(RecordingEffectColor color);

    RecordingEffectColor m_selection;
    std::vector<QAbstractButton*> m_buttons;
};

class PresentationSettingsPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    // The zoom factors offered.
    static constexpr std::array<double, 6> kZoomChoices{1.5, 2, 2.5, 3, 4, 6};

    PresentationSettingsPage(SettingsRootView& root, PresentationSettingsRequests& requests);
    ~PresentationSettingsPage() override;

    // The controls, for tests and the window's own checks.
    SettingsSwitch* startModeSwitch() const { return m_startMode; }
    QComboBox* scopePicker() const { return m_scope; }
    // None in the App Store channel.
    QComboBox* holdModifierPicker() const { return m_holdModifier; }
    SettingsRow* holdModifierRow() const { return m_holdModifierRow; }
    QComboBox* inkLifetimePicker() const { return m_inkLifetime; }
    QComboBox* backdropPicker() const { return m_backdrop; }
    QComboBox* zoomPicker() const { return m_zoom; }
    // None for an effect the build does not offer.
    QCheckBox* effectToggle(PresentationEffect effect) const;
    PresentationEffectColorSwatches* colorSwatches() const { return m_swatches; }
    QSlider* radiusSlider() const;
    QLabel* radiusText() const;
    SettingsGroupView* modeGroup() const { return m_modeGroup; }
    SettingsRow* presentationShortcutRow() const { return m_shortcutRows[0]; }
    SettingsRow* annotateShortcutRow() const { return m_shortcutRows[1]; }

    // The label of a zoom factor: "1.5×", "2×".
    static QString zoomLabel(double zoom);

private:
    SettingsRow* makeShortcutRow(int index) const;
    void buildShortcutsGroup();
    void buildModeGroup();
    void buildInkGroup();
    void buildEffectsGroup();
    void refreshRecordRows();
    QString holdModifierDescription() const;

    SettingsRootView& m_root;
    PresentationSettingsRequests& m_requests;
    std::array<SettingsRow*, 2> m_shortcutRows{};
    SettingsGroupView* m_modeGroup = nullptr;
    SettingsSwitch* m_startMode = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_holdModifier = nullptr;
    SettingsRow* m_holdModifierRow = nullptr;
    QComboBox* m_inkLifetime = nullptr;
    QComboBox* m_backdrop = nullptr;
    QComboBox* m_zoom = nullptr;
    std::map<PresentationEffect, QCheckBox*> m_effects;
    PresentationEffectColorSwatches* m_swatches = nullptr;
    LiveSpotlightRadiusControl* m_radius = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

} // namespace tulvo
