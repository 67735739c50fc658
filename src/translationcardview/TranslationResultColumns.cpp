#include "translationcardview/TranslationResultColumns.h"

#include "localization/Localization.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/DictionaryEntryView.h"
#include "translationcardview/TranslationResultElements.h"
#include "ui/PanelFont.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace card_columns_detail {

constexpr double kTabPoints = 10;
constexpr double kTabsHeight = 18;
constexpr double kColumnGreen[3] = {52, 199, 89};
constexpr double kDarkBox[3] = {43, 47, 59};
constexpr double kLightBox[3] = {243, 245, 246};
constexpr double kColumnRed[3] = {255, 59, 48};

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
    m_sourceEditor = new TranslationCardEditor(sourceBody);
    m_sourceEditor->setObjectName(QStringLiteral("sourceEditor"));
    m_sourceEditor->onChange = [this](const QString& text) { m_context.model.editSource(text); };
    m_sourceEditor->onSubmit = [this] { m_context.model.submitSource(); };
    sourceLayout->addWidget(m_sourceEditor, 1);
    m_sourceEntryDivider = makeCardDivider(context, Qt::Horizontal, int(kInnerPadding), sourceBody);
    sourceLayout->addWidget(m_sourceEntryDivider);
    m_sourceEntry = new DictionaryEntryView(context.localization, context.speaker,
                                            DictionaryEntryView::Options{}, nullptr);
    m_sourceEntryScroll = entryScroll(m_sourceEntry, sourceBody);
    sourceLayout->addWidget(m_sourceEntryScroll, 1);
    m_sourceBox = new ColumnBox(context, this);
    m_sourceActions =
        new TranslationCardActionRow(context, QStringLiteral("source"), m_sourceBox, m_sourceBox);
    m_sourceActions->pinButton()->setSymbol(QStringLiteral("pin"), TranslationCardButton::kActionSymbolSize,
                                            45);
    m_sourceActions->pinButton()->setTooltip(context.text(QStringLiteral("translate.card.pinSource")));
    m_sourceActions->copyButton()->setTooltip(context.text(QStringLiteral("translate.card.copySource")));
    connect(m_sourceActions->pinButton(), &QAbstractButton::clicked, this,
            [this] { m_context.model.pinText(TranslationResultModel::CopiedColumn::source, false); });
    connect(m_sourceActions->copyButton(), &QAbstractButton::clicked, this,
            [this] { m_context.model.copySource(); });
    row->addWidget(makeBox(m_sourceTitle, sourceBody, m_sourceBox, m_sourceActions), 1);

    row->addWidget(makeCardDivider(context, Qt::Vertical, 0, this));

    // Translation column.
    m_tabs = new TranslationCardEngineTabs(context, this);
    m_body = new QStackedWidget(this);
    const auto padded = [this](QWidget* content) {
        auto* page = new QWidget(m_body);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(int(kInnerPadding), int(kInnerPadding), int(kInnerPadding),
                                   int(kInnerPadding));
        layout->setSpacing(8);
        content->setParent(page);
        layout->addWidget(content);
        layout->addStretch(1);
        m_body->addWidget(page);
        return page;
    };
    m_status = new TranslationCardStatusLine(context);
    padded(m_status);
    m_pack = new TranslationCardPackPrompt(context);
    m_pack->onDownload = [this] {
        m_context.model.downloadPackAndRetry(m_context.model.selectedProviderID());
    };
    padded(m_pack);
    m_chooser = new TranslationCardTargetChooser(context);
    m_chooser->onChoose = [this](const QString& code) {
        if (onChooseTarget) onChooseTarget(code);
    };
    padded(m_chooser);
    m_failure = makeCardLabel(12, QFont::Normal, nullptr);
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColor(m_failure, columnRgb(kColumnRed));
    padded(m_failure);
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
    m_body->addWidget(m_editorPage);
    m_translationBox = new ColumnBox(context, this);
    m_translationActions = new TranslationCardActionRow(context, QStringLiteral("translation"),
                                                        m_translationBox, m_translationBox);
    m_translationActions->pinButton()->setSymbol(QStringLiteral("pin"),
                                                 TranslationCardButton::kActionSymbolSize, 45);
    m_translationActions->pinButton()->setTooltip(context.text(QStringLiteral("translate.card.pin")));
    m_translationActions->copyButton()->setTooltip(context.text(QStringLiteral("translate.card.copy")));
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
    const QString& id = model.selectedProviderID();
    const std::optional<TranslationResultModel::EngineStatus> status = model.status(id);
    if (!status) return Body::editor;
    using Kind = TranslationResultModel::EngineStatus::Kind;
    switch (status->kind) {
    case Kind::needsPack: return Body::pack;
    case Kind::needsTarget: return Body::chooser;
    case Kind::failed: return Body::failed;
    case Kind::running: {
        const auto draft = model.drafts().find(id);
        return draft == model.drafts().end() || draft->second.isEmpty() ? Body::running : Body::editor;
    }
    case Kind::idle:
    case Kind::ready: return Body::editor;
    }
    return Body::editor;
}

void TranslationResultColumns::refresh()
{
    TranslationResultModel& model = m_context.model;
    const PanelTheme& theme = m_context.theme;
    const QColor placeholder = theme.fgTertiary();

    // Source column.
    m_sourceTitle->refresh();
    m_sourceEditor->setFontSize(model.fontSize());
    m_sourceEditor->setTextColor(theme.fgPrimary(), placeholder);
    m_sourceEditor->setEditorPlaceholder(m_context.text(QStringLiteral("translate.card.sourcePlaceholder")));
    m_sourceEditor->setEditorText(model.sourceDraft());
    const bool hasSourceEntry = model.dictionary().has_value();
    m_sourceEditor->setMaximumHeight(hasSourceEntry ? int(kEditorHeightWithEntry) : QWIDGETSIZE_MAX);
    m_sourceEntryDivider->setVisible(hasSourceEntry);
    m_sourceEntryScroll->setVisible(hasSourceEntry);
    if (hasSourceEntry) m_sourceEntry->setOptions(sourceEntryOptions(m_context));
    m_sourceActions->setHasText(hasVisibleText(model.sourceDraft()));
    const bool sourceCopied = model.copied() == TranslationResultModel::CopiedColumn::source;
    m_sourceActions->copyButton()->setSymbol(sourceCopied ? QStringLiteral("checkmark")
                                                          : QStringLiteral("doc.on.doc"),
                                             TranslationCardButton::kActionSymbolSize);
    m_sourceActions->copyButton()->setTint(sourceCopied ? std::optional<QColor>(columnRgb(kColumnGreen))
                                                        : std::nullopt);

    // Translation column.
    m_tabs->update();
    m_tabs->updateGeometry();
    const Body body = translationBody();
    const QString& id = model.selectedProviderID();
    const std::optional<TranslationResultModel::EngineStatus> status = model.status(id);
    switch (body) {
    case Body::recognizing:
        m_status->setText(m_context.text(QStringLiteral("annotation.ocr.running")));
        m_body->setCurrentIndex(0);
        break;
    case Body::running:
        m_status->setText(m_context.runningText());
        m_body->setCurrentIndex(0);
        break;
    case Body::pack:
        m_pack->setPair(status->source, status->target);
        m_body->setCurrentIndex(1);
        break;
    case Body::chooser:
        m_chooser->setDetected(status->detected);
        m_body->setCurrentIndex(2);
        break;
    case Body::failed:
        m_failure->setText(status->message);
        m_body->setCurrentIndex(3);
        break;
    case Body::editor: m_body->setCurrentIndex(4); break;
    }
    m_status->refreshTheme();
    m_translationEditor->setFontSize(model.fontSize());
    m_translationEditor->setTextColor(theme.fgPrimary(), placeholder);
    m_translationEditor->setEditorPlaceholder(
        m_context.text(model.phase() == TranslationResultModel::Phase::empty
                           ? QStringLiteral("translate.card.emptyHint")
                           : QStringLiteral("translate.card.translationPlaceholder")));
    m_translationEditor->setEditorText(model.translationDraft());
    const bool hasTargetEntry = model.targetDictionary().has_value();
    m_translationEditor->setMaximumHeight(hasTargetEntry ? int(kEditorHeightWithEntry) : QWIDGETSIZE_MAX);
    m_targetEntryDivider->setVisible(hasTargetEntry);
    m_targetEntryScroll->setVisible(hasTargetEntry);
    if (hasTargetEntry) m_targetEntry->setOptions(targetEntryOptions(m_context));
    m_translationActions->setHasText(model.translationText().has_value());
    const bool translationCopied = model.copied() == TranslationResultModel::CopiedColumn::translation;
    m_translationActions->copyButton()->setSymbol(translationCopied ? QStringLiteral("checkmark")
                                                                    : QStringLiteral("doc.on.doc"),
                                                  TranslationCardButton::kActionSymbolSize);
    m_translationActions->copyButton()->setTint(
        translationCopied ? std::optional<QColor>(columnRgb(kColumnGreen)) : std::nullopt);
    m_sourceBox->update();
    m_translationBox->update();
}

} // namespace tulvo
