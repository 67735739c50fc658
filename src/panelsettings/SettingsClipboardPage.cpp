#include "panelsettings/SettingsClipboardPage.h"

#include "hotkeys/HotkeyBinding.h"
#include "hotkeys/HotkeySettings.h"
#include "localization/Localizer.h"
#include "panelsettings/DisplayModeCards.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsRootView.h"
#include "settingswindow/SettingsWindowDeps.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

bool clipboardPlaceOffered(const ClipboardSettingsRequests& requests, std::optional<ClipboardSubTab> tab)
{
    using Part = ClipboardSettingsPart;
    switch (tab.value_or(ClipboardSubTab::panel)) {
    case ClipboardSubTab::panel: return true;
    // Answered by the contributions that give them.
    case ClipboardSubTab::history:
    case ClipboardSubTab::favorites:
    case ClipboardSubTab::sync: return true;
    case ClipboardSubTab::categories: return requests.offers(Part::categoriesTab);
    }
    return false;
}

// --- Panel sub-page

struct SettingsClipboardPanelSubPage::Subscriptions {
    std::vector<Subscription> all;
};

SettingsClipboardPanelSubPage::SettingsClipboardPanelSubPage(SettingsService& settings,
                                                             const Localizer& texts,
                                                             SettingsNavigator& navigator,
                                                             std::shared_ptr<MainQueue> mainQueue,
                                                             BuildTarget target, QWidget* parent)
    : SettingsPageScroll(SettingsSection::clipboard, navigator, std::move(mainQueue), parent),
      m_settings(settings), m_texts(texts), m_target(target),
      m_subscriptions(std::make_unique<Subscriptions>())
{
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    auto hint = [&texts](const char16_t* key) {
        const QString keys = QString::fromUtf16(key);
        return SettingsRowOptions{{}, false, keys, texts.text(QStringLiteral("shortcuts.fixedHint"), keys)};
    };
    auto withDescription = [](SettingsRowOptions options, const QString& description) {
        options.description = description;
        return options;
    };

    // The shortcut that opens the panel, shown here and changed on the shortcuts page.
    auto* shortcuts =
        new SettingsGroupView(L(u"clipboard.section.panel.shortcuts"), L(u"capture.shortcuts.footer"),
                              std::nullopt, &this->navigator(), column());
    m_shortcutHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(m_shortcutHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    shortcuts->addRow(m_shortcutHolder);
    addGroup(shortcuts);
    rebuildShortcutRow();

    auto* window = new SettingsGroupView(L(u"general.section.window"), {}, SettingsAnchor::panelWindow,
                                         &this->navigator(), column());
    m_displayMode = new PanelDisplayModeLegendPicker(texts);
    connect(m_displayMode, &PanelDisplayModeLegendPicker::picked, this, [this](DisplayKind kind) {
        const PanelDisplayMode current = m_settings.current<PanelSettings>().panelDisplayMode;
        const PanelDisplayMode next = modeChoosingKind(current, kind);
        // A bar chosen again keeps its edge: nothing to write.
        if (next != current) m_settings.set(&PanelSettings::panelDisplayMode, next);
        refresh();
    });
    window->addRow(SettingsRow::stacked(L(u"panel.displayMode"), m_displayMode,
                                        withDescription(hint(kDisplayModeKey), L(u"panel.displayMode.desc"))),
                   false);

    // The rows that depend on the mode carry their own dividers, so both go together.
    auto addDependentRow = [window](SettingsRow* row) {
        auto* divider = new SettingsRowDivider;
        window->addRow(divider, false);
        window->addRow(row, false);
        return divider;
    };
    m_edge = new SettingsSegmentedTabs({L(u"panel.edge.bottom"), L(u"panel.edge.top")});
    m_edge->setObjectName(QStringLiteral("panelEdgePicker"));
    m_edge->setAccessibleName(L(u"panel.edge"));
    connect(m_edge, &SettingsSegmentedTabs::picked, this, [this](int index) {
        const PanelDisplayMode next = modeChoosingEdge(index == 1 ? BarEdge::top : BarEdge::bottom);
        m_settings.set(&PanelSettings::panelDisplayMode, next);
        refresh();
    });
    m_edgeRow = SettingsRow::make(L(u"panel.edge"), m_edge, {L(u"panel.edge.desc"), false, {}, {}});
    m_edgeDivider = addDependentRow(m_edgeRow);

    m_openPosition = new QComboBox;
    m_openPosition->setObjectName(QStringLiteral("openPositionPicker"));
    m_openPosition->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_openPosition->setAccessibleName(L(u"window.openPosition"));
    for (OpenWindowPosition position : kAllOpenWindowPositions)
        m_openPosition->addItem(label(position, texts), int(position));
    connect(m_openPosition, &QComboBox::activated, this, [this](int index) {
        const auto position = OpenWindowPosition(m_openPosition->itemData(index).toInt());
        m_settings.set(&PanelSettings::openWindowPosition, position);
    });
    m_openPositionRow = SettingsRow::make(L(u"window.openPosition"), m_openPosition,
                                          {L(u"window.openPosition.desc"), false, {}, {}});
    m_windowRows.emplace_back(addDependentRow(m_openPositionRow), m_openPositionRow);

    m_preview = new SettingsSwitch;
    m_preview->setObjectName(QStringLiteral("previewSwitch"));
    m_preview->setAccessibleName(L(u"general.showPreview"));
    connect(m_preview, &QAbstractButton::clicked, this,
            [this](bool on) { m_settings.set(&PanelSettings::previewVisible, on); });
    m_previewRow = SettingsRow::make(L(u"general.showPreview"), m_preview,
                                     withDescription(hint(kPreviewKey), L(u"general.showPreview.desc")));
    m_windowRows.emplace_back(addDependentRow(m_previewRow), m_previewRow);
    addGroup(window);

    auto* pasting = new SettingsGroupView(L(u"clipboard.section.pasting"), {}, SettingsAnchor::panelBehavior,
                                          &this->navigator(), column());
    m_returnToTop = new SettingsSwitch;
    m_returnToTop->setObjectName(QStringLiteral("returnToTopSwitch"));
    m_returnToTop->setAccessibleName(L(u"general.returnToTop"));
    connect(m_returnToTop, &QAbstractButton::clicked, this,
            [this](bool on) { m_settings.set(&PanelSettings::returnToTopAfterPaste, on); });
    pasting->addRow(SettingsRow::make(L(u"general.returnToTop"), m_returnToTop,
                                      {L(u"general.returnToTop.desc"), false, {}, {}}));
    addGroup(pasting);
    addStretch();

    m_subscriptions->all.push_back(
        settings.subscribe<PanelSettings>([this](const PanelSettings&, const PanelSettings&) { refresh(); }));
    m_subscriptions->all.push_back(settings.subscribe<HotkeySettings>(
        [this](const HotkeySettings&, const HotkeySettings&) { rebuildShortcutRow(); }));
    refresh();
}

SettingsClipboardPanelSubPage::~SettingsClipboardPanelSubPage() = default;

void SettingsClipboardPanelSubPage::rebuildShortcutRow()
{
    const HotkeySettings& settings = m_settings.current<HotkeySettings>();
    const DoubleTapModifier doubleTap = settings.effectiveDoubleTapModifier(m_target);
    std::optional<QString> secondary;
    if (doubleTap != DoubleTapModifier::off)
        secondary =
            m_texts.text(QStringLiteral("shortcuts.doubleTapChip"), doubleTapLabel(doubleTap, m_texts));
    const SettingsTarget target{SettingsSection::shortcuts, std::nullopt, std::nullopt,
                                SettingsAnchor::shortcutsGlobal, QStringLiteral("openPanel")};
    auto* row = shortcutJumpRow(m_texts.string(QStringLiteral("shortcuts.openPanel.title")), {},
                                hotkey_binding::settingsDisplayName(settings.openPanel, m_texts),
                                settings.openPanel.has_value(), secondary, target, navigator(),
                                m_texts.string(QStringLiteral("shortcuts.change")), m_shortcutHolder);
    row->setObjectName(QStringLiteral("openPanelShortcutRow"));
    if (m_shortcutRow) {
        // Gone from the layout now; the old one must not answer lookups meanwhile.
        m_shortcutRow->setObjectName({});
        replaceSettingsRow(m_shortcutRow, row);
    } else {
        m_shortcutHolder->layout()->addWidget(row);
        m_shortcutRow = row;
    }
}

void SettingsClipboardPanelSubPage::refresh()
{
    const PanelSettings& settings = m_settings.current<PanelSettings>();
    const PanelDisplayMode mode = settings.panelDisplayMode;
    const bool bar = isBar(mode);
    m_displayMode->setSelection(displayKind(mode));
    m_edge->setSelection(barEdge(mode) == BarEdge::top && bar ? 1 : 0);
    m_edgeRow->setVisible(bar);
    m_edgeDivider->setVisible(bar);
    for (auto [divider, row] : m_windowRows) {
        divider->setVisible(!bar);
        row->setVisible(!bar);
    }
    m_openPosition->setCurrentIndex(m_openPosition->findData(int(settings.openWindowPosition)));
    m_preview->setChecked(settings.previewVisible);
    m_returnToTop->setChecked(settings.returnToTopAfterPaste);
}

// --- Page

SettingsClipboardPage::SettingsClipboardPage(SettingsClipboardPageDeps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("clipboardPage"));
    for (ClipboardSubTab tab : {ClipboardSubTab::panel, ClipboardSubTab::history, ClipboardSubTab::categories,
                                ClipboardSubTab::favorites, ClipboardSubTab::sync}) {
        const bool own = tab == ClipboardSubTab::panel || tab == ClipboardSubTab::categories;
        if (contributed(tab) || (own && clipboardPlaceOffered(m_deps.requests, tab))) m_tabs.push_back(tab);
    }
    QStringList titles;
    for (ClipboardSubTab tab : m_tabs)
        titles << m_deps.texts.string(titleKey(tab));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kTabBarTop, 0, 0);
    layout->setSpacing(kTabBarBottom);
    m_bar = new SettingsSegmentedTabs(titles, this);
    m_bar->setObjectName(QStringLiteral("clipboardSubTabs"));
    // Titles longer than the bar's usual width holds (some languages' words) widen it rather than
    // losing the last segment's end.
    m_bar->setMaximumWidth(std::max(kTabBarMaxWidth, m_bar->sizeHint().width()));
    m_bar->setAccessibleName(m_deps.texts.string(titleKey(SettingsSection::clipboard)));
    connect(m_bar, &SettingsSegmentedTabs::picked, this, [this](int index) {
        if (index >= 0 && index < int(m_tabs.size()))
            m_deps.navigator.setClipboardSubTab(m_tabs[std::size_t(index)]);
    });
    // The bar keeps the pages' inset from the window's edges also when its titles widen the window.
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(kHostedInset, 0, kHostedInset, 0);
    barRow->addWidget(m_bar, 0, Qt::AlignHCenter);
    layout->addLayout(barRow);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    connect(&m_deps.navigator, &SettingsNavigator::clipboardSubTabChanged, this,
            &SettingsClipboardPage::showSelectedTab);
    showSelectedTab();
}

SettingsClipboardPage::~SettingsClipboardPage() = default;

QWidget* SettingsClipboardPage::content(ClipboardSubTab tab) const
{
    const auto found = m_contents.find(tab);
    return found == m_contents.end() ? nullptr : found->second;
}

void SettingsClipboardPage::showSelectedTab()
{
    const ClipboardSubTab wanted = m_deps.navigator.clipboardSubTab();
    // A sub-tab this build does not offer (named by an old history entry or a search) shows the panel.
    const bool offered = std::ranges::find(m_tabs, wanted) != m_tabs.end();
    m_shown = offered ? wanted : ClipboardSubTab::panel;
    const auto index = std::ranges::find(m_tabs, m_shown) - m_tabs.begin();
    m_bar->setSelection(int(index));
    QWidget*& page = m_contents[m_shown];
    if (!page) {
        page = build(m_shown);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
}

std::optional<SettingsPageContribution::SubPageBuilder>
SettingsClipboardPage::contributed(ClipboardSubTab tab) const
{
    return m_deps.root ? m_deps.root->contributedSubPage(tab) : std::nullopt;
}

QWidget* SettingsClipboardPage::build(ClipboardSubTab tab)
{
    // The categories and favorites content stands inset from the page's edges.
    auto inset = [this](const std::function<QWidget*(QWidget*)>& make) {
        auto* frame = new QWidget(m_stack);
        auto* frameLayout = new QVBoxLayout(frame);
        frameLayout->setContentsMargins(kHostedInset, kHostedInset, kHostedInset, kHostedInset);
        if (QWidget* content = make(frame)) frameLayout->addWidget(content);
        return frame;
    };
    if (auto make = contributed(tab)) {
        SettingsRootView& root = *m_deps.root;
        if (tab == ClipboardSubTab::favorites || tab == ClipboardSubTab::categories)
            return inset([&root, &make](QWidget* parent) { return (*make)(root, parent); });
        QWidget* page = (*make)(root, m_stack);
        return page ? page : new QWidget(m_stack);
    }
    ClipboardSettingsRequests& requests = m_deps.requests;
    switch (tab) {
    case ClipboardSubTab::panel:
        return new SettingsClipboardPanelSubPage(m_deps.settings, m_deps.texts, m_deps.navigator,
                                                 m_deps.mainQueue, m_deps.target, m_stack);
    case ClipboardSubTab::categories:
        return inset([&requests](QWidget* parent) {
            return requests.makeSubPage(ClipboardSubTab::categories, parent);
        });
    // Only ever contributed.
    case ClipboardSubTab::history:
    case ClipboardSubTab::favorites:
    case ClipboardSubTab::sync: return new QWidget(m_stack);
    }
    return nullptr;
}

} // namespace tulvo
