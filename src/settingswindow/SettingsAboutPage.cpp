#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localization.h"
#include "product/AppVersion.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsPages.h"
#include "settingswindow/SettingsPermissionsSheet.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "system/SystemPermissions.h"
#include "ui/SymbolRegistry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tulvo {

using namespace settingskit;

SettingsAboutPage::SettingsAboutPage(SettingsRootView& root, bool showDoubleTap)
    : SettingsPageScroll(SettingsSection::about, root.navigator(), root.deps().mainQueue), m_root(root)
{
    SettingsWindowDeps& deps = root.deps();
    const Localizer& texts = deps.localization;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    const HotkeySettings& settings = deps.settings.current<HotkeySettings>();

    // Who the program is: icon, name, version and the shortcuts that open the panel. Selectable so
    // the version can be copied into a report.
    auto* identity = new QWidget(column());
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->setContentsMargins(0, 8, 0, 8);
    identityLayout->setSpacing(10);
    identityLayout->addWidget(makeProductIcon(deps.target.product, 48, identity), 0, Qt::AlignHCenter);
    auto addLine = [&](const QString& text, QFont font, bool secondary) {
        auto* label = new QLabel(text, identity);
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
        identityLayout->addWidget(label);
        return label;
    };
    QFont nameFont;
    nameFont.setPixelSize(20);
    addLine(deps.target.displayName(), nameFont, false)->setObjectName(QStringLiteral("aboutName"));
    addLine(texts.text(QStringLiteral("about.version"), AppVersion::displayString()), captionFont(), true)
        ->setObjectName(QStringLiteral("aboutVersion"));
    const QString hotkeyLabel = hotkey_binding::settingsDisplayName(settings.openPanel, texts);
    addLine(texts.text(QStringLiteral("about.globalShortcut"), hotkeyLabel), bodyFont(), true);
    const DoubleTapModifier doubleTap = settings.effectiveDoubleTapModifier(deps.target);
    if (showDoubleTap && doubleTap != DoubleTapModifier::off)
        addLine(texts.text(QStringLiteral("about.doubleTapShortcut"), doubleTapLabel(doubleTap, texts)),
                bodyFont(), true)
            ->setObjectName(QStringLiteral("aboutDoubleTap"));
    addGroup(identity);

    // No software updater runs on Linux: updates come from where the program was installed.
    auto* updates = new SettingsGroupView(L(u"about.section.updates"), {}, SettingsAnchor::aboutUpdates,
                                          &navigator(), column());
    auto* unsupported = new QLabel(L(u"update.unsupported"));
    unsupported->setWordWrap(true);
    unsupported->setFont(bodyFont());
    unsupported->setObjectName(QStringLiteral("updatesUnsupported"));
    unsupported->setTextInteractionFlags(Qt::TextSelectableByMouse);
    updates->addRow(SettingsRow::content(unsupported));
    addGroup(updates);

    auto* links = new SettingsGroupView(L(u"about.section.links"), {}, SettingsAnchor::aboutUpdates,
                                        &navigator(), column());
    auto linkButton = [&](const QUrl& address, const QString& rowTitle) {
        auto* button = new QPushButton(L(u"about.website.open"));
        button->setAccessibleName(L(u"about.website.open") + u' ' + rowTitle);
        button->setToolTip(address.toString());
        connect(button, &QPushButton::clicked, this,
                [&deps, address] { deps.requests.openAddress(address); });
        return button;
    };
    if (deps.target.websiteLinkEnabled())
        links->addRow(SettingsRow::make(L(u"about.website"),
                                        linkButton(deps.target.websiteURL(), L(u"about.website")),
                                        {L(u"about.website.desc"), false, {}, {}}));
    links->addRow(SettingsRow::make(L(u"about.privacy"),
                                    linkButton(deps.target.privacyPolicyURL(), L(u"about.privacy")),
                                    {L(u"about.privacy.desc"), false, {}, {}}));
    addGroup(links);

    if (deps.target.systemPermissionsListed()) {
        auto* permissions = new SettingsGroupView(L(u"privacy.permissions"), {},
                                                  SettingsAnchor::aboutPermissions, &navigator(), column());
        auto* control = new QWidget;
        auto* row = new QHBoxLayout(control);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        m_summary = new QLabel(control);
        m_summary->setFont(captionFont());
        m_summary->setObjectName(QStringLiteral("permissionSummary"));
        row->addWidget(m_summary);
        auto* view = new QPushButton(L(u"about.permissions.view"), control);
        m_viewPermissions = view;
        connect(view, &QPushButton::clicked, this, [this, &deps] {
            auto* sheet = new SettingsPermissionsSheet(deps.permissions, deps.localization, deps.target,
                                                       deps.mainQueue, window());
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            connect(sheet, &QDialog::finished, this, [this] { refreshPermissions(); });
            sheet->open();
        });
        row->addWidget(view);
        permissions->addRow(SettingsRow::make(
            L(u"about.permissions.status"), control,
            {texts.text(QStringLiteral("privacy.permissions.hotkeyNote"), hotkeyLabel), false, {}, {}}));
        addGroup(permissions);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && isVisible()) refreshPermissions();
        });
    }
    addStretch();
    refreshPermissions();
}

void SettingsAboutPage::showEvent(QShowEvent* event)
{
    SettingsPageScroll::showEvent(event);
    refreshPermissions();
}

void SettingsAboutPage::refreshPermissions()
{
    if (!m_summary) return;
    SettingsWindowDeps& deps = m_root.deps();
    m_missing = 0;
    for (const auto& row : deps.permissions.snapshot(deps.target)) {
        if (!row.isGranted && !SystemPermissions::isOptional(row.permission)) ++m_missing;
    }
    const QColor color = m_missing > 0 ? QColor(0xF0, 0x8C, 0x00) : QColor(0x34, 0xA8, 0x53);
    const QString text =
        m_missing > 0 ? QStringLiteral("\u26A0 ") +
                            deps.localization.text(QStringLiteral("about.permissions.missing"), m_missing)
                      : QStringLiteral("\u2713 ") +
                            deps.localization.string(QStringLiteral("about.permissions.allGranted"));
    m_summary->setText(text);
    m_summary->setAccessibleName(text);
    m_summary->setStyleSheet(
        QStringLiteral(
            "QLabel { color: %1; background: rgba(%2,%3,%4,33); border-radius: 9px; padding: 3px 8px; }")
            .arg(color.name())
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
}

} // namespace tulvo
