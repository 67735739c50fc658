#include "settingswindow/SettingsShortcutsPage.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "hotkeys/GlobalHotkeys.h"
#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeyRecorderWidget.h"
#include "localization/Localization.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>

namespace tulvo {

using namespace settingskit;

struct SettingsShortcutsPage::Subscriptions {
    Subscription hotkeys;
};

namespace {

std::optional<HotkeyAction> actionFor(const QString& id)
{
    static const std::map<QString, HotkeyAction> actions{
        {QStringLiteral("openPanel"), HotkeyAction::openPanel},
        {QStringLiteral("pinFirstItem"), HotkeyAction::pinFirstItem},
        {QStringLiteral("pasteQueue"), HotkeyAction::pasteQueue},
        {QStringLiteral("screenshot"), HotkeyAction::screenshot},
        {QStringLiteral("captureText"), HotkeyAction::captureText},
        {QStringLiteral("delayedScreenshot"), HotkeyAction::delayedScreenshot},
        {QStringLiteral("translateRegion"), HotkeyAction::translateRegion},
        {QStringLiteral("recording"), HotkeyAction::recording},
        {QStringLiteral("recordingPause"), HotkeyAction::recordingPause},
        {QStringLiteral("audioRecording"), HotkeyAction::audioRecording},
        {QStringLiteral("audioRecordingPause"), HotkeyAction::audioRecordingPause},
        {QStringLiteral("presentation"), HotkeyAction::presentation},
        {QStringLiteral("presentationAnnotate"), HotkeyAction::presentationAnnotate},
    };
    const auto found = actions.find(id);
    return found == actions.end() ? std::nullopt : std::optional(found->second);
}

// The global shortcuts of the build, in page order.
std::vector<ShortcutRowSpec> shortcutSpecs(const SettingsWindowDeps& deps)
{
    struct Candidate {
        ShortcutRowSpec spec;
        bool present;
    };
    // A shortcut is offered while the global command it runs is registered.
    const auto offered = [&deps](HotkeyAction action) {
        const Command* command =
            deps.commands ? deps.commands->find(GlobalHotkeys::commandID(action)) : nullptr;
        return command && command->scope == CommandScope::global;
    };
    const Candidate candidates[] = {
        {{QStringLiteral("openPanel"), &HotkeySettings::openPanel,
          QStringLiteral("shortcuts.openPanel.title"), QStringLiteral("shortcuts.openPanel.desc"),
          HotkeySettings::kDefaultOpenPanelHotkey},
         offered(HotkeyAction::openPanel)},
        {{QStringLiteral("pinFirstItem"), &HotkeySettings::pinFirstItem,
          QStringLiteral("shortcuts.pin.title"), QStringLiteral("shortcuts.pin.desc"),
          HotkeySettings::kDefaultPinFirstItemHotkey},
         offered(HotkeyAction::pinFirstItem)},
        {{QStringLiteral("pasteQueue"), &HotkeySettings::pasteQueue,
          QStringLiteral("shortcuts.pasteQueue.title"), QStringLiteral("shortcuts.pasteQueue.desc"),
          std::nullopt},
         deps.target.pasteQueueEnabled() && offered(HotkeyAction::pasteQueue)},
        {{QStringLiteral("screenshot"), &HotkeySettings::screenshot,
          QStringLiteral("shortcuts.screenshot.title"), QStringLiteral("shortcuts.screenshot.desc"),
          HotkeySettings::kDefaultScreenshotHotkey},
         offered(HotkeyAction::screenshot)},
        {{QStringLiteral("captureText"), &HotkeySettings::captureText,
          QStringLiteral("shortcuts.captureText.title"), QStringLiteral("shortcuts.captureText.desc"),
          std::nullopt},
         offered(HotkeyAction::captureText)},
        {{QStringLiteral("delayedScreenshot"), &HotkeySettings::delayedScreenshot,
          QStringLiteral("shortcuts.delayedScreenshot.title"),
          QStringLiteral("shortcuts.delayedScreenshot.desc"), std::nullopt},
         offered(HotkeyAction::delayedScreenshot)},
        {{QStringLiteral("translateRegion"), &HotkeySettings::translateRegion,
          QStringLiteral("shortcuts.translateRegion.title"), QStringLiteral("shortcuts.translateRegion.desc"),
          std::nullopt},
         offered(HotkeyAction::translateRegion)},
        {{QStringLiteral("recording"), &HotkeySettings::recording,
          QStringLiteral("shortcuts.recording.title"), QStringLiteral("shortcuts.recording.desc"),
          HotkeySettings::kDefaultRecordingHotkey},
         offered(HotkeyAction::recording)},
        {{QStringLiteral("recordingPause"), &HotkeySettings::recordingPause,
          QStringLiteral("shortcut.recordingPause"), QStringLiteral("shortcuts.recordingPause.desc"),
          std::nullopt},
         offered(HotkeyAction::recordingPause)},
        {{QStringLiteral("audioRecording"), &HotkeySettings::audioRecording,
          QStringLiteral("menu.recordAudio"), QStringLiteral("shortcuts.audioRecording.desc"), std::nullopt},
         offered(HotkeyAction::audioRecording)},
        {{QStringLiteral("audioRecordingPause"), &HotkeySettings::audioRecordingPause,
          QStringLiteral("shortcut.audioRecordingPause"),
          QStringLiteral("shortcuts.audioRecordingPause.desc"), std::nullopt},
         offered(HotkeyAction::audioRecordingPause)},
        {{QStringLiteral("presentation"), &HotkeySettings::presentation,
          QStringLiteral("shortcuts.presentation.title"), QStringLiteral("shortcuts.presentation.desc"),
          std::nullopt},
         offered(HotkeyAction::presentation)},
        {{QStringLiteral("presentationAnnotate"), &HotkeySettings::presentationAnnotate,
          QStringLiteral("shortcuts.presentationAnnotate.title"),
          QStringLiteral("shortcuts.presentationAnnotate.desc"), std::nullopt},
         offered(HotkeyAction::presentationAnnotate)},
    };
    std::vector<ShortcutRowSpec> specs;
    for (const Candidate& candidate : candidates) {
        if (candidate.present) specs.push_back(candidate.spec);
    }
    return specs;
}

} // namespace

SettingsShortcutsPage::SettingsShortcutsPage(SettingsRootView& root)
    : SettingsPageScroll(SettingsSection::shortcuts, root.navigator(), root.deps().mainQueue), m_root(root),
      m_specs(shortcutSpecs(root.deps())), m_recorders(std::make_unique<HotkeyRecorderGroup>()),
      m_subscriptions(std::make_unique<Subscriptions>())
{
    SettingsWindowDeps& deps = root.deps();
    const Localizer& texts = deps.localization;
    const bool direct = deps.target.channel == BuildChannel::direct;

    auto* global = new SettingsGroupView(texts.string(QStringLiteral("shortcuts.section.global")), {},
                                         SettingsAnchor::shortcutsGlobal, &navigator(), column());
    auto doubleTapPicker = [&](bool pin) {
        auto* picker = new QComboBox;
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (DoubleTapModifier modifier : kAllDoubleTapModifiers)
            picker->addItem(doubleTapLabel(modifier, texts), int(modifier));
        connect(picker, &QComboBox::activated, this, [this, picker, pin](int index) {
            pickDoubleTap(pin, DoubleTapModifier(picker->itemData(index).toInt()));
        });
        return picker;
    };
    for (const ShortcutRowSpec& spec : m_specs) {
        auto* recorder =
            new HotkeyRecorderWidget(spec.id, *m_recorders, texts, deps.keyCodeFor, spec.defaultBinding);
        recorder->setAccessibleName(texts.string(spec.titleKey));
        connect(
            &recorder->recorder(), &HotkeyRecorder::bindingEdited, this,
            [this, id = spec.id](std::optional<GlobalHotkeyBinding> binding) { recordBinding(id, binding); });
        auto* row = SettingsRow::make(texts.string(spec.titleKey), recorder,
                                      {texts.string(spec.descriptionKey), false, {}, {}});
        row->setShortcutHighlight(navigator(), spec.id);
        // A hotkey row and the double-tap row under it form one block, without a divider.
        global->addRow(row);
        m_rows[spec.id] = row;
        m_recorderWidgets[spec.id] = recorder;
        if (direct && spec.id == u"openPanel") {
            m_doubleTapOpen = doubleTapPicker(false);
            m_doubleTapOpenRow =
                SettingsRow::make(texts.string(QStringLiteral("shortcuts.doubleTapOpen.title")),
                                  m_doubleTapOpen, {{}, true, {}, {}});
            m_doubleTapOpenRow->setShortcutHighlight(navigator(), spec.id);
            global->addRow(m_doubleTapOpenRow, false);
        }
        if (direct && spec.id == u"pinFirstItem") {
            m_doubleTapPin = doubleTapPicker(true);
            m_doubleTapPinRow =
                SettingsRow::make(texts.string(QStringLiteral("shortcuts.doubleTapPin.title")),
                                  m_doubleTapPin, {{}, true, {}, {}});
            m_doubleTapPinRow->setShortcutHighlight(navigator(), spec.id);
            global->addRow(m_doubleTapPinRow, false);
        }
    }
    // Links to the pages that hold the behaviour of the capture shortcuts, for the pages shown.
    std::vector<SettingsSection> linked;
    for (SettingsSection section :
         {SettingsSection::screenshot, SettingsSection::recording, SettingsSection::pin}) {
        if (root.sectionShown(section)) linked.push_back(section);
    }
    if (!linked.empty()) {
        auto* links = new QWidget;
        // The caption stands above the links, so the row is no wider than the links in any language.
        auto* linksColumn = new QVBoxLayout(links);
        linksColumn->setContentsMargins(0, 0, 0, 0);
        linksColumn->setSpacing(4);
        auto* caption = new QLabel(texts.string(QStringLiteral("shortcuts.behaviorLinks")), links);
        caption->setForegroundRole(QPalette::PlaceholderText);
        linksColumn->addWidget(caption);
        auto* linksRow = new QHBoxLayout;
        linksRow->setContentsMargins(0, 0, 0, 0);
        linksRow->setSpacing(14);
        linksColumn->addLayout(linksRow);
        for (SettingsSection section : linked) {
            auto* link = new SettingsHoverButton(links, 6);
            link->setText(texts.string(titleKey(section)));
            link->setSymbol(symbolName(section), symbolRotation(section));
            link->setAccentText(true);
            connect(link, &QAbstractButton::clicked, this, [this, section] {
                navigator().open(
                    SettingsTarget{section, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
            });
            linksRow->addWidget(link);
        }
        linksRow->addStretch();
        global->addRow(SettingsRow::content(links));
    }
    addGroup(global);

    // The keys of other areas (the clipboard panel's) below the global shortcuts.
    for (const auto& group : root.contributedGroups(SettingsSection::shortcuts))
        addGroup(group(root, column()));
    addStretch();

    m_subscriptions->hotkeys = deps.settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { refresh(); });
    connect(&deps.hotkeys, &GlobalHotkeys::statusChanged, this, [this] { refresh(); });
    // The program's own grabs would take a combination before the recorder sees it (and run its
    // action): they are let go while a row records.
    connect(m_recorders.get(), &HotkeyRecorderGroup::activeRecorderChanged, this, [this] {
        GlobalHotkeys& hotkeys = m_root.deps().hotkeys;
        if (m_recorders->activeRecorder())
            hotkeys.suspend();
        else
            hotkeys.resume();
    });
    connect(&navigator(), &SettingsNavigator::pendingShortcutIDChanged, this,
            [this] { flashPendingShortcut(); });
    refresh();
}

SettingsShortcutsPage::~SettingsShortcutsPage()
{
    // The rows follow the shortcuts no longer, and a recording cut short gives the grabs back.
    GlobalHotkeys& hotkeys = m_root.deps().hotkeys;
    disconnect(&hotkeys, nullptr, this, nullptr);
    disconnect(m_recorders.get(), nullptr, this, nullptr);
    if (m_recorders->activeRecorder()) hotkeys.resume();
    // The recorders lean on their group: they go before it.
    delete takeWidget();
    m_lifetime.end();
}

HotkeyRecorderWidget* SettingsShortcutsPage::recorder(const QString& id) const
{
    const auto found = m_recorderWidgets.find(id);
    return found == m_recorderWidgets.end() ? nullptr : found->second;
}

SettingsRow* SettingsShortcutsPage::row(const QString& id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : found->second;
}

QString SettingsShortcutsPage::holderTitle(HotkeyAction taken) const
{
    const auto holder = m_root.deps().hotkeys.holder(taken);
    if (!holder) return {};
    for (const ShortcutRowSpec& spec : m_specs)
        if (actionFor(spec.id) == holder) return m_root.deps().localization.string(spec.titleKey);
    return GlobalHotkeys::commandID(*holder).toString();
}

void SettingsShortcutsPage::refresh()
{
    const SettingsWindowDeps& deps = m_root.deps();
    const Localizer& texts = deps.localization;
    const HotkeySettings& settings = deps.settings.current<HotkeySettings>();
    for (const ShortcutRowSpec& spec : m_specs) {
        HotkeyRecorderWidget* widget = m_recorderWidgets[spec.id];
        if (!widget->recorder().isRecording()) widget->recorder().setBinding(settings.*spec.binding);
        QString description = texts.string(spec.descriptionKey);
        if (const auto action = actionFor(spec.id)) {
            const HotkeyStatus status = deps.hotkeys.status(*action);
            if (status == HotkeyStatus::refused)
                description += u'\n' + texts.string(QStringLiteral("hotkey.refused"));
            else if (status == HotkeyStatus::unavailable)
                description += u'\n' + texts.string(QStringLiteral("hotkey.unavailable"));
            else if (status == HotkeyStatus::taken)
                description += u'\n' + texts.text(QStringLiteral("hotkey.taken"), holderTitle(*action));
        }
        m_rows[spec.id]->setDescription(description);
    }
    auto refreshDoubleTap = [&](QComboBox* picker, SettingsRow* row, DoubleTapModifier value,
                                const QString& descKey, const QString& permissionKey) {
        if (!picker) return;
        picker->setCurrentIndex(picker->findData(int(value)));
        QString description = texts.string(descKey);
        if (value != DoubleTapModifier::off) description += u'\n' + texts.string(permissionKey);
        row->setDescription(description);
    };
    refreshDoubleTap(m_doubleTapOpen, m_doubleTapOpenRow, settings.doubleTapModifier,
                     QStringLiteral("shortcuts.doubleTapOpen.desc"),
                     QStringLiteral("shortcuts.doubleTapOpen.permission"));
    refreshDoubleTap(m_doubleTapPin, m_doubleTapPinRow, settings.pinFirstItemDoubleTapModifier,
                     QStringLiteral("shortcuts.doubleTapPin.desc"),
                     QStringLiteral("shortcuts.doubleTapPin.permission"));
}

void SettingsShortcutsPage::pickDoubleTap(bool pin, DoubleTapModifier modifier)
{
    SettingsWindowDeps& deps = m_root.deps();
    const HotkeySettings& settings = deps.settings.current<HotkeySettings>();
    const DoubleTapModifier other = pin ? settings.doubleTapModifier : settings.pinFirstItemDoubleTapModifier;
    if (modifier != DoubleTapModifier::off && modifier == other) {
        const Localizer& texts = deps.localization;
        raiseConflict(texts.text(QStringLiteral("shortcuts.conflict.doubleTap"),
                                 doubleTapLabel(modifier, texts),
                                 texts.string(pin ? QStringLiteral("shortcuts.doubleTapOpen.title")
                                                  : QStringLiteral("shortcuts.doubleTapPin.title"))));
        refresh();
        return;
    }
    deps.settings.set(
        pin ? &HotkeySettings::pinFirstItemDoubleTapModifier : &HotkeySettings::doubleTapModifier, modifier);
    refresh();
}

void SettingsShortcutsPage::recordBinding(const QString& id,
                                          const std::optional<GlobalHotkeyBinding>& binding)
{
    SettingsWindowDeps& deps = m_root.deps();
    const HotkeySettings& settings = deps.settings.current<HotkeySettings>();
    const auto spec =
        std::find_if(m_specs.begin(), m_specs.end(), [&](const ShortcutRowSpec& s) { return s.id == id; });
    if (spec == m_specs.end()) return;
    if (binding) {
        for (const ShortcutRowSpec& other : m_specs) {
            const std::optional<GlobalHotkeyBinding> held = settings.*other.binding;
            if (other.id == id || !held || !hotkey_binding::sameKeys(*held, *binding)) continue;
            const Localizer& texts = deps.localization;
            raiseConflict(texts.text(QStringLiteral("shortcuts.conflict.hotkey"),
                                     hotkey_binding::displayName(*binding), texts.string(other.titleKey)));
            // The recorder shows what is stored again.
            m_recorderWidgets[id]->recorder().setBinding(settings.*spec->binding);
            return;
        }
    }
    deps.settings.set(spec->binding, binding);
    refresh();
}

void SettingsShortcutsPage::raiseConflict(const QString& message)
{
    m_conflictMessage = message;
    if (!m_alert) {
        m_alert = new QMessageBox(this);
        m_alert->setIcon(QMessageBox::Warning);
        m_alert->setStandardButtons(QMessageBox::Ok);
        m_alert->setWindowModality(Qt::WindowModal);
        connect(m_alert, &QMessageBox::finished, this, [this] { m_conflictMessage.reset(); });
    }
    m_alert->setText(m_root.deps().localization.string(QStringLiteral("shortcuts.conflict.title")));
    m_alert->setInformativeText(message);
    if (auto* ok = m_alert->button(QMessageBox::Ok))
        ok->setText(m_root.deps().localization.string(QStringLiteral("common.ok")));
    m_alert->open();
}

void SettingsShortcutsPage::dismissConflict()
{
    if (m_alert) m_alert->done(QMessageBox::Ok);
    m_conflictMessage.reset();
}

void SettingsShortcutsPage::showEvent(QShowEvent* event)
{
    SettingsPageScroll::showEvent(event);
    flashPendingShortcut();
}

void SettingsShortcutsPage::flashPendingShortcut()
{
    if (navigator().selection() != SettingsSection::shortcuts) return;
    const auto id = navigator().pendingShortcutID();
    if (!id) return;
    m_root.deps().mainQueue->async(m_lifetime, [this, id = *id] { navigator().flashShortcut(id); });
}

} // namespace tulvo
