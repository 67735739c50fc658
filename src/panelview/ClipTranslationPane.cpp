#include "panelview/ClipTranslationPane.h"

#include "core/MainQueue.h"
#include "panel/ClipTranslationHost.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"
#include "panelview/PreviewColumn.h"
#include "translation/TranslationErrorPresenter.h"
#include "translation/TranslationPreferences.h"
#include "ui/PanelButtons.h"
#include "ui/PanelFont.h"
#include "ui/PanelTooltip.h"
#include "ui/SymbolRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace tulvo {

namespace clip_pane_detail {

constexpr double kHeaderFontSize = 11;
constexpr double kTabFontSize = 10;
constexpr double kTabPaddingH = 6;
constexpr double kTabPaddingV = 2;
constexpr double kTabSpacing = 3;
constexpr double kTabCornerRadius = 4;
constexpr double kTabDot = 3.5;
constexpr double kHeaderSpacing = 8;
constexpr double kTextFontSize = 13;
constexpr double kMessageFontSize = 12;
constexpr double kHandleHeight = 9;
constexpr double kIconButtonFrame = 24;
constexpr double kIconButtonCorner = 6;
constexpr double kSpinnerSide = 14;
// One frame of the spinner's turn.
constexpr int kSpinnerFrameMs = 80;

// The line on the pane's top edge with the handle over it.
class PaneDivider final : public PaneResizeHandle {
public:
    explicit PaneDivider(QWidget* parent) : PaneResizeHandle(PaneResizeAxis::upDown, parent) {}
    void setStroke(const QColor& color)
    {
        m_stroke = color;
        update();
    }

protected:
    void paintBackground(QPainter& painter) override
    {
        painter.fillRect(QRectF(ClipTranslationPane::kPaddingH, height() / 2.0,
                                width() - 2 * ClipTranslationPane::kPaddingH, 1),
                         m_stroke);
    }

private:
    QColor m_stroke;
};

// A symbol drawn in a fixed square.
class SymbolView final : public QWidget {
public:
    SymbolView(QString name, double side, QWidget* parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(int(side), int(side));
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, QRectF(rect()), m_name, m_color);
    }

private:
    QString m_name;
    QColor m_color;
};

// The small indeterminate progress indicator: an arc that turns.
class Spinner final : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(int(kSpinnerSide), int(kSpinnerSide));
        m_timer.setInterval(kSpinnerFrameMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        m_timer.start();
    }
    void setColor(const QColor& color) { m_color = color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_color, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    QColor m_color;
    int m_angle = 0;
};

QLabel* textLabel(const QString& text, double points, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(panelFont(points));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    return label;
}

QLabel* selectableText(const QString& text, const PanelTheme& theme, QWidget* parent)
{
    QLabel* label = textLabel(text, kTextFontSize, theme.fgPrimary(), parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

QScrollArea* scroller(QWidget* inner, const PanelTheme& theme, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setStyleSheet(
        QStringLiteral("QScrollArea { background: transparent; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px;"
                       " min-height: 20px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                       " background: none; }")
            .arg(theme.fgTertiary().name(QColor::HexArgb)));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    return area;
}

QPushButton* smallButton(const QString& text, const PanelTheme& theme, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(panelFont(kMessageFontSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                         " border-radius: 5px; padding: 2px 8px; }"
                                         "QPushButton:focus { border-color: %4; }")
                              .arg(theme.fgPrimary().name(QColor::HexArgb),
                                   theme.card().name(QColor::HexArgb), theme.stroke().name(QColor::HexArgb),
                                   theme.accentLine().name(QColor::HexArgb)));
    return button;
}

} // namespace clip_pane_detail

// ---- Rules

double ClipTranslationPaneRules::renderedHeight(std::optional<double> dragged, double availableHeight)
{
    return TranslationPaneHeight::resolved(dragged.value_or(TranslationPaneHeight::automatic),
                                           availableHeight);
}

double ClipTranslationPaneRules::currentHeight(std::optional<double> dragged, double measuredHeight)
{
    if (dragged) return *dragged;
    if (measuredHeight > 0) return measuredHeight;
    return TranslationPaneHeight::automatic;
}

QString ClipTranslationPaneRules::runningText(int elapsedSeconds, const Localizer* texts)
{
    if (elapsedSeconds >= kElapsedFormFrom)
        return panelText(texts, QStringLiteral("annotation.translate.running.elapsed"), elapsedSeconds);
    return panelText(texts, QStringLiteral("annotation.translate.running"));
}

QString ClipTranslationPaneRules::headerText(const ClipTranslationState& state, int elapsedSeconds,
                                             int engineCount, const Localizer* texts)
{
    using State = ClipTranslationState;
    return std::visit(
        [&](const auto& value) -> QString {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, State::Running>) {
                if (elapsedSeconds >= kElapsedFormFrom)
                    return panelText(texts, QStringLiteral("annotation.translate.running.elapsed"),
                                     elapsedSeconds);
                return panelText(texts, QStringLiteral("translate.card.translating"));
            } else if constexpr (std::is_same_v<Value, State::Ready>) {
                // The tab names the engine asked; the line names another that answered in its place.
                if (engineCount >= 2 && !value.translation.answeredByAnother)
                    return value.translation.pairLabel;
                return value.translation.pairLabel + QStringLiteral(" \u00B7 ") + value.translation.engine;
            } else if constexpr (std::is_same_v<Value, State::NeedsPack>) {
                return panelText(texts, QStringLiteral("translate.pack.missing.title"));
            } else if constexpr (std::is_same_v<Value, State::NeedsTarget>) {
                return panelText(texts, QStringLiteral("annotation.translate.target"));
            } else if constexpr (std::is_same_v<Value, State::Failed>) {
                return panelText(texts, QStringLiteral("translate.card.failed"));
            } else {
                return QString();
            }
        },
        state.value);
}

// ---- EngineTab

EngineTab::EngineTab(QString name, bool selected, bool usable, bool hasResult, const PanelTheme& theme,
                     QWidget* parent)
    : QAbstractButton(parent), m_selected(selected), m_usable(usable), m_hasResult(hasResult), m_theme(theme)
{
    setText(name);
    setFont(panelFont(clip_pane_detail::kTabFontSize, selected ? QFont::DemiBold : QFont::Normal));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(name);
}

QSize EngineTab::sizeHint() const
{
    using namespace clip_pane_detail;
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + 2 * kTabPaddingH;
    if (m_hasResult) width += kTabSpacing + kTabDot;
    return QSize(int(std::ceil(width)), int(std::ceil(metrics.height() + 2 * kTabPaddingV)));
}

void EngineTab::paintEvent(QPaintEvent*)
{
    using namespace clip_pane_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_selected ? m_theme.vividAccent() : m_theme.fgPrimary();
    if (!m_selected) fill.setAlphaF(0.06);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kTabCornerRadius, kTabCornerRadius);
    painter.fillPath(path, fill);
    if (hasFocus()) {
        painter.setPen(QPen(m_theme.accentLine(), 1));
        painter.drawPath(path);
    }
    const QColor ink =
        m_selected ? m_theme.accentInk() : (m_usable ? m_theme.fgSecondary() : m_theme.fgTertiary());
    painter.setPen(ink);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.drawText(QRectF(kTabPaddingH, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    if (m_hasResult) {
        QColor dot = m_selected ? m_theme.accentInk() : m_theme.accent();
        if (m_selected) dot.setAlphaF(0.7);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(
            QRectF(kTabPaddingH + textWidth + kTabSpacing, (height() - kTabDot) / 2, kTabDot, kTabDot));
    }
}

// ---- ClipTranslationPane

ClipTranslationPane::ClipTranslationPane(ClipboardPanelViewModel& model, std::shared_ptr<MainQueue> mainQueue,
                                         QWidget* parent)
    : QWidget(parent), m_model(&model), m_mainQueue(std::move(mainQueue))
{
    using namespace clip_pane_detail;
    if (ClipTranslationHost* translation = host()) m_draggedHeight = translation->clipPaneHeight();

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, int(kBottomPadding));
    m_layout->setSpacing(int(kSpacing));

    auto* divider = new PaneDivider(this);
    divider->setFixedHeight(int(kHandleHeight));
    divider->onChanged = [this](double offset) { dragChanged(offset); };
    divider->onEnded = [this] { dragEnded(); };
    m_handle = divider;
    m_layout->addWidget(divider);

    m_header = new QWidget(this);
    m_headerLayout = new QHBoxLayout(m_header);
    m_headerLayout->setContentsMargins(int(kPaddingH), 0, int(kPaddingH), 0);
    m_headerLayout->setSpacing(int(kHeaderSpacing));
    m_symbol = new SymbolView(QStringLiteral("translate"), kHeaderFontSize + 2, m_header);
    m_title = new QLabel(m_header);
    m_title->setFont(panelFont(kHeaderFontSize, QFont::DemiBold));
    m_title->setTextFormat(Qt::PlainText);
    m_tabStrip = new QWidget(m_header);
    auto* tabLayout = new QHBoxLayout(m_tabStrip);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(int(kTabSpacing));
    const auto iconButton = [this](const QString& symbol, double fontSize, const QString& tooltipKey,
                                   std::function<void()> action) {
        auto* button = new PanelIconButton(symbol, std::move(action), m_header);
        button->setFontSize(fontSize);
        button->setFrameSize(kIconButtonFrame);
        button->setCornerRadius(kIconButtonCorner);
        button->setTooltipPlacement(PanelTooltipPlacement::above);
        button->setTooltipAnchor(PanelTooltipAnchor::center);
        button->setTooltip(panelText(texts(), tooltipKey));
        return button;
    };
    m_paste =
        iconButton(QStringLiteral("doc.on.clipboard"), 12, QStringLiteral("translate.pane.paste"), [this] {
            if (!m_model) return;
            const ClipTranslation* ready = m_model->clipTranslations().state().ready();
            if (ready && m_model->requests().pasting)
                m_model->requests().pasting->pasteCombinedText(ready->translation);
        });
    m_copy = iconButton(QStringLiteral("doc.on.doc"), 12, QStringLiteral("translate.card.copy"), [this] {
        if (m_model) m_model->clipTranslations().copyTranslation();
    });
    m_close = iconButton(QStringLiteral("xmark"), 11, QStringLiteral("annotation.cancel"), [this] {
        if (m_model) m_model->clipTranslations().dismissTranslation();
    });
    m_headerLayout->addWidget(m_symbol);
    m_headerLayout->addWidget(m_title);
    m_headerLayout->addWidget(m_tabStrip);
    m_headerLayout->addStretch(1);
    m_headerLayout->addWidget(m_paste);
    m_headerLayout->addWidget(m_copy);
    m_headerLayout->addWidget(m_close);
    m_layout->addWidget(m_header);
    m_layout->addStretch(0);

    connect(&model, &ClipboardPanelViewModel::clipTranslationChanged, this, [this] { refresh(); });
    connect(&model, &ClipboardPanelViewModel::selectionChanged, this, [this] { refresh(); });
    connect(&model, &ClipboardPanelViewModel::itemsChanged, this, [this] { refresh(); });
    refresh();
}

ClipTranslationPane::~ClipTranslationPane()
{
    m_nextTick.cancel();
}

const Localizer* ClipTranslationPane::texts() const
{
    return m_model ? m_model->texts() : nullptr;
}

ClipTranslationHost* ClipTranslationPane::host() const
{
    return m_model ? m_model->services().translation : nullptr;
}

QString ClipTranslationPane::languageName(const QString& code) const
{
    if (code.isEmpty()) return QStringLiteral("?");
    ClipTranslationHost* translation = host();
    return translation ? translation->languageName(code) : code;
}

void ClipTranslationPane::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_builtOnce = false;
    refresh();
}

void ClipTranslationPane::setAvailableHeight(double height)
{
    m_availableHeight = height;
}

void ClipTranslationPane::setDictionaryViewMaker(ClipDictionaryViewMaker maker)
{
    m_dictionaryViewMaker = std::move(maker);
    m_builtOnce = false;
    refresh();
}

bool ClipTranslationPane::isShown() const
{
    return m_model && m_item && m_model->clipTranslations().state().belongsTo(m_item->id);
}

QString ClipTranslationPane::headerText() const
{
    if (!m_model) return {};
    ClipTranslationHost* translation = host();
    const int engines = translation ? int(translation->providers().size()) : 0;
    return ClipTranslationPaneRules::headerText(m_model->clipTranslations().state(), m_elapsedSeconds,
                                                engines, texts());
}

double ClipTranslationPane::renderedHeight() const
{
    return ClipTranslationPaneRules::renderedHeight(m_draggedHeight, m_availableHeight);
}

double ClipTranslationPane::currentHeight() const
{
    return ClipTranslationPaneRules::currentHeight(m_draggedHeight, m_measuredHeight);
}

int ClipTranslationPane::preferredHeight() const
{
    if (!isShown()) return 0;
    const double cap = renderedHeight();
    if (m_draggedHeight) return int(std::round(cap));
    const int width = std::max(this->width(), 200);
    const int natural = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width)
                                                      : m_layout->totalSizeHint().height();
    return int(std::min<double>(natural, cap));
}

QString ClipTranslationPane::contentText() const
{
    return m_contentLabel ? m_contentLabel->text() : QString();
}

void ClipTranslationPane::refresh()
{
    if (!m_model) return;
    const std::optional<ClipItem> selected = m_model->selected();
    m_item = selected;
    const ClipTranslationState& state = m_model->clipTranslations().state();
    const std::uint64_t run = m_model->clipTranslations().runGeneration();
    if (!m_builtOnce || state != m_shownState || (state.isRunning() && run != m_shownRun)) {
        m_shownState = state;
        m_shownRun = run;
        restartElapsedCounter();
    }
    setVisible(isShown());
    rebuildHeader();
    rebuildContent();
    m_builtOnce = true;
    if (onHeightChanged) onHeightChanged();
    update();
}

void ClipTranslationPane::rebuildHeader()
{
    using namespace clip_pane_detail;
    static_cast<SymbolView*>(m_symbol)->setColor(m_theme.fgTertiary());
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_theme.fgSecondary());
    m_title->setPalette(palette);
    m_title->setText(headerText());
    static_cast<PaneDivider*>(m_handle)->setStroke(m_theme.stroke());
    m_handle->setAccentColor(m_theme.accentLine());

    for (EngineTab* tab : m_tabs) {
        m_tabStrip->layout()->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    m_tabs.clear();
    ClipTranslationHost* translation = host();
    const std::vector<TranslationProviderConfiguration> engines =
        translation ? translation->providers() : std::vector<TranslationProviderConfiguration>{};
    m_tabStrip->setVisible(engines.size() >= 2);
    if (engines.size() >= 2 && m_model) {
        const ClipTranslations& model = m_model->clipTranslations();
        for (const TranslationProviderConfiguration& engine : engines) {
            const QString name =
                engine.displayName([this](const QString& key) { return panelText(texts(), key); });
            auto* tab =
                new EngineTab(name, engine.id == model.selection().providerID, translation->isReady(engine),
                              model.hasTranslation(engine.id), m_theme, m_tabStrip);
            connect(tab, &QAbstractButton::clicked, this, [this, engine] {
                if (m_model && m_item) m_model->clipTranslations().selectTranslationProvider(engine, *m_item);
            });
            m_tabStrip->layout()->addWidget(tab);
            tab->show();
            m_tabs.push_back(tab);
        }
    }
    const bool ready = m_model && m_model->clipTranslations().state().ready();
    for (PanelIconButton* button : {m_paste, m_copy, m_close})
        button->setTheme(m_theme);
    m_paste->setVisible(ready);
    m_copy->setVisible(ready);
}

void ClipTranslationPane::rebuildContent()
{
    using namespace clip_pane_detail;
    using State = ClipTranslationState;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = nullptr;
    m_contentLabel = nullptr;
    m_dictionaryView = nullptr;
    m_targetButtons.clear();
    if (!m_model || !isShown()) return;

    const ClipTranslations& model = m_model->clipTranslations();
    const State& state = model.state();
    m_content = new QWidget(this);
    auto* outer = new QVBoxLayout(m_content);
    outer->setContentsMargins(int(kPaddingH), 0, int(kPaddingH), 0);
    outer->setSpacing(8);

    if (state.isRunning()) {
        if (model.streamingText() && !model.streamingText()->isEmpty()) {
            m_contentLabel = selectableText(*model.streamingText(), m_theme, nullptr);
            outer->addWidget(scroller(m_contentLabel, m_theme, m_content), 1);
        } else {
            auto* row = new QHBoxLayout();
            row->setSpacing(8);
            auto* spinner = new Spinner(m_content);
            spinner->setColor(m_theme.fgTertiary());
            row->addWidget(spinner);
            m_contentLabel = textLabel(ClipTranslationPaneRules::runningText(m_elapsedSeconds, texts()),
                                       kMessageFontSize, m_theme.fgTertiary(), m_content);
            row->addWidget(m_contentLabel, 1);
            outer->addLayout(row);
        }
    } else if (const ClipTranslation* ready = state.ready()) {
        auto* inner = new QWidget();
        auto* stack = new QVBoxLayout(inner);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        m_contentLabel = selectableText(ready->translation, m_theme, inner);
        stack->addWidget(m_contentLabel);
        if (model.dictionary() && m_dictionaryViewMaker) {
            auto* line = new QFrame(inner);
            line->setFixedHeight(1);
            line->setAutoFillBackground(true);
            QPalette palette = line->palette();
            palette.setColor(QPalette::Window, m_theme.stroke());
            line->setPalette(palette);
            stack->addWidget(line);
            ClipDictionaryViewRequest request;
            request.entry = *model.dictionary();
            request.theme = m_theme;
            request.detectedLanguage = model.dictionaryLanguage();
            request.isTranslating = model.isLoadingDictionary();
            if (!request.entry.isBilingual() && model.isAvailable())
                request.onRequestBilingual = [model = m_model] {
                    if (model) model->clipTranslations().requestClipBilingualDictionary();
                };
            m_dictionaryView = m_dictionaryViewMaker(request, inner);
            if (m_dictionaryView) stack->addWidget(m_dictionaryView);
        }
        stack->addStretch(1);
        outer->addWidget(scroller(inner, m_theme, m_content), 1);
    } else if (const auto* pack = std::get_if<State::NeedsPack>(&state.value)) {
        // No language packs can be downloaded on this system, so no download button is offered.
        const QString message = texts() ? TranslationErrorPresenter::packMissing(
                                              *texts(), pack->source, pack->target, pack->package,
                                              [this](const QString& code) { return languageName(code); })
                                        : QStringLiteral("translate.error.packMissing");
        m_contentLabel = textLabel(message, kMessageFontSize, m_theme.fgSecondary(), m_content);
        outer->addWidget(m_contentLabel);
    } else if (const auto* target = std::get_if<State::NeedsTarget>(&state.value)) {
        m_contentLabel = textLabel(panelText(texts(), QStringLiteral("translate.error.targetUndecided"),
                                             languageName(target->detected)),
                                   kMessageFontSize, m_theme.fgSecondary(), m_content);
        outer->addWidget(m_contentLabel);
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        const QStringList codes = host() ? host()->suggestedTargets(target->detected, 4) : QStringList();
        for (const QString& code : codes) {
            QPushButton* button = smallButton(languageName(code), m_theme, m_content);
            connect(button, &QPushButton::clicked, this, [this, code] {
                if (m_model && m_item)
                    m_model->clipTranslations().translate(*m_item, true, std::nullopt, code);
            });
            row->addWidget(button);
            m_targetButtons.push_back(button);
        }
        row->addStretch(1);
        outer->addLayout(row);
    } else if (const auto* failed = std::get_if<State::Failed>(&state.value)) {
        m_contentLabel = textLabel(failed->message, kMessageFontSize, QColor(0xE5, 0x48, 0x4D), m_content);
        outer->addWidget(m_contentLabel);
    }
    m_layout->insertWidget(m_layout->count() - 1, m_content, 1);
    m_content->show();
}

void ClipTranslationPane::restartElapsedCounter()
{
    m_nextTick.cancel();
    m_nextTick = Cancellable();
    ++m_counterGeneration;
    m_elapsedSeconds = 0;
    if (!m_shownState.isRunning() || !m_mainQueue) return;
    m_nextTick =
        m_mainQueue->after(1.0, m_lifetime, [this, counter = m_counterGeneration] { tick(counter); });
}

void ClipTranslationPane::tick(std::uint64_t counter)
{
    if (counter != m_counterGeneration) return;
    ++m_elapsedSeconds;
    m_title->setText(headerText());
    if (m_contentLabel && m_model && !m_model->clipTranslations().streamingText())
        m_contentLabel->setText(ClipTranslationPaneRules::runningText(m_elapsedSeconds, texts()));
    m_nextTick = m_mainQueue->after(1.0, m_lifetime, [this, counter] { tick(counter); });
}

void ClipTranslationPane::dragChanged(double offset)
{
    if (!m_heightAtDragStart) m_heightAtDragStart = currentHeight();
    m_draggedHeight = TranslationPaneHeight::clamped(*m_heightAtDragStart + offset);
    if (onHeightChanged) onHeightChanged();
}

void ClipTranslationPane::dragEnded()
{
    m_heightAtDragStart.reset();
    if (ClipTranslationHost* translation = host()) translation->setClipPaneHeight(m_draggedHeight);
}

void ClipTranslationPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (height() > 0) m_measuredHeight = height();
}

void ClipTranslationPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_theme.background());
}

} // namespace tulvo
