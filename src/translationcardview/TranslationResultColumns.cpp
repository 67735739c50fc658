#include "translationcardview/TranslationResultColumns.h"

#include "localization/Localization.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translationcardview/TranslationCardEngineBody.h"
#include "translationcardview/TranslationResultElements.h"
#include "ui/PanelFont.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace card_columns_detail {

constexpr double kTabPoints = 10;
constexpr double kTabsHeight = 18;
constexpr double kDarkBox[3] = {43, 47, 59};
constexpr double kLightBox[3] = {243, 245, 246};

QColor columnRgb(const double (&components)[3])
{
    return QColor::fromRgbF(components[0] / 255, components[1] / 255, components[2] / 255);
}

// The rounded box behind a column's body and action row.
class ColumnBox final : public QWidget {
public:
    ColumnBox(TranslationResultViewContext& context, QWidget* parent) : QWidget(parent), m_context(context) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), TranslationResultColumns::kBoxCornerRadius,
                            TranslationResultColumns::kBoxCornerRadius);
        painter.fillPath(path, columnRgb(m_context.theme.isDark() ? kDarkBox : kLightBox));
    }

private:
    TranslationResultViewContext& m_context;
};

QScrollArea* entryScroll(DictionaryEntryView* entry, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidget(entry);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    scroll->widget()->setAutoFillBackground(false);
    entry->setContentsMargins(8, 6, 8, 6);
    return scroll;
}

} // namespace card_columns_detail

using namespace card_columns_detail;

// --- Engine tabs

TranslationCardEngineTabs::TranslationCardEngineTabs(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(int(TranslationResultColumns::kTitleHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    connect(&m_context.hover, &TranslationCardHover::changed, this, qOverload<>(&QWidget::update));
}

std::vector<TranslationCardEngineTabs::Tab> TranslationCardEngineTabs::tabs() const
{
    std::vector<Tab> result;
    const QFont regular = panelFont(kTabPoints);
    const QFont bold = panelFont(kTabPoints, QFont::DemiBold);
    const TranslationResultModel& model = m_context.model;
    double x = 0;
    for (const TranslationProviderConfiguration& engine : m_context.engines()) {
        Tab tab;
        tab.id = engine.id;
        tab.name = m_context.engineName(engine);
        tab.selected = engine.id == model.selectedProviderID();
        tab.usable = m_context.work.isReady(engine);
        tab.hasResult = model.hasResult(engine.id);
        const QFontMetricsF metrics(tab.selected ? bold : regular);
        double w = metrics.horizontalAdvance(tab.name) + 2 * kPaddingX;
        if (tab.hasResult) w += kDotSpacing + kDotSize;
        const double h = metrics.height() + 2 * kPaddingY;
        tab.rect = QRectF(x, (height() - h) / 2, std::ceil(w), h);
        x += tab.rect.width() + kSpacing;
        result.push_back(tab);
    }
    return result;
}

QColor TranslationCardEngineTabs::foreground(const Tab& tab) const
{
    const PanelTheme& theme = m_context.theme;
    if (tab.selected) return theme.accentInk();
    if (!tab.usable) return theme.fgTertiary();
    if (m_context.hover.hoveredButton() == QStringLiteral("tab-") + tab.id) return theme.fgPrimary();
    return theme.fgSecondary();
}

QColor TranslationCardEngineTabs::fill(const Tab& tab) const
{
    const PanelTheme& theme = m_context.theme;
    if (tab.selected) return theme.vividAccent();
    const bool hovered = m_context.hover.hoveredButton() == QStringLiteral("tab-") + tab.id;
    return withOpacity(theme.fgPrimary(), hovered ? kHoverOpacity : kRestOpacity);
}

QString TranslationCardEngineTabs::tooltip(const Tab& tab) const
{
    return m_context.text(tab.usable ? QStringLiteral("translate.card.tab.help")
                                     : QStringLiteral("translate.provider.notReady"),
                          tab.name);
}

void TranslationCardEngineTabs::select(const QString& id)
{
    if (const auto engine = m_context.preferences.provider(id)) m_context.model.selectProvider(*engine);
}

QSize TranslationCardEngineTabs::sizeHint() const
{
    const std::vector<Tab> all = tabs();
    const double w = all.empty() ? 0 : all.back().rect.right();
    return {int(std::ceil(w)), int(TranslationResultColumns::kTitleHeight)};
}

void TranslationCardEngineTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelTheme& theme = m_context.theme;
    for (const Tab& tab : tabs()) {
        QPainterPath path;
        path.addRoundedRect(tab.rect, kCornerRadius, kCornerRadius);
        painter.fillPath(path, fill(tab));
        if (hasFocus() && m_focusedTab == tab.id) {
            painter.setPen(QPen(theme.accent(), 1));
            painter.drawPath(path);
        }
        painter.setPen(foreground(tab));
        painter.setFont(panelFont(kTabPoints, tab.selected ? QFont::DemiBold : QFont::Normal));
        QRectF textRect = tab.rect.adjusted(kPaddingX, 0, -kPaddingX, 0);
        if (tab.hasResult) textRect.setRight(textRect.right() - kDotSpacing - kDotSize);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, tab.name);
        if (tab.hasResult) {
            const QColor dot =
                tab.selected ? withOpacity(theme.accentInk(), kSelectedDotOpacity) : theme.accent();
            painter.setPen(Qt::NoPen);
            painter.setBrush(dot);
            painter.drawEllipse(QRectF(tab.rect.right() - kPaddingX - kDotSize,
                                       tab.rect.center().y() - kDotSize / 2, kDotSize, kDotSize));
        }
    }
}

std::optional<TranslationCardEngineTabs::Tab> TranslationCardEngineTabs::tabAt(QPointF point) const
{
    for (const Tab& tab : tabs()) {
        if (tab.rect.contains(point)) return tab;
    }
    return std::nullopt;
}

void TranslationCardEngineTabs::hoverTab(const std::optional<QString>& id)
{
    if (id == m_hoveredTab) return;
    if (m_hoveredTab)
        m_context.hover.leave(TranslationCardHover::Kind::button, QStringLiteral("tab-") + *m_hoveredTab);
    m_hoveredTab = id;
    if (id) m_context.hover.enter(TranslationCardHover::Kind::button, QStringLiteral("tab-") + *id);
    setCursor(id ? Qt::ArrowCursor : Qt::OpenHandCursor);
}

void TranslationCardEngineTabs::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (const auto tab = tabAt(event->position())) {
            select(tab->id);
            event->accept();
            return;
        }
    }
    // The rest of the row moves the window.
    event->ignore();
}

void TranslationCardEngineTabs::mouseMoveEvent(QMouseEvent* event)
{
    const auto tab = tabAt(event->position());
    hoverTab(tab ? std::optional<QString>(tab->id) : std::nullopt);
    QWidget::mouseMoveEvent(event);
}

void TranslationCardEngineTabs::leaveEvent(QEvent* event)
{
    hoverTab(std::nullopt);
    QWidget::leaveEvent(event);
}

void TranslationCardEngineTabs::keyPressEvent(QKeyEvent* event)
{
    const std::vector<Tab> all = tabs();
    if (all.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    int index = 0;
    for (int i = 0; i < int(all.size()); ++i) {
        if (all[size_t(i)].id == m_focusedTab.value_or(m_context.model.selectedProviderID())) index = i;
    }
    switch (event->key()) {
    case Qt::Key_Left: index = std::max(0, index - 1); break;
    case Qt::Key_Right: index = std::min(int(all.size()) - 1, index + 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: select(all[size_t(index)].id); break;
    default: QWidget::keyPressEvent(event); return;
    }
    m_focusedTab = all[size_t(index)].id;
    update();
    event->accept();
}

bool TranslationCardEngineTabs::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto tab = tabAt(QPointF(help->pos()))) {
            QToolTip::showText(help->globalPos(), tooltip(*tab), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    if (event->type() == QEvent::FocusIn) {
        m_focusedTab = m_context.model.selectedProviderID();
        update();
    }
    return QWidget::event(event);
}

// --- Columns

TranslationResultColumns::TranslationResultColumns(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(kSpacing));

    // Source column.
    m_sourceTitle = new TranslationCardSourceTitle(context, this);
    auto* sourceBody = new QWidget(this);
    auto* sourceLayout = new QVBoxLayout(sourceBody);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->setSpacing(0);
    m_sourceEditor = makeSourceEditor(context, sourceBody);
    sourceLayout->addWidget(m_sourceEditor, 1);
    m_sourceEntryDivider = makeCardDivider(context, Qt::Horizontal, int(kInnerPadding), sourceBody);
    sourceLayout->addWidget(m_sourceEntryDivider);
    m_sourceEntry = new DictionaryEntryView(context.localization, context.speaker,
                                            DictionaryEntryView::Options{}, nullptr);
    m_sourceEntryScroll = entryScroll(m_sourceEntry, sourceBody);
    sourceLayout->addWidget(m_sourceEntryScroll, 1);
    m_sourceBox = new ColumnBox(context, this);
    m_sourceActions = makeSourceActions(context, m_sourceBox, m_sourceBox);
    row->addWidget(makeBox(m_sourceTitle, sourceBody, m_sourceBox, m_sourceActions), 1);

    row->addWidget(makeCardDivider(context, Qt::Vertical, 0, this));

    // Translation column.
    m_tabs = new TranslationCardEngineTabs(context, this);
    m_body = new TranslationCardEngineBody(context, TranslationCardEngineBody::Height::tallestPage, 0, this);
    m_body->targetChooser()->onChoose = [this](const QString& code) {
        if (onChooseTarget) onChooseTarget(code);
    };
    m_editorPage = new QWidget(m_body);
    auto* editorLayout = new QVBoxLayout(m_editorPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    m_translationEditor = new TranslationCardEditor(m_editorPage);
    m_translationEditor->setObjectName(QStringLiteral("translationEditor"));
    m_translationEditor->onChange = [this](const QString& text) { m_context.model.editTranslation(text); };
    editorLayout->addWidget(m_translationEditor, 1);
    m_targetEntryDivider = makeCardDivider(context, Qt::Horizontal, int(kInnerPadding), m_editorPage);
    editorLayout->addWidget(m_targetEntryDivider);
    m_targetEntry = new DictionaryEntryView(context.localization, context.speaker,
                                            DictionaryEntryView::Options{}, nullptr);
    m_targetEntryScroll = entryScroll(m_targetEntry, m_editorPage);
    editorLayout->addWidget(m_targetEntryScroll, 1);
    m_body->addResultPage(m_editorPage);
    m_translationBox = new ColumnBox(context, this);
    m_translationActions = new TranslationCardActionRow(context, QStringLiteral("translation"),
                                                        m_translationBox, m_translationBox);
    connect(m_translationActions->pinButton(), &QAbstractButton::clicked, this, [this] {
        m_context.model.pinText(TranslationResultModel::CopiedColumn::translation, m_context.altHeld());
    });
    connect(m_translationActions->copyButton(), &QAbstractButton::clicked, this, [this] {
        const std::optional<QString> text = m_context.model.translationText();
        if (!text) return;
        if (m_context.model.actions().copyText) m_context.model.actions().copyText(*text);
        m_context.model.flashCopied(TranslationResultModel::CopiedColumn::translation);
    });
    row->addWidget(makeBox(m_tabs, m_body, m_translationBox, m_translationActions), 1);
    refresh();
}

QWidget* TranslationResultColumns::makeBox(QWidget* title, QWidget* body, QWidget* box,
                                           TranslationCardActionRow* actions)
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(kSpacing));
    title->setFixedHeight(int(kTitleHeight));
    title->setParent(column);
    layout->addWidget(title);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    body->setParent(box);
    boxLayout->addWidget(body, 1);
    boxLayout->addWidget(actions);
    box->setParent(column);
    layout->addWidget(box, 1);
    m_context.hover.watch(box, TranslationCardHover::Kind::panel,
                          actions == m_sourceActions ? QStringLiteral("source")
                                                     : QStringLiteral("translation"));
    return column;
}

TranslationResultColumns::Body TranslationResultColumns::translationBody() const
{
    const TranslationResultModel& model = m_context.model;
    if (model.phase() == TranslationResultModel::Phase::recognizing) return Body::recognizing;
    using Page = TranslationCardEngineBody::Page;
    switch (TranslationCardEngineBody::page(model, model.selectedProviderID())) {
    case Page::running: return Body::running;
    case Page::pack: return Body::pack;
    case Page::chooser: return Body::chooser;
    case Page::failed: return Body::failed;
    case Page::result: return Body::editor;
    }
    return Body::editor;
}

TranslationCardStatusLine* TranslationResultColumns::statusLine() const
{
    return m_body->statusLine();
}

TranslationCardPackPrompt* TranslationResultColumns::packPrompt() const
{
    return m_body->packPrompt();
}

TranslationCardTargetChooser* TranslationResultColumns::targetChooser() const
{
    return m_body->targetChooser();
}

QLabel* TranslationResultColumns::failureLabel() const
{
    return m_body->failureLabel();
}

void TranslationResultColumns::refresh()
{
    TranslationResultModel& model = m_context.model;

    // Named on every refresh, so the card follows a change of the interface language.
    m_translationActions->pinButton()->setTooltip(m_context.text(QStringLiteral("translate.card.pin")));
    m_translationActions->copyButton()->setTooltip(m_context.text(QStringLiteral("translate.card.copy")));

    // Source column.
    m_sourceTitle->refresh();
    refreshSource(m_context, *m_sourceEditor, *m_sourceActions);
    const bool hasSourceEntry = model.dictionary().has_value();
    m_sourceEditor->setMaximumHeight(hasSourceEntry ? int(kEditorHeightWithEntry) : QWIDGETSIZE_MAX);
    m_sourceEntryDivider->setVisible(hasSourceEntry);
    m_sourceEntryScroll->setVisible(hasSourceEntry);
    if (hasSourceEntry) m_sourceEntry->setOptions(sourceEntryOptions(m_context));

    // Translation column.
    m_tabs->update();
    m_tabs->updateGeometry();
    if (translationBody() == Body::recognizing) {
        m_body->showStatus(m_context.text(QStringLiteral("annotation.ocr.running")));
    } else {
        m_body->showEngine(model.selectedProviderID());
    }
    refreshTranslationEditor(m_context, *m_translationEditor, model.translationDraft());
    const bool hasTargetEntry = model.targetDictionary().has_value();
    m_translationEditor->setMaximumHeight(hasTargetEntry ? int(kEditorHeightWithEntry) : QWIDGETSIZE_MAX);
    m_targetEntryDivider->setVisible(hasTargetEntry);
    m_targetEntryScroll->setVisible(hasTargetEntry);
    if (hasTargetEntry) m_targetEntry->setOptions(targetEntryOptions(m_context));
    m_translationActions->setHasText(model.translationText().has_value());
    m_translationActions->setCopied(model.copied() == TranslationResultModel::CopiedColumn::translation);
    m_sourceBox->update();
    m_translationBox->update();
}

} // namespace tulvo
