#include "presentationsettings/LiveSpotlightRadiusSlider.h"

#include "localization/Localization.h"
#include "presentation/PresentationPreferences.h"
#include "presentation/PresentationSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tulvo {

LiveSpotlightRadiusControl::LiveSpotlightRadiusControl(SettingsRootView& root,
                                                       std::function<void()> settingsDidChange,
                                                       QWidget* parent)
    : QWidget(parent), m_root(root), m_settingsDidChange(std::move(settingsDidChange))
{
    const Localizer& texts = root.deps().localization;
    // Seeded once; changes made elsewhere while the row is shown are not followed.
    const double radius =
        PresentationPreferences::spotlightRadius(root.deps().settings.current<PresentationSettings>());

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(int(PresentationPreferences::kMinSpotlightRadius),
                       int(PresentationPreferences::kMaxSpotlightRadius));
    m_slider->setFixedWidth(kSliderWidth);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    m_slider->setAccessibleName(texts.string(QStringLiteral("present.settings.spotlightRadius")));
    m_slider->setValue(int(radius));

    m_text = new QLabel(label(radius), this);
    m_text->setFixedWidth(kTextWidth);
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_text->setForegroundRole(QPalette::PlaceholderText);
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPixelSize(settingskit::kBodyPixelSize);
    m_text->setFont(monospaced);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_slider, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 0, Qt::AlignVCenter);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const double stored = std::clamp(double(value), PresentationPreferences::kMinSpotlightRadius,
                                         PresentationPreferences::kMaxSpotlightRadius);
        m_text->setText(label(stored));
        PresentationPreferences::setSpotlightRadius(m_root.deps().settings, stored);
        if (m_settingsDidChange) m_settingsDidChange();
    });
}

QString LiveSpotlightRadiusControl::label(double radius)
{
    return QString::number(static_cast<long long>(std::trunc(radius)));
}

SettingsRow* liveSpotlightRadiusSlider(SettingsRootView& root, std::function<void()> settingsDidChange,
                                       QWidget* parent)
{
    const Localizer& texts = root.deps().localization;
    return SettingsRow::make(
        texts.string(QStringLiteral("present.settings.spotlightRadius")),
        new LiveSpotlightRadiusControl(root, std::move(settingsDidChange)),
        {texts.string(QStringLiteral("present.settings.spotlightRadius.desc")), false, {}, {}}, parent);
}

} // namespace tulvo
