#include "capturesettings/CaptureCardRows.h"

#include "capture/ScreenCaptureSettings.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <utility>

namespace tulvo {

namespace capture_card_rows_detail {

// Keeps an observation alive for as long as the object it is a child of.
class SubscriptionKeeper final : public QObject {
public:
    SubscriptionKeeper(QObject& owner, Subscription subscription)
        : QObject(&owner), m_subscription(std::move(subscription))
    {
    }

private:
    Subscription m_subscription;
};

void keep(QObject& owner, Subscription subscription)
{
    new SubscriptionKeeper(owner, std::move(subscription));
}

QComboBox* cornerPicker(SettingsService& settings, const Localizer& texts)
{
    QComboBox* picker = settingskit::popUpPicker(settingskit::localized(texts, "card.corner"));
    picker->setObjectName(QString::fromLatin1(capture_card_rows::kCornerPickerName));
    for (CaptureCardCorner corner : kAllCaptureCardCorners)
        picker->addItem(texts.string(QStringLiteral("card.corner.") + rawName(corner)), rawName(corner));
    const auto show = [picker](const ScreenCaptureSettings& record) {
        const QSignalBlocker quiet(picker);
        settingskit::selectData(*picker, rawName(record.cardCorner));
    };
    show(settings.current<ScreenCaptureSettings>());
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &settings](int index) {
        if (const auto corner = fromRaw<CaptureCardCorner>(picker->itemData(index).toString()))
            settings.set(&ScreenCaptureSettings::cardCorner, *corner);
    });
    keep(*picker,
         settings.subscribe<ScreenCaptureSettings>(
             [show](const ScreenCaptureSettings&, const ScreenCaptureSettings& current) { show(current); }));
    return picker;
}

QComboBox* dismissPicker(SettingsService& settings, const Localizer& texts)
{
    QComboBox* picker = settingskit::popUpPicker(settingskit::localized(texts, "card.dismiss"));
    picker->setObjectName(QString::fromLatin1(capture_card_rows::kDismissPickerName));
    for (const std::int64_t seconds : capture_card_rows::kDismissChoices) {
        picker->addItem(seconds == 0 ? settingskit::localized(texts, "card.dismiss.never")
                                     : texts.text(QStringLiteral("card.dismiss.seconds"), seconds),
                        QVariant::fromValue<qlonglong>(seconds));
    }
    const auto show = [picker](const ScreenCaptureSettings& record) {
        const QSignalBlocker quiet(picker);
        settingskit::selectData(*picker, QVariant::fromValue<qlonglong>(record.cardDismissSeconds));
    };
    show(settings.current<ScreenCaptureSettings>());
    QObject::connect(picker, &QComboBox::activated, picker, [picker, &settings](int index) {
        settings.set(&ScreenCaptureSettings::cardDismissSeconds, picker->itemData(index).toLongLong());
    });
    keep(*picker,
         settings.subscribe<ScreenCaptureSettings>(
             [show](const ScreenCaptureSettings&, const ScreenCaptureSettings& current) { show(current); }));
    return picker;
}

} // namespace capture_card_rows_detail

namespace card_detail = capture_card_rows_detail;

SettingsRow* captureCardToggleRow(SettingsRootView& root, QWidget* parent)
{
    SettingsService& settings = root.deps().settings;
    const Localizer& texts = root.deps().localization;
    auto* toggle = new SettingsSwitch;
    toggle->setObjectName(QString::fromLatin1(capture_card_rows::kSwitchName));
    SettingsRow* row =
        SettingsRow::make(settingskit::localized(texts, "card.enabled"), toggle,
                          {settingskit::localized(texts, "card.enabled.desc"), false, {}, {}}, parent);
    card_detail::keep(*toggle, bindSwitch(*toggle, settings, &ScreenCaptureSettings::cardEnabled));
    return row;
}

SettingsGroupView* captureCardGroup(SettingsRootView& root, QWidget* parent)
{
    SettingsService& settings = root.deps().settings;
    const Localizer& texts = root.deps().localization;
    auto* group = new SettingsGroupView(settingskit::localized(texts, "card.section"),
                                        settingskit::localized(texts, "card.section.footer"),
                                        SettingsAnchor::captureCard, &root.navigator(), parent);
    group->addRow(captureCardToggleRow(root));

    // The corner and dismiss rows with their dividers, present only while the card is on.
    auto* whileOn = new QWidget;
    auto* layout = new QVBoxLayout(whileOn);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SettingsRowDivider);
    layout->addWidget(SettingsRow::make(settingskit::localized(texts, "card.corner"),
                                        card_detail::cornerPicker(settings, texts)));
    layout->addWidget(new SettingsRowDivider);
    layout->addWidget(SettingsRow::make(settingskit::localized(texts, "card.dismiss"),
                                        card_detail::dismissPicker(settings, texts),
                                        {settingskit::localized(texts, "card.dismiss.desc"), false, {}, {}}));
    group->addRow(whileOn, false);

    whileOn->setVisible(settings.current<ScreenCaptureSettings>().cardEnabled);
    card_detail::keep(*whileOn,
                      settings.subscribe<ScreenCaptureSettings>(
                          [whileOn](const ScreenCaptureSettings&, const ScreenCaptureSettings& current) {
                              whileOn->setVisible(current.cardEnabled);
                          }));
    return group;
}

} // namespace tulvo
