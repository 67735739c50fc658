#include "presentationsettings/PresentationSettingsPage.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "presentationsettings/LiveSpotlightRadiusSlider.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsPermissionBanner.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

constexpr int kSwatchDiameter = 18;
// The selection ring lies this far outside the swatch.
constexpr int kRingOutset = 3;
// The focus ring lies this far outside the selection ring.
constexpr int kFocusOutset = 2;
constexpr int kSwatchCell = kSwatchDiameter + 2 * (kRingOutset + kFocusOutset) + 2;
constexpr int kSwatchesVerticalPadding = 3;
constexpr int kEffectsSpacing = 16;
constexpr int kColorRowSpacing = 10;

// "Yellow", "Red": the colour's name as its tooltip shows it.
QString colorName(RecordingEffectColor color)
{
    QString name = rawName(color);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

class ColorSwatch final : public QAbstractButton {
public:
    ColorSwatch(RecordingEffectColor color, QWidget* parent) : QAbstractButton(parent), m_color(color)
    {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setToolTip(colorName(color));
        setAccessibleName(colorName(color));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {kSwatchCell, kSwatchCell}; }

protected:
    bool hitButton(const QPoint& pos) const override
    {
        const QPointF centre = QRectF(rect()).center();
        return std::hypot(pos.x() - centre.x(), pos.y() - centre.y()) <= kSwatchDiameter / 2.0;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const QRectF swatch(centre.x() - kSwatchDiameter / 2.0, centre.y() - kSwatchDiameter / 2.0,
                            kSwatchDiameter, kSwatchDiameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tulvo::color(m_color).qColor());
        painter.drawEllipse(swatch);

        QColor outline = settingskit::primary(*this);
        outline.setAlphaF(m_color == RecordingEffectColor::white ? 0.25f : 0.12f);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(outline, 1));
        painter.drawEllipse(swatch.adjusted(0.5, 0.5, -0.5, -0.5));

        const QRectF ring = swatch.adjusted(-kRingOutset, -kRingOutset, kRingOutset, kRingOutset);
        if (isChecked()) {
            painter.setPen(QPen(settingskit::accent(*this), 2));
            painter.drawEllipse(ring);
        }
        // The keyboard's ring lies outside the selection ring, in the label colour, so the two are
        // told apart on every accent.
        if (hasFocus()) {
            const QRectF focus = ring.adjusted(-kFocusOutset, -kFocusOutset, kFocusOutset, kFocusOutset);
            settingskit::paintFocusRing(painter, focus, focus.width() / 2, settingskit::primary(*this));
        }
    }

private:
    RecordingEffectColor m_color;
};

} // namespace

// ---- Colour swatches ----

PresentationEffectColorSwatches::PresentationEffectColorSwatches(RecordingEffectColor selection,
                                                                 QWidget* parent)
    : QWidget(parent), m_selection(selection)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, kSwatchesVerticalPadding, 0, kSwatchesVerticalPadding);
    // The cells hold the rings around the swatches, which already keep them apart.
    layout->setSpacing(std::max(0, kSpacing - (kSwatchCell - kSwatchDiameter)));
    for (RecordingEffectColor color : allCases<RecordingEffectColor>()) {
        auto* swatch = new ColorSwatch(color, this);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            select(color);
            Q_EMIT picked(color);
        });
        layout->addWidget(swatch);
        m_buttons.push_back(swatch);
    }
    select(selection);
}

QAbstractButton* PresentationEffectColorSwatches::button(RecordingEffectColor color) const
{
    return m_buttons[std::size_t(color)];
}

void PresentationEffectColorSwatches::select(RecordingEffectColor color)
{
    m_selection = color;
    for (RecordingEffectColor each : allCases<RecordingEffectColor>())
        m_buttons[std::size_t(each)]->setChecked(each == color);
}

// ---- The page ----

struct PresentationSettingsPage::Subscriptions {
    std::vector<Subscription> all;
};

SettingsPageContribution presentationSettingsPage(PresentationSettingsRequests& requests)
{
    return {
        .section = SettingsSection::presentation,
        .page = [&requests](SettingsRootView& root, SettingsSection) -> QWidget* {
            return new PresentationSettingsPage(root, requests);
        },
    };
}

PresentationSettingsPage::PresentationSettingsPage(SettingsRootView& root,
                                                   PresentationSettingsRequests& requests)
    : SettingsPageScroll(SettingsSection::presentation, root.navigator(), root.deps().mainQueue),
      m_root(root), m_requests(requests), m_subscriptions(std::make_unique<Subscriptions>())
{
    addGroup(new SettingsPermissionBanner(TulvoSystemPermission::screenRecording, root));
    buildShortcutsGroup();
    buildModeGroup();
    buildInkGroup();
    buildEffectsGroup();
    addStretch();

    // The shortcuts and the key held to draw are fields of the record that other pages change too.
    SettingsService& settings = m_root.deps().settings;
    m_subscriptions->all.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings& previous, const HotkeySettings& current) {
            if (previous.presentation != current.presentation ||
                previous.presentationAnnotate != current.presentationAnnotate ||
                previous.presentationDrawModifier != current.presentationDrawModifier)
                refreshRecordRows();
        }));
}

PresentationSettingsPage::~PresentationSettingsPage() = default;

QSlider* PresentationSettingsPage::radiusSlider() const
{
    return m_radius->slider();
}

QLabel* PresentationSettingsPage::radiusText() const
{
    return m_radius->valueText();
}

QCheckBox* PresentationSettingsPage::effectToggle(PresentationEffect effect) const
{
    const auto found = m_effects.find(effect);
    return found == m_effects.end() ? nullptr : found->second;
}

QString PresentationSettingsPage::zoomLabel(double zoom)
{
    return QString::number(zoom, 'g') + QChar(0x00D7);
}

// One of the two shortcut rows as the record has it now: 0 presentation, 1 drawing.
SettingsRow* PresentationSettingsPage::makeShortcutRow(int index) const
{
    const Localizer& texts = m_root.deps().localization;
    const HotkeySettings& record = m_root.deps().settings.current<HotkeySettings>();
    const bool annotate = index == 1;
    const std::optional<GlobalHotkeyBinding>& binding =
        annotate ? record.presentationAnnotate : record.presentation;
    const QString id = annotate ? QStringLiteral("presentationAnnotate") : QStringLiteral("presentation");
    const QString title = settingskit::localized(texts, annotate ? "shortcuts.presentationAnnotate.title"
                                                                 : "shortcuts.presentation.title");
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, id};
    return shortcutJumpRow(title, {}, hotkey_binding::settingsDisplayName(binding, texts),
                           binding.has_value(), std::nullopt, target, navigator(),
                           settingskit::localized(texts, "shortcuts.change"));
}

void PresentationSettingsPage::buildShortcutsGroup()
{
    const Localizer& texts = m_root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "present.settings.shortcuts"),
                                        settingskit::localized(texts, "capture.shortcuts.footer"),
                                        SettingsAnchor::presentationShortcuts, &navigator(), column());
    for (int index = 0; index < 2; ++index) {
        m_shortcutRows[std::size_t(index)] = makeShortcutRow(index);
        group->addRow(m_shortcutRows[std::size_t(index)]);
    }
    addGroup(group);
}

void PresentationSettingsPage::buildModeGroup()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    const PresentationSettings& presentation = deps.settings.current<PresentationSettings>();
    m_modeGroup = new SettingsGroupView(settingskit::localized(texts, "present.settings.mode"),
                                        settingskit::localized(texts, "present.settings.mode.footer"),
                                        SettingsAnchor::presentationGeneral, &navigator(), column());

    m_startMode = new SettingsSwitch;
    m_startMode->setAccessibleName(settingskit::localized(texts, "present.settings.startAnnotating"));
    m_startMode->setChecked(PresentationPreferences::startsAnnotating(presentation));
    connect(m_startMode, &QAbstractButton::clicked, this,
            [this](bool on) { PresentationPreferences::setStartsAnnotating(m_root.deps().settings, on); });
    m_modeGroup->addRow(SettingsRow::make(
        settingskit::localized(texts, "present.settings.startAnnotating"), m_startMode,
        {settingskit::localized(texts, "present.settings.startAnnotating.desc"), false, {}, {}}));

    m_scope = settingskit::popUpPicker(settingskit::localized(texts, "present.settings.scope"));
    m_scope->addItem(settingskit::localized(texts, "present.scope.current"),
                     int(PresentationScope::currentScreen));
    m_scope->addItem(settingskit::localized(texts, "present.scope.all"), int(PresentationScope::allScreens));
    settingskit::selectData(*m_scope, int(PresentationPreferences::scope(presentation)));
    connect(m_scope, &QComboBox::activated, this, [this](int index) {
        const auto scope = PresentationScope(m_scope->itemData(index).toInt());
        PresentationPreferences::setScope(m_root.deps().settings, scope);
        m_requests.setScope(scope);
    });
    m_modeGroup->addRow(
        SettingsRow::make(settingskit::localized(texts, "present.settings.scope"), m_scope,
                          {settingskit::localized(texts, "present.settings.scope.desc"), false, {}, {}}));

    if (deps.target.channel == BuildChannel::direct) {
        m_holdModifier =
            settingskit::popUpPicker(settingskit::localized(texts, "present.settings.holdModifier"));
        for (DoubleTapModifier modifier : kAllDoubleTapModifiers)
            m_holdModifier->addItem(doubleTapLabel(modifier, texts), int(modifier));
        settingskit::selectData(*m_holdModifier,
                                int(deps.settings.current<HotkeySettings>().presentationDrawModifier));
        connect(m_holdModifier, &QComboBox::activated, this, [this](int index) {
            m_root.deps().settings.set(&HotkeySettings::presentationDrawModifier,
                                       DoubleTapModifier(m_holdModifier->itemData(index).toInt()));
            m_holdModifierRow->setDescription(holdModifierDescription());
        });
        m_holdModifierRow = SettingsRow::make(settingskit::localized(texts, "present.settings.holdModifier"),
                                              m_holdModifier, {holdModifierDescription(), false, {}, {}});
        m_modeGroup->addRow(m_holdModifierRow);
    }
    addGroup(m_modeGroup);
}

void PresentationSettingsPage::buildInkGroup()
{
    const Localizer& texts = m_root.deps().localization;
    const PresentationSettings& record = m_root.deps().settings.current<PresentationSettings>();
    auto* group = new SettingsGroupView(settingskit::localized(texts, "present.settings.ink"), {},
                                        SettingsAnchor::presentationInk, &navigator(), column());

    m_inkLifetime = settingskit::popUpPicker(settingskit::localized(texts, "present.settings.lifetime"));
    for (std::int64_t seconds : PresentationPreferences::kInkLifetimeChoices) {
        const std::array<LocalizationArgument, 1> arguments{LocalizationArgument(seconds)};
        const QString label =
            seconds == 0 ? settingskit::localized(texts, "present.settings.lifetime.never")
                         : texts.string(QStringLiteral("present.settings.lifetime.seconds"), arguments);
        m_inkLifetime->addItem(label, qlonglong(seconds));
    }
    settingskit::selectData(*m_inkLifetime, qlonglong(PresentationPreferences::inkLifetime(record)));
    connect(m_inkLifetime, &QComboBox::activated, this, [this](int index) {
        PresentationPreferences::setInkLifetime(m_root.deps().settings,
                                                m_inkLifetime->itemData(index).toLongLong());
        m_requests.settingsDidChange();
    });
    group->addRow(
        SettingsRow::make(settingskit::localized(texts, "present.settings.lifetime"), m_inkLifetime,
                          {settingskit::localized(texts, "present.settings.lifetime.desc"), false, {}, {}}));

    m_backdrop = settingskit::popUpPicker(settingskit::localized(texts, "present.settings.backdrop"));
    for (LiveAnnotationBackdrop backdrop : allCases<LiveAnnotationBackdrop>())
        m_backdrop->addItem(texts.string(QStringLiteral("present.backdrop.") + rawName(backdrop)),
                            int(backdrop));
    settingskit::selectData(*m_backdrop, int(PresentationPreferences::backdrop(record)));
    connect(m_backdrop, &QComboBox::activated, this, [this](int index) {
        const auto backdrop = LiveAnnotationBackdrop(m_backdrop->itemData(index).toInt());
        PresentationPreferences::setBackdrop(m_root.deps().settings, backdrop);
        m_requests.setBackdrop(backdrop);
    });
    group->addRow(
        SettingsRow::make(settingskit::localized(texts, "present.settings.backdrop"), m_backdrop,
                          {settingskit::localized(texts, "present.settings.backdrop.desc"), false, {}, {}}));

    m_zoom = settingskit::popUpPicker(settingskit::localized(texts, "present.settings.zoom"));
    for (double zoom : kZoomChoices)
        m_zoom->addItem(zoomLabel(zoom), zoom);
    settingskit::selectData(*m_zoom, PresentationPreferences::magnifierZoom(record));
    connect(m_zoom, &QComboBox::activated, this, [this](int index) {
        PresentationPreferences::setMagnifierZoom(m_root.deps().settings, m_zoom->itemData(index).toDouble());
        m_requests.settingsDidChange();
    });
    group->addRow(
        SettingsRow::make(settingskit::localized(texts, "present.settings.zoom"), m_zoom,
                          {settingskit::localized(texts, "present.settings.zoom.desc"), false, {}, {}}));
    addGroup(group);
}

void PresentationSettingsPage::buildEffectsGroup()
{
    SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    const PresentationSettings& record = deps.settings.current<PresentationSettings>();
    auto* group = new SettingsGroupView(settingskit::localized(texts, "present.settings.effects"),
                                        settingskit::localized(texts, "present.settings.effects.footer"),
                                        SettingsAnchor::presentationEffects, &navigator(), column());

    std::vector<QWidget*> toggles;
    for (PresentationEffect effect : PresentationEffects::offered(deps.target)) {
        auto* toggle = new QCheckBox(texts.string(PresentationEffects::titleKey(effect).toString()));
        toggle->setAccessibleName(toggle->text());
        toggle->setFocusPolicy(Qt::StrongFocus);
        toggle->setChecked(PresentationPreferences::effect(record, effect, deps.target));
        connect(toggle, &QAbstractButton::clicked, this, [this, effect](bool on) {
            PresentationPreferences::setEffect(m_root.deps().settings, effect, on);
            m_requests.settingsDidChange();
        });
        toggles.push_back(toggle);
        m_effects[effect] = toggle;
    }
    group->addRow(SettingsRow::stacked(
        settingskit::localized(texts, "present.bar.effects"), settingskit::flowLine(toggles, kEffectsSpacing),
        // Which typed characters the key display can keep back, and that others show.
        {settingskit::localized(texts, "present.settings.effects.desc") + u'\n' +
             settingskit::localized(texts, "keyDisplay.hiddenFields"),
         false,
         {},
         {}}));

    m_swatches = new PresentationEffectColorSwatches(PresentationPreferences::effectColor(record));
    connect(m_swatches, &PresentationEffectColorSwatches::picked, this, [this](RecordingEffectColor color) {
        PresentationPreferences::setEffectColor(m_root.deps().settings, color);
        m_requests.settingsDidChange();
    });
    group->addRow(
        SettingsRow::stacked(settingskit::localized(texts, "capture.rec.effects.color"),
                             settingskit::flowLine({m_swatches}, kColorRowSpacing),
                             {settingskit::localized(texts, "present.settings.color.desc"), false, {}, {}}));

    SettingsRow* radiusRow = liveSpotlightRadiusSlider(m_root, [this] { m_requests.settingsDidChange(); });
    m_radius = static_cast<LiveSpotlightRadiusControl*>(radiusRow->control());
    group->addRow(radiusRow);
    addGroup(group);
}

// The rows that show fields of the record follow it: the shortcuts and the key held to draw.
void PresentationSettingsPage::refreshRecordRows()
{
    for (int index = 0; index < 2; ++index)
        replaceSettingsRow(m_shortcutRows[std::size_t(index)], makeShortcutRow(index));
    if (m_holdModifier) {
        settingskit::selectData(
            *m_holdModifier, int(m_root.deps().settings.current<HotkeySettings>().presentationDrawModifier));
        m_holdModifierRow->setDescription(holdModifierDescription());
    }
}

QString PresentationSettingsPage::holdModifierDescription() const
{
    const Localizer& texts = m_root.deps().localization;
    QString description = settingskit::localized(texts, "present.settings.holdModifier.desc");
    if (m_root.deps().settings.current<HotkeySettings>().presentationDrawModifier != DoubleTapModifier::off)
        description += u'\n' + settingskit::localized(texts, "shortcuts.doubleTapOpen.permission");
    return description;
}

} // namespace tulvo
