#include "panelview/PreviewBottomBar.h"

#include "core/CommandRegistry.h"
#include "core/MainQueue.h"
#include "hotkeys/HotkeyBinding.h"
#include "localization/AppLanguage.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCommands.h"
#include "panel/PanelTexts.h"
#include "panelview/PreviewMoreMenu.h"
#include "ui/PanelButtons.h"
#include "ui/PanelFont.h"
#include "ui/PanelTooltip.h"
#include "ui/SymbolRegistry.h"
#include "ui/SyncStatusBadges.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tulvo {

using namespace PreviewBottomBarRules;

namespace {

QFont titleFont()
{
    return panelFont(kTitleFontSize);
}

QFont metaFont()
{
    return panelFont(kMetaFontSize);
}

// The sync symbols do not depend on the language; their labels are looked up separately.
class KeyTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};
const KeyTexts kKeyTexts;

double lineHeight(const QFont& font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

// ---- The sync mark -------------------------------------------------------------------------------------

PreviewSyncMarkView::PreviewSyncMarkView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_ring = new CircularSyncProgress(0, m_theme.fgSecondary(), this);
    m_ring->setGeometry(rect());
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ring->hide();
}

QSize PreviewSyncMarkView::sizeHint() const
{
    const int side = qRound(kSyncMarkSide);
    return {side, side};
}

void PreviewSyncMarkView::setMark(const PreviewSyncMark& mark, const QString& symbol,
                                  const std::optional<QString>& tooltip)
{
    const bool wasRing = m_mark.form == PreviewSyncMark::Form::ring && m_ring->isVisible();
    m_mark = mark;
    m_symbol = symbol;
    m_tooltip = tooltip;
    const bool ring = mark.form == PreviewSyncMark::Form::ring;
    m_ring->setVisible(ring);
    if (ring) {
        if (!wasRing) m_ring->setProgress(0);
        m_ring->setProgress(mark.progress);
    }
    setCursor(mark.form == PreviewSyncMark::Form::button ? Qt::PointingHandCursor : Qt::ArrowCursor);
    syncTooltip();
    update();
}

void PreviewSyncMarkView::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_ring->setColor(theme.fgSecondary());
    syncTooltip();
    update();
}

void PreviewSyncMarkView::syncTooltip()
{
    // The bubble is made only once there is something to show.
    if (!m_hovered && !findChild<PanelTooltip*>()) return;
    panelTooltip(this, m_tooltip, std::nullopt, m_hovered, PanelTooltipPlacement::above,
                 PanelTooltipAnchor::leading, m_theme);
}

void PreviewSyncMarkView::paintEvent(QPaintEvent*)
{
    if (m_mark.form == PreviewSyncMark::Form::ring || m_symbol.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), m_symbol, m_theme.fgSecondary());
}

void PreviewSyncMarkView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    syncTooltip();
}

void PreviewSyncMarkView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    syncTooltip();
}

void PreviewSyncMarkView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) ||
        m_mark.form != PreviewSyncMark::Form::button) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (onAction) onAction(m_mark.action);
}

// ---- The strip -------------------------------------------------------------------------------------------

PreviewBottomBar::PreviewBottomBar(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                                   QWidget* parent)
    : QWidget(parent), m_model(&model), m_mainQueue(std::move(mainQueue))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_markView = new PreviewSyncMarkView(this);
    m_markView->hide();
    m_markView->onAction = [this](PreviewSyncMark::Action action) { runSyncAction(action); };
    m_more = new PreviewMoreMenu(model, m_mainQueue, this);
    m_more->setLook(kButtonFontSize, kButtonFrame, kButtonCornerRadius);

    const auto reread = [this] { refresh(); };
    connect(&model, &ClipboardPanelViewModel::selectionChanged, this, reread);
    connect(&model, &ClipboardPanelViewModel::itemsChanged, this, reread);
    connect(&model, &ClipboardPanelViewModel::syncStateChanged, this, reread);
    connect(&model, &ClipboardPanelViewModel::contentEditingChanged, this, reread);
    connect(&model, &ClipboardPanelViewModel::settingsChanged, this, reread);
    connect(&model, &ClipboardPanelViewModel::clipTranslationChanged, this, reread);
    refresh();
}

PreviewBottomBar::~PreviewBottomBar()
{
    m_lifetime.end();
}

void PreviewBottomBar::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    for (PanelIconButton* button : m_buttons)
        button->setTheme(theme);
    m_markView->setTheme(theme);
    m_more->setTheme(theme);
    update();
}

PanelIconButton* PreviewBottomBar::button(PreviewBarButtonRole role) const
{
    for (std::size_t i = 0; i < m_buttonModels.size() && i < m_buttons.size(); ++i)
        if (m_buttonModels[i].role == role) return m_buttons[i];
    return nullptr;
}

QString PreviewBottomBar::metaText() const
{
    if (!m_clip || !m_model) return {};
    // Dates in the interface language, like the rest of the panel.
    const QLocale locale(AppLanguage::code(m_model->language().language.resolved()));
    return metaLine(*m_clip, displayByteSize(*m_clip, m_fileByteSize), m_model->texts(), locale);
}

void PreviewBottomBar::refresh()
{
    if (!m_model) return;
    const std::optional<ClipItem> selected = m_model->selected();
    const bool newClip =
        selected.has_value() != m_clip.has_value() || (selected && selected->id != m_clip->id);
    m_clip = selected;
    if (newClip) {
        if (m_clip)
            startRefreshTask(*m_clip);
        else
            ++m_refreshGeneration;
    }
    m_more->setClip(m_clip.value_or(ClipItem{}));
    m_more->setVisible(m_clip.has_value());

    m_syncMark.reset();
    if (m_clip) {
        const SyncSituations& sync = m_model->syncSituations();
        m_syncMark =
            PreviewBottomBarRules::syncMark(sync.syncInFlightProgress(m_clip->id),
                                            previewSituation(m_model->state().sync.syncStatusEnabled,
                                                             m_clip->kind, sync.syncSituation(m_clip->id)));
    }
    if (m_syncMark) {
        const Localizer* texts = m_model->texts();
        std::optional<QString> tooltip;
        if (m_syncMark->tooltipKey)
            tooltip = panelText(texts, *m_syncMark->tooltipKey);
        else
            tooltip = m_model->syncSituations().syncProgressLabel(m_clip->id);
        QString symbol;
        if (m_syncMark->situation) symbol = SyncStatusVisual::of(*m_syncMark->situation, kKeyTexts).icon;
        m_markView->setMark(*m_syncMark, symbol, tooltip);
        m_markView->show();
    } else {
        m_markView->hide();
    }
    rebuildButtons();
    layoutChildren();
    update();
}

void PreviewBottomBar::startRefreshTask(const ClipItem& clip)
{
    const int generation = ++m_refreshGeneration;
    m_pinnable = false;
    const auto current = [this, generation] { return generation == m_refreshGeneration && m_model; };
    m_model->canPinToDesktop(clip, m_lifetime.bind([this, clip, current](bool pinnable) {
        if (!current()) return;
        m_pinnable = pinnable;
        rebuildButtons();
        layoutChildren();
        // The size of a file clip's files; the previous clip's stays until it arrives.
        m_model->documents().fileClipByteSize(
            clip, m_lifetime.bind([this, id = clip.id, current](std::optional<std::int64_t> size) {
                if (!current()) return;
                m_fileByteSize = size;
                update();
                if (!m_mainQueue) return;
                m_mainQueue->after(kSyncRefreshDelaySeconds, m_lifetime, [this, id, current] {
                    if (!current()) return;
                    if (m_model->state().sync.syncStatusEnabled)
                        m_model->syncSituations().refreshSyncSituation(id);
                });
            }));
    }));
}

void PreviewBottomBar::rebuildButtons()
{
    std::vector<PreviewBarButton> models;
    if (m_clip && m_model) {
        PreviewBarFacts facts;
        const CommandRegistry& commands = m_model->commands().registry();
        const auto offered = [&commands](QStringView id) {
            const Command* command = commands.find(id);
            return command && command->isEnabled();
        };
        facts.pinningAvailable = offered(panel_command::pin);
        facts.annotationAvailable = offered(panel_command::annotate);
        if (const PinRequesting* pinning = m_model->requests().pinning)
            facts.hasPinnedView = pinning->hasPinnedView(*m_clip);
        facts.kind = m_clip->kind;
        facts.subkind = m_clip->subkind;
        facts.isSnippet = m_clip->isSnippet;
        facts.pinnableToDesktop = m_pinnable;
        facts.isEditingPreviewContent = m_model->isEditingPreviewContent();
        facts.translationAvailable = m_model->clipTranslations().isAvailable();
        facts.translationShown = m_model->clipTranslations().state().belongsTo(m_clip->id);
        if (const auto& hotkey = m_model->hotkeySettings().pinFirstItem)
            facts.pinHotkeyName = hotkey_binding::displayName(*hotkey);
        models = buttons(facts);
    }
    const Localizer* texts = m_model ? m_model->texts() : nullptr;
    // Buttons are kept while their roles stay; only their looks change.
    const bool sameRoles =
        std::ranges::equal(models, m_buttonModels, {}, &PreviewBarButton::role, &PreviewBarButton::role);
    if (!sameRoles) {
        for (PanelIconButton* old : m_buttons)
            old->deleteLater();
        m_buttons.clear();
        for (const PreviewBarButton& model : models) {
            auto* made = new PanelIconButton(model.symbol, {}, this);
            made->setFontSize(kButtonFontSize);
            made->setFrameSize(kButtonFrame);
            made->setCornerRadius(kButtonCornerRadius);
            made->setTooltipPlacement(PanelTooltipPlacement::above);
            made->setTooltipAnchor(PanelTooltipAnchor::center);
            made->setTheme(m_theme);
            made->setAction([this, role = model.role] { runButton(role); });
            made->show();
            m_buttons.push_back(made);
        }
    }
    m_buttonModels = std::move(models);
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        const PreviewBarButton& model = m_buttonModels[i];
        PanelIconButton* button = m_buttons[i];
        button->setSystemName(model.symbol);
        button->setIconRotationDegrees(model.rotationDegrees);
        button->setSelected(model.selected);
        button->setActionEnabled(model.enabled);
        button->setTooltip(panelText(texts, model.tooltipKey));
        button->setTooltipShortcut(model.shortcut);
    }
}

void PreviewBottomBar::runButton(PreviewBarButtonRole role)
{
    if (!m_model) return;
    switch (role) {
    case PreviewBarButtonRole::pin: m_model->commands().registry().trigger(panel_command::pin); return;
    case PreviewBarButtonRole::edit: m_model->requestContentEdit(); return;
    case PreviewBarButtonRole::annotate:
        m_model->commands().registry().trigger(panel_command::annotate);
        return;
    case PreviewBarButtonRole::translate: m_model->translateSelected(); return;
    case PreviewBarButtonRole::snippet: m_model->toggleSnippetSelected(); return;
    }
}

void PreviewBottomBar::runSyncAction(PreviewSyncMark::Action action)
{
    if (!m_model || !m_clip) return;
    switch (action) {
    case PreviewSyncMark::Action::none: return;
    case PreviewSyncMark::Action::upload: m_model->syncSituations().uploadOriginal(m_clip->id); return;
    case PreviewSyncMark::Action::download:
        m_model->syncSituations().downloadRemoteOriginal(m_clip->id);
        return;
    }
}

QSize PreviewBottomBar::sizeHint() const
{
    const double text = lineHeight(titleFont()) + kLineSpacing + lineHeight(metaFont());
    const int height = qCeil(std::max(text, kButtonFrame) + 2 * kPaddingV);
    return {400, height};
}

QSize PreviewBottomBar::minimumSizeHint() const
{
    return {qCeil(2 * kPaddingH + kButtonFrame), sizeHint().height()};
}

void PreviewBottomBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void PreviewBottomBar::layoutChildren()
{
    const int side = qRound(kButtonFrame);
    const int top = (height() - side) / 2;
    double x = width() - kPaddingH;
    if (m_clip) {
        x -= side;
        m_more->move(qRound(x), top);
        x -= kSpacing;
    }
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        x -= side;
        (*it)->move(qRound(x), top);
        x -= kSpacing;
    }
    const double textTop = (height() - (lineHeight(titleFont()) + kLineSpacing + lineHeight(metaFont()))) / 2;
    const double markTop = textTop + (lineHeight(titleFont()) - kSyncMarkSide) / 2;
    m_markView->move(qRound(kPaddingH), qRound(markTop));
}

void PreviewBottomBar::paintEvent(QPaintEvent*)
{
    if (!m_clip) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The text ends where the first control (or the spacing before it) begins.
    double right = width() - kPaddingH;
    const int controls = static_cast<int>(m_buttons.size()) + 1;
    right -= controls * kButtonFrame + controls * kSpacing;
    const double titleHeight = lineHeight(titleFont());
    const double textTop = (height() - (titleHeight + kLineSpacing + lineHeight(metaFont()))) / 2;

    double titleLeft = kPaddingH;
    if (m_syncMark) titleLeft += kSyncMarkSide + kTitleSpacing;
    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(m_theme.fgSecondary());
    const QRectF titleRect(titleLeft, textTop, std::max(0.0, right - titleLeft), titleHeight);
    QString titleText = m_clip->preview;
    titleText.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(title).elidedText(titleText, Qt::ElideRight, titleRect.width()));

    const QFont meta = metaFont();
    painter.setFont(meta);
    painter.setPen(m_theme.fgTertiary());
    const QRectF metaRect(kPaddingH, textTop + titleHeight + kLineSpacing, std::max(0.0, right - kPaddingH),
                          lineHeight(meta));
    painter.drawText(metaRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(meta).elidedText(metaText(), Qt::ElideRight, metaRect.width()));
}

} // namespace tulvo
