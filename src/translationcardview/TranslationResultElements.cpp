#include "translationcardview/TranslationResultElements.h"

#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationCardWork.h"
#include "translationcard/TranslationResultModel.h"
#include "ui/FlowLineLayout.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace card_elements_detail {

// The spinner turns one step this often while shown (animation frames only).
constexpr int kSpinnerFrameMilliseconds = 80;
constexpr int kSpinnerSteps = 12;
// Seconds of work before the running texts count them.
constexpr int kElapsedShownFrom = 2;
constexpr int kSuggestedTargets = 4;
// The tick of a copy just made.
constexpr int kCopiedGreen[3] = {52, 199, 89};

} // namespace card_elements_detail

// --- Hover

void TranslationCardHover::enter(Kind kind, const QString& id)
{
    std::optional<QString>& slot = kind == Kind::button ? m_button : m_panel;
    if (slot == id) return;
    slot = id;
    Q_EMIT changed();
}

void TranslationCardHover::leave(Kind kind, const QString& id)
{
    std::optional<QString>& slot = kind == Kind::button ? m_button : m_panel;
    if (slot != id) return;
    slot.reset();
    Q_EMIT changed();
}

void TranslationCardHover::watch(QWidget* widget, Kind kind, const QString& id)
{
    widget->setProperty("tulvoHoverKind", int(kind));
    widget->setProperty("tulvoHoverID", id);
    widget->installEventFilter(this);
}

bool TranslationCardHover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        const auto kind = Kind(watched->property("tulvoHoverKind").toInt());
        const QString id = watched->property("tulvoHoverID").toString();
        if (event->type() == QEvent::Enter) {
            enter(kind, id);
        } else {
            leave(kind, id);
        }
    }
    return QObject::eventFilter(watched, event);
}

// --- Context

QString TranslationResultViewContext::text(const QString& key) const
{
    return localization.text(key);
}

QString TranslationResultViewContext::text(const QString& key, const QString& argument) const
{
    return localization.text(key, argument);
}

QString TranslationResultViewContext::text(const QString& key, const QString& first,
                                           const QString& second) const
{
    return localization.text(key, first, second);
}

QString TranslationResultViewContext::text(const QString& key, int argument) const
{
    return localization.text(key, argument);
}

QString TranslationResultViewContext::languageName(const QString& code) const
{
    return LanguageDisplayName::of(code, LanguageDisplayName::uiLocale(localization));
}

QString TranslationResultViewContext::engineName(const TranslationProviderConfiguration& engine) const
{
    if (const std::optional<QString> other = answeringEngine(engine)) return *other;
    return engine.displayName([this](const QString& key) { return localization.text(key); });
}

std::optional<QString>
TranslationResultViewContext::answeringEngine(const TranslationProviderConfiguration& engine) const
{
    const auto output = model.outputs().find(engine.id);
    if (output == model.outputs().end()) return std::nullopt;
    const QString& answeredBy = output->second.answeredBy;
    if (answeredBy.isEmpty() || answeredBy == engine.id || output->second.engineName.isEmpty())
        return std::nullopt;
    return output->second.engineName;
}

QString TranslationResultViewContext::currentTarget() const
{
    if (const TranslationPipeline::Output* output = model.output()) return output->pair.target;
    if (model.lastPair()) return model.lastPair()->target;
    if (const std::optional<QString> session = work.sessionTargetOverride()) return *session;
    return preferences.targetLanguage();
}

QString TranslationResultViewContext::runningText() const
{
    if (model.elapsedSeconds() < card_elements_detail::kElapsedShownFrom) {
        return text(QStringLiteral("annotation.translate.running"));
    }
    return text(QStringLiteral("annotation.translate.running.elapsed"), model.elapsedSeconds());
}

std::vector<TranslationProviderConfiguration> TranslationResultViewContext::engines() const
{
    return preferences.providers();
}

bool TranslationResultViewContext::altHeld() const
{
    const Qt::KeyboardModifiers held = modifiers ? modifiers() : QApplication::keyboardModifiers();
    return held.testFlag(Qt::AltModifier);
}

// --- Helpers

QLabel* makeCardLabel(double points, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(panelFont(points, weight));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setLabelColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

bool hasVisibleText(const QString& text)
{
    return !text.trimmed().isEmpty();
}

// --- Symbols

void paintCardSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& color,
                     double rotationDegrees)
{
    const bool splitColumns = symbol == u"rectangle.split.2x1";
    const bool splitRows = symbol == u"rectangle.split.1x2";
    if (!splitColumns && !splitRows && symbol != u"arrow.down.circle") {
        Symbols::paint(painter, rect, symbol, color, rotationDegrees);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const double line = std::max(1.0, side / 10);
    painter.setPen(QPen(color, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (symbol == u"arrow.down.circle") {
        const QRectF circle = square.adjusted(line / 2, line / 2, -line / 2, -line / 2);
        painter.drawEllipse(circle);
        const QPointF c = circle.center();
        const double r = circle.width() / 2;
        painter.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.45));
        painter.drawPolyline(
            QPolygonF({QPointF(c.x() - r * 0.35, c.y() + r * 0.1), QPointF(c.x(), c.y() + r * 0.45),
                       QPointF(c.x() + r * 0.35, c.y() + r * 0.1)}));
    } else {
        const QRectF frame(square.left() + line / 2, square.top() + side * 0.18, side - line, side * 0.64);
        painter.drawRoundedRect(frame, side * 0.12, side * 0.12);
        if (splitColumns) {
            painter.drawLine(QPointF(frame.center().x(), frame.top()),
                             QPointF(frame.center().x(), frame.bottom()));
        } else {
            painter.drawLine(QPointF(frame.left(), frame.center().y()),
                             QPointF(frame.right(), frame.center().y()));
        }
    }
    painter.restore();
}

// --- Buttons

TranslationCardButton::TranslationCardButton(TranslationResultViewContext& context, Style style,
                                             QString hoverID, QWidget* parent)
    : QAbstractButton(parent), m_context(context), m_style(style), m_hoverID(std::move(hoverID))
{
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
    if (m_style == Style::header) {
        setFixedSize(int(kHeaderWidth), int(kHeaderHeight));
    } else {
        setFixedSize(int(kActionSide), int(kActionSide));
    }
    m_context.hover.watch(this, TranslationCardHover::Kind::button, m_hoverID);
    connect(&m_context.hover, &TranslationCardHover::changed, this, qOverload<>(&QWidget::update));
}

void TranslationCardButton::setSymbol(const QString& symbol, double points, double rotationDegrees)
{
    m_symbol = symbol;
    m_points = points;
    m_rotation = rotationDegrees;
    update();
}

void TranslationCardButton::setTint(const std::optional<QColor>& tint)
{
    m_tint = tint;
    update();
}

void TranslationCardButton::setTooltip(const QString& tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

bool TranslationCardButton::isHovered() const
{
    return m_context.hover.hoveredButton() == m_hoverID;
}

QColor TranslationCardButton::symbolColor() const
{
    if (m_tint) return *m_tint;
    const PanelTheme& theme = m_context.theme;
    const bool lit = isHovered();
    if (m_style == Style::header) return lit ? theme.fgPrimary() : theme.fgSecondary();
    return lit ? theme.accent() : theme.fgSecondary();
}

QSize TranslationCardButton::sizeHint() const
{
    return m_style == Style::header ? QSize(int(kHeaderWidth), int(kHeaderHeight))
                                    : QSize(int(kActionSide), int(kActionSide));
}

void TranslationCardButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelTheme& theme = m_context.theme;
    const QRectF bounds = rect();
    if (isHovered()) {
        QPainterPath path;
        if (m_style == Style::header) {
            path.addRoundedRect(bounds, kHeaderCornerRadius, kHeaderCornerRadius);
            painter.fillPath(path, withOpacity(theme.fgPrimary(), kHeaderHoverOpacity));
        } else {
            path.addRoundedRect(bounds, kActionCornerRadius, kActionCornerRadius);
            painter.fillPath(path, theme.accentSoft());
        }
    }
    const QRectF glyph(bounds.center() - QPointF(m_points / 2, m_points / 2), QSizeF(m_points, m_points));
    paintCardSymbol(painter, glyph, m_symbol, symbolColor(), m_rotation);
    if (hasFocus()) {
        // The keyboard's place: a ring, so that it never reads as the hover look.
        painter.setPen(QPen(theme.accent(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kHeaderCornerRadius,
                                kHeaderCornerRadius);
    }
}

// --- Spinner and status line

TranslationCardSpinner::TranslationCardSpinner(QColor color, QWidget* parent)
    : QWidget(parent), m_color(color)
{
    setFixedSize(12, 12);
    m_timer = new QTimer(this);
    m_timer->setInterval(card_elements_detail::kSpinnerFrameMilliseconds);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_phase = (m_phase + 1) % card_elements_detail::kSpinnerSteps;
        update();
    });
}

void TranslationCardSpinner::setColor(QColor color)
{
    m_color = color;
    update();
}

void TranslationCardSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    painter.rotate(m_phase * 360.0 / card_elements_detail::kSpinnerSteps);
    painter.setPen(QPen(m_color, 1.6, Qt::SolidLine, Qt::RoundCap));
    const double r = width() / 2.0 - 1.5;
    painter.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 0, 270 * 16);
}

void TranslationCardSpinner::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

void TranslationCardSpinner::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

TranslationCardStatusLine::TranslationCardStatusLine(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_spinner = new TranslationCardSpinner(context.theme.fgSecondary(), this);
    m_label = makeCardLabel(12, QFont::Normal, this);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    refreshTheme();
}

void TranslationCardStatusLine::setText(const QString& text)
{
    m_label->setText(text);
}

QString TranslationCardStatusLine::text() const
{
    return m_label->text();
}

void TranslationCardStatusLine::refreshTheme()
{
    m_spinner->setColor(m_context.theme.fgSecondary());
    setLabelColor(m_label, m_context.theme.fgSecondary());
}

// --- Action row

TranslationCardActionRow::TranslationCardActionRow(TranslationResultViewContext& context, QString panelID,
                                                   QWidget* panel, QWidget* parent)
    : QWidget(parent), m_context(context), m_panelID(std::move(panelID)), m_panel(panel)
{
    setFixedHeight(int(kHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kSideInset), 0, int(kSideInset), 0);
    row->setSpacing(int(kSpacing));
    row->addStretch(1);
    m_pin = new TranslationCardButton(context, TranslationCardButton::Style::action,
                                      m_panelID + QStringLiteral("-pin"), this);
    m_copy = new TranslationCardButton(context, TranslationCardButton::Style::action,
                                       m_panelID + QStringLiteral("-copy"), this);
    m_pin->setSymbol(QStringLiteral("pin"), TranslationCardButton::kActionSymbolSize, kPinRotation);
    row->addWidget(m_pin);
    row->addWidget(m_copy);
    connect(&m_context.hover, &TranslationCardHover::changed, this, &TranslationCardActionRow::refresh);
    connect(qApp, &QApplication::focusChanged, this, &TranslationCardActionRow::refresh);
    refresh();
}

void TranslationCardActionRow::setHasText(bool hasText)
{
    m_hasText = hasText;
    refresh();
}

void TranslationCardActionRow::setCopied(bool copied)
{
    m_copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
                      TranslationCardButton::kActionSymbolSize);
    m_copy->setTint(copied ? std::optional<QColor>(QColor(card_elements_detail::kCopiedGreen[0],
                                                          card_elements_detail::kCopiedGreen[1],
                                                          card_elements_detail::kCopiedGreen[2]))
                           : std::nullopt);
}

bool TranslationCardActionRow::isRevealed() const
{
    return m_hasText && !m_pin->isHidden();
}

void TranslationCardActionRow::refresh()
{
    const QWidget* focus = QApplication::focusWidget();
    const bool focusInside = focus && m_panel && (m_panel == focus || m_panel->isAncestorOf(focus));
    const bool show = m_hasText && (m_context.hover.hoveredPanel() == m_panelID || focusInside);
    m_pin->setVisible(show);
    m_copy->setVisible(show);
}

// --- Source panel

TranslationCardEditor* makeSourceEditor(TranslationResultViewContext& context, QWidget* parent)
{
    auto* editor = new TranslationCardEditor(parent);
    editor->setObjectName(QStringLiteral("sourceEditor"));
    editor->onChange = [&context](const QString& text) { context.model.editSource(text); };
    editor->onSubmit = [&context] { context.model.submitSource(); };
    return editor;
}

TranslationCardActionRow* makeSourceActions(TranslationResultViewContext& context, QWidget* panel,
                                            QWidget* parent)
{
    auto* actions = new TranslationCardActionRow(context, QStringLiteral("source"), panel, parent);
    QObject::connect(actions->pinButton(), &QAbstractButton::clicked, actions, [&context] {
        context.model.pinText(TranslationResultModel::CopiedColumn::source, false);
    });
    QObject::connect(actions->copyButton(), &QAbstractButton::clicked, actions,
                     [&context] { context.model.copySource(); });
    return actions;
}

void refreshSource(const TranslationResultViewContext& context, TranslationCardEditor& editor,
                   TranslationCardActionRow& actions)
{
    const TranslationResultModel& model = context.model;
    editor.setFontSize(model.fontSize());
    editor.setTextColor(context.theme.fgPrimary(), context.theme.fgTertiary());
    editor.setEditorPlaceholder(context.text(QStringLiteral("translate.card.sourcePlaceholder")));
    editor.setEditorText(model.sourceDraft());
    actions.pinButton()->setTooltip(context.text(QStringLiteral("translate.card.pinSource")));
    actions.copyButton()->setTooltip(context.text(QStringLiteral("translate.card.copySource")));
    actions.setHasText(hasVisibleText(model.sourceDraft()));
    actions.setCopied(model.copied() == TranslationResultModel::CopiedColumn::source);
}

void refreshTranslationEditor(const TranslationResultViewContext& context, TranslationCardEditor& editor,
                              const QString& text)
{
    const TranslationResultModel& model = context.model;
    editor.setFontSize(model.fontSize());
    editor.setTextColor(context.theme.fgPrimary(), context.theme.fgTertiary());
    editor.setEditorPlaceholder(context.text(model.phase() == TranslationResultModel::Phase::empty
                                                 ? QStringLiteral("translate.card.emptyHint")
                                                 : QStringLiteral("translate.card.translationPlaceholder")));
    editor.setEditorText(text);
}

// --- Source title

TranslationCardSourceTitle::TranslationCardSourceTitle(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_title = makeCardLabel(10, QFont::DemiBold, this);
    m_edited = makeCardLabel(10, QFont::Normal, this);
    row->addWidget(m_title);
    row->addWidget(m_edited);
    row->addStretch(1);
    refresh();
}

void TranslationCardSourceTitle::refresh()
{
    m_title->setText(m_context.text(QStringLiteral("translate.card.source")));
    m_edited->setText(m_context.text(QStringLiteral("translate.card.edited")));
    setLabelColor(m_title, m_context.theme.fgSecondary());
    setLabelColor(m_edited, m_context.theme.accent());
    m_edited->setVisible(m_context.model.sourceWasEdited());
}

bool TranslationCardSourceTitle::showsEdited() const
{
    return !m_edited->isHidden();
}

// --- Editor

TranslationCardEditor::TranslationCardEditor(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    setViewportMargins(int(kInsetX), int(kInsetY), int(kInsetX), int(kInsetY));
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingText) return;
        if (onChange) onChange(toPlainText());
        reportHeight();
    });
}

void TranslationCardEditor::setEditorText(const QString& text)
{
    if (toPlainText() == text) return;
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    reportHeight();
}

void TranslationCardEditor::setFontSize(double points)
{
    if (font().pixelSize() == int(points)) return;
    setFont(panelFont(points));
    reportHeight();
}

void TranslationCardEditor::setEditorPlaceholder(const QString& placeholder)
{
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
}

void TranslationCardEditor::setTextColor(const QColor& color, const QColor& placeholder)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Base, Qt::transparent);
    setPalette(palette);
}

double TranslationCardEditor::neededHeight() const
{
    const QFontMetricsF metrics(font());
    const double width = std::max(1, viewport()->width());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap,
                                               toPlainText().isEmpty() ? QStringLiteral(" ") : toPlainText());
    double lines = std::max(bounds.height(), metrics.lineSpacing());
    // A trailing line break opens one more line.
    if (toPlainText().endsWith(QLatin1Char('\n'))) lines += metrics.lineSpacing();
    return std::ceil(lines + 2 * kInsetY);
}

void TranslationCardEditor::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && event->modifiers().testFlag(Qt::ShiftModifier)) {
        textCursor().insertText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    if (isReturn && onSubmit) {
        event->accept();
        // Copied first: the owner may rebuild while it runs.
        const std::function<void()> submit = onSubmit;
        submit();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TranslationCardEditor::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    reportHeight();
}

void TranslationCardEditor::reportHeight()
{
    if (!onHeightChange) return;
    const double height = neededHeight();
    if (std::abs(height - m_lastReported) <= kHeightTolerance) return;
    m_lastReported = height;
    onHeightChange(height);
}

// --- Target chooser and pack prompt

TranslationCardTargetChooser::TranslationCardTargetChooser(TranslationResultViewContext& context,
                                                           QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_prompt = makeCardLabel(12, QFont::Normal, this);
    m_prompt->setWordWrap(true);
    column->addWidget(m_prompt);
    auto* buttons = new QWidget(this);
    // The buttons wrap onto more lines rather than widen the column or lose their ends.
    m_buttons = new FlowLineLayout(buttons, 6);
    column->addWidget(buttons);
}

void TranslationCardTargetChooser::setDetected(const QString& detected)
{
    setLabelColor(m_prompt, m_context.theme.fgSecondary());
    m_prompt->setText(
        m_context.text(QStringLiteral("translate.error.targetUndecided"), m_context.languageName(detected)));
    const QStringList offered =
        m_context.preferences.suggestedTargets(detected, card_elements_detail::kSuggestedTargets);
    if (detected == m_detected && offered == m_offered && m_buttons->count() > 0) return;
    m_detected = detected;
    m_offered = offered;
    while (QLayoutItem* item = m_buttons->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& code : m_offered) {
        auto* button = new QPushButton(m_context.languageName(code), m_buttons->parentWidget());
        button->setObjectName(code);
        button->setFont(panelFont(11));
        connect(button, &QPushButton::clicked, this, [this, code] {
            if (onChoose) onChoose(code);
        });
        m_buttons->addWidget(button);
    }
}

QAbstractButton* TranslationCardTargetChooser::button(const QString& code) const
{
    return findChild<QAbstractButton*>(code);
}

TranslationCardPackPrompt::TranslationCardPackPrompt(TranslationResultViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_message = makeCardLabel(12, QFont::Normal, this);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
}

void TranslationCardPackPrompt::setPair(const std::optional<QString>& source, const QString& target,
                                        const QString& package)
{
    m_message->setText(TranslationErrorPresenter::packMissing(
        m_context.localization, source, target, package,
        [this](const QString& code) { return m_context.languageName(code); }));
    setLabelColor(m_message, m_context.theme.fgSecondary());
}

QString TranslationCardPackPrompt::message() const
{
    return m_message->text();
}

// --- Dictionary entries

DictionaryEntryView::Options sourceEntryOptions(TranslationResultViewContext& context)
{
    DictionaryEntryView::Options options;
    const TranslationResultModel& model = context.model;
    if (model.dictionary()) options.entry = *model.dictionary();
    options.theme = context.theme;
    options.compact = false;
    if (model.lastPair()) options.detectedLanguage = model.lastPair()->source;
    options.isTranslating = model.isLoadingBilingual();
    if (model.dictionary() && !model.dictionary()->isBilingual() && context.translationAvailable &&
        context.translationAvailable()) {
        TranslationResultModel* target = &context.model;
        options.onRequestBilingual = [target] { target->requestBilingualDictionary(); };
    }
    return options;
}

DictionaryEntryView::Options targetEntryOptions(const TranslationResultViewContext& context)
{
    DictionaryEntryView::Options options;
    if (context.model.targetDictionary()) options.entry = *context.model.targetDictionary();
    options.theme = context.theme;
    options.detectedLanguage = context.currentTarget();
    return options;
}

namespace card_elements_detail {

class Divider final : public QWidget {
public:
    Divider(TranslationResultViewContext& context, Qt::Orientation orientation, int inset, QWidget* parent)
        : QWidget(parent), m_context(context), m_orientation(orientation), m_inset(inset)
    {
        if (orientation == Qt::Horizontal) {
            setFixedHeight(1);
            setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        } else {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect line =
            m_orientation == Qt::Horizontal ? rect().adjusted(m_inset, 0, -m_inset, 0) : rect();
        painter.fillRect(line, m_context.theme.line());
    }

private:
    TranslationResultViewContext& m_context;
    Qt::Orientation m_orientation;
    int m_inset;
};

} // namespace card_elements_detail

QWidget* makeCardDivider(TranslationResultViewContext& context, Qt::Orientation orientation, int inset,
                         QWidget* parent)
{
    return new card_elements_detail::Divider(context, orientation, inset, parent);
}

// --- Language menu

void populateLanguageMenu(QMenu& menu, const TranslationResultViewContext& context,
                          const std::function<void(const QString&)>& choose,
                          const std::function<void()>& makeDefault)
{
    menu.clear();
    const QString target = context.currentTarget();
    for (const QString& code : context.preferences.targetLanguages()) {
        QAction* action = menu.addAction(context.languageName(code));
        action->setData(code);
        action->setCheckable(true);
        // Only a code written exactly as in the list is marked.
        action->setChecked(code == target);
        QObject::connect(action, &QAction::triggered, &menu, [choose, code] { choose(code); });
    }
    menu.addSeparator();
    QAction* setDefault = menu.addAction(
        context.text(QStringLiteral("translate.target.setDefault"), context.languageName(target)));
    setDefault->setEnabled(
        !TranslationLanguagePolicy::isSameLanguage(target, context.preferences.targetLanguage()));
    QObject::connect(setDefault, &QAction::triggered, &menu, [makeDefault] { makeDefault(); });
}

} // namespace tulvo
