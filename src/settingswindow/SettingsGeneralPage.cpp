#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"
#include "localization/Localization.h"
#include "multimedia/SoundSettings.h"
#include "settings/SettingsService.h"
#include "settingswindow/GeneralSettings.h"
#include "settingswindow/SettingsAppearancePickers.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>

namespace tulvo {

namespace {

// Binds `toggle` to a flag of a record: it shows the stored value now, writes what the user flips it
// to, and follows changes made elsewhere while the returned subscription lives.
template <SettingsRecord R>
[[nodiscard]] Subscription bindRecordSwitch(QAbstractButton& toggle, SettingsService& settings,
                                            bool R::*member)
{
    toggle.setChecked(settings.current<R>().*member);
    QObject::connect(&toggle, &QAbstractButton::clicked, &toggle,
                     [&settings, member](bool on) { settings.set(member, on); });
    return settings.subscribe<R>(
        [&toggle, member](const R&, const R& current) { toggle.setChecked(current.*member); });
}

} // namespace

struct SettingsGeneralPage::Subscriptions {
    std::vector<Subscription> all;
};

SettingsGeneralPage::SettingsGeneralPage(SettingsRootView& root)
    : SettingsPageScroll(SettingsSection::general, root.navigator(), root.deps().mainQueue), m_root(root),
      m_subscriptions(std::make_unique<Subscriptions>())
{
    SettingsWindowDeps& deps = root.deps();
    const Localizer& texts = deps.localization;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    const bool tulvo = deps.target.product == BuildProduct::tulvo;

    auto* behaviour = new SettingsGroupView({}, {}, SettingsAnchor::generalBehavior, &navigator(), column());
    auto addSwitch = [&]<SettingsRecord R>(const char16_t* title, const char16_t* description,
                                           bool R::*member) {
        auto* toggle = new SettingsSwitch;
        m_subscriptions->all.push_back(bindRecordSwitch(*toggle, deps.settings, member));
        behaviour->addRow(SettingsRow::make(L(title), toggle, {L(description), false, {}, {}}));
        return toggle;
    };
    m_launchAtLogin =
        addSwitch(u"general.launchAtLogin", u"general.launchAtLogin.desc", &GeneralSettings::launchAtLogin);
    if (tulvo) {
        m_showAtStartup = addSwitch(u"general.showAtStartup", u"general.showAtStartup.desc",
                                    &GeneralSettings::showPanelAtStartup);
        m_playSound =
            addSwitch(u"general.playSound", u"general.playSound.desc", &SoundSettings::playSoundOnCopy);
    }
    addGroup(behaviour);

    auto* appearance = new SettingsGroupView(L(u"general.section.appearance"), {},
                                             SettingsAnchor::generalAppearance, &navigator(), column());
    m_appearance = new AppearanceLegendPicker(texts);
    connect(m_appearance, &AppearanceLegendPicker::picked, this,
            [&deps](AppearanceMode mode) { deps.settings.set(&LookSettings::appearanceMode, mode); });
    appearance->addRow(SettingsRow::stacked(L(u"general.theme"), m_appearance,
                                            {L(u"general.appearance.desc"), false, {}, {}}));

    m_language = new QComboBox;
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const AppLanguage& language : AppLanguage::allCases()) {
        // Only the languages whose tables ship are offered (and the one stored, whatever it is).
        const bool ships = language == AppLanguage::system || language == AppLanguage::en ||
                           deps.localization.tableFilePath(language.resolved()).has_value();
        if (ships || language == deps.settings.current<LanguageSettings>().language)
            m_language->addItem(language.displayName(texts), int(AppLanguage::Value(language)));
    }
    connect(m_language, &QComboBox::activated, this, [this, &deps](int index) {
        const AppLanguage language(AppLanguage::Value(m_language->itemData(index).toInt()));
        if (language == deps.settings.current<LanguageSettings>().language) return;
        deps.settings.set(&LanguageSettings::language, language);
    });
    appearance->addRow(
        SettingsRow::make(L(u"general.language"), m_language, {L(u"general.language.desc"), false, {}, {}}));

    if (tulvo && deps.target.accentColorSettingEnabled()) {
        m_accent = new AccentColorPicker(texts);
        connect(m_accent, &AccentColorPicker::picked, this,
                [&deps](AccentColor color) { deps.settings.set(&LookSettings::accentColor, color); });
        appearance->addRow(
            SettingsRow::stacked(L(u"general.accent"), m_accent, {L(u"general.accent.desc"), false, {}, {}}));
    }
    addGroup(appearance);
    addStretch();

    m_subscriptions->all.push_back(deps.settings.subscribe<LookSettings>(
        [this](const LookSettings&, const LookSettings&) { refresh(); }));
    m_subscriptions->all.push_back(deps.settings.subscribe<LanguageSettings>(
        [this](const LanguageSettings&, const LanguageSettings&) { refresh(); }));
    refresh();
}

SettingsGeneralPage::~SettingsGeneralPage() = default;

void SettingsGeneralPage::refresh()
{
    SettingsService& settings = m_root.deps().settings;
    const LookSettings& look = settings.current<LookSettings>();
    m_appearance->setSelection(look.appearanceMode);
    m_language->setCurrentIndex(
        m_language->findData(int(AppLanguage::Value(settings.current<LanguageSettings>().language))));
    if (m_accent) m_accent->setSelection(look.accentColor);
}

} // namespace tulvo
