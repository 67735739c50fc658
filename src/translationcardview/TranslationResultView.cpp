#include "translationcardview/TranslationResultView.h"

#include "core/MainQueue.h"
#include "localization/Localization.h"
#include "translation/TranslationLanguagePolicy.h"
#include "translation/TranslationPreferences.h"
#include "translationcard/TranslationResultModel.h"
#include "translationcardview/TranslationResultColumns.h"
#include "translationcardview/TranslationResultElements.h"
#include "translationcardview/TranslationResultHeader.h"
#include "translationcardview/TranslationResultSections.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace tulvo {

namespace card_view_detail {

// A height change of this much or less is not passed to the window.
constexpr double kHeightTolerance = 0.5;
constexpr double kHintSymbolPoints = 10;
constexpr double kHintTextPoints = 11;
constexpr double kHintSpacing = 4;

// The one-line language hint: a globe and an underlined sentence that opens the language menu.
class HintRow final : public QWidget {
public:
    HintRow(TranslationResultViewContext& context, QWidget* parent) : QWidget(parent), m_context(context)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setContentsMargins(8, 0, 8, 4);
    }
    std::function<void()> onOpen;

    QString text() const
    {
        return m_context.text(QStringLiteral("translate.card.languageHint"),
                              m_context.languageName(m_context.currentTarget()));
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double w = kHintSymbolPoints + kHintSpacing + metrics.horizontalAdvance(text());
        return {int(std::ceil(w)) + 16, int(std::ceil(metrics.height())) + 4};
    }
    QFont font() const
    {
        QFont f = panelFont(kHintTextPoints);
        f.setUnderline(true);
        return f;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_context.theme.fgSecondary();
        const QRectF area = QRectF(contentsRect());
        Symbols::paint(painter,
                       QRectF(area.left(), area.center().y() - kHintSymbolPoints / 2, kHintSymbolPoints,
                              kHintSymbolPoints),
                       QStringLiteral("globe"), color);
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(area.adjusted(kHintSymbolPoints + kHintSpacing, 0, 0, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        if (hasFocus()) {
            painter.setPen(QPen(m_context.theme.accent(), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onOpen) {
            onOpen();
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onOpen) {
            onOpen();
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    TranslationResultViewContext& m_context;
};

} // namespace card_view_detail

using namespace card_view_detail;

TranslationResultView::TranslationResultView(Deps deps, QWidget* parent)
    : QWidget(parent), m_mainQueue(std::move(deps.mainQueue))
{
    m_context.reset(new TranslationResultViewContext{deps.model,
                                                     deps.localization,
                                                     deps.preferences,
                                                     deps.work,
                                                     std::move(deps.translationAvailable),
                                                     deps.speaker,
                                                     deps.theme,
                                                     {},
                                                     std::move(deps.modifiers)});
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(int(kPadding), int(kPadding), int(kPadding), int(kPadding));
    column->setSpacing(int(kSpacing));
    m_header = new TranslationResultHeader(*m_context, this);
    m_header->onChooseTarget = [this](const QString& code) { chooseTarget(code); };
    m_header->onMakeDefault = [this] { makeCurrentTargetDefault(); };
    m_header->onDragStart = [this](QPoint global) { dragWindow(global); };
    column->addWidget(m_header);

    auto* hint = new HintRow(*m_context, this);
    hint->onOpen = [this, hint] {
        QMenu* menu = m_header->languageMenu();
        menu->popup(hint->mapToGlobal(QPoint(0, hint->height())));
    };
    m_hintRow = hint;
    column->addWidget(m_hintRow, 0, Qt::AlignLeft);

    m_stack = new QStackedWidget(this);
    m_sections = new TranslationResultSections(*m_context);
    m_sections->onChooseTarget = [this](const QString& code) { chooseTarget(code); };
    m_sections->installEventFilter(this);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidget(m_sections);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_sections->setAutoFillBackground(false);
    m_stack->addWidget(m_scroll);
    m_columns = new TranslationResultColumns(*m_context, m_stack);
    m_columns->onChooseTarget = [this](const QString& code) { chooseTarget(code); };
    m_stack->addWidget(m_columns);
    column->addWidget(m_stack, 1);

    connect(&m_context->hover, &TranslationCardHover::changed, this, [this] {
        m_sections->update();
        m_columns->update();
    });
    m_modelSubscription = m_context->model.subscribe(m_lifetime.bind([this] { reload(); }));
    m_preferencesSubscription = m_context->preferences.subscribe(m_lifetime.bind([this] { reload(); }));
    // An open card takes a new interface language at once.
    connect(&m_context->localization, &LocalizationManager::languageChanged, this, [this] { reload(); });
    reload();
}

TranslationResultView::~TranslationResultView()
{
    m_modelSubscription = {};
    m_preferencesSubscription = {};
    m_lifetime.end();
    // The parts read the context, which goes with this object's members: they go first.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void TranslationResultView::setTheme(const PanelTheme& theme)
{
    m_context->theme = theme;
    reload();
}

const PanelTheme& TranslationResultView::theme() const
{
    return m_context->theme;
}

const std::optional<QString>& TranslationResultView::hoveredButton() const
{
    return m_context->hover.hoveredButton();
}

const std::optional<QString>& TranslationResultView::hoveredPanel() const
{
    return m_context->hover.hoveredPanel();
}

QWidget* TranslationResultView::languageHintRow() const
{
    return m_hintRow->isHidden() ? nullptr : m_hintRow;
}

QString TranslationResultView::headerTitle() const
{
    return m_header->title();
}

QString TranslationResultView::currentTarget() const
{
    return m_context->currentTarget();
}

std::vector<TranslationResultView::LanguageMenuEntry> TranslationResultView::languageMenuEntries() const
{
    std::vector<LanguageMenuEntry> entries;
    const QString target = currentTarget();
    for (const QString& code : m_context->preferences.targetLanguages()) {
        entries.push_back({code, m_context->languageName(code), code == target});
    }
    return entries;
}

QString TranslationResultView::setDefaultTitle() const
{
    return m_context->text(QStringLiteral("translate.target.setDefault"),
                           m_context->languageName(currentTarget()));
}

bool TranslationResultView::setDefaultEnabled() const
{
    return !TranslationLanguagePolicy::isSameLanguage(currentTarget(),
                                                      m_context->preferences.targetLanguage());
}

void TranslationResultView::chooseTarget(const QString& code)
{
    // The model makes it the session's target, hides the hint, drops every engine's output and
    // translates the open sections again, also for the current target.
    m_context->model.chooseTarget(code);
}

void TranslationResultView::makeCurrentTargetDefault()
{
    if (!setDefaultEnabled()) return;
    m_context->preferences.makeDefaultTarget(currentTarget());
    m_context->model.dismissLanguageHint();
}

void TranslationResultView::setResizeGrip(QWidget* grip)
{
    if (m_resizeGrip == grip) return;
    delete m_resizeGrip;
    m_resizeGrip = grip;
    if (!grip) return;
    grip->setParent(this);
    grip->setFixedSize(int(kResizeGripSize), int(kResizeGripSize));
    placeResizeGrip();
    grip->show();
    grip->raise();
}

void TranslationResultView::placeResizeGrip()
{
    if (!m_resizeGrip) return;
    const int side = int(kResizeGripSize);
    const int inset = int(kResizeGripPadding);
    m_resizeGrip->move(width() - side - inset, height() - side - inset);
    m_resizeGrip->raise();
}

std::optional<double> TranslationResultView::reportedContentHeight() const
{
    return m_reportedHeight;
}

void TranslationResultView::reload()
{
    const TranslationResultModel& model = m_context->model;
    m_header->refresh();
    // The scroll bars take the card's colours, so a dark card has no light bar in it.
    QPalette palette = m_scroll->palette();
    palette.setColor(QPalette::Window, m_context->theme.background());
    palette.setColor(QPalette::Base, m_context->theme.background());
    palette.setColor(QPalette::Button, m_context->theme.backgroundSecondary());
    palette.setColor(QPalette::Dark, m_context->theme.fgTertiary());
    palette.setColor(QPalette::Mid, m_context->theme.fgTertiary());
    palette.setColor(QPalette::WindowText, m_context->theme.fgSecondary());
    palette.setColor(QPalette::ButtonText, m_context->theme.fgSecondary());
    m_scroll->verticalScrollBar()->setPalette(palette);
    m_hintRow->setVisible(model.showsLanguageHint() && model.phase() == TranslationResultModel::Phase::ready);
    m_hintRow->update();
    showLayout();
    if (model.layout() == TranslationCardLayout::vertical) {
        m_sections->refresh();
        m_scroll->setVerticalScrollBarPolicy(model.contentScrolls() ? Qt::ScrollBarAlwaysOn
                                                                    : Qt::ScrollBarAsNeeded);
        measureContent();
    } else {
        m_columns->refresh();
    }
    update();
}

void TranslationResultView::showLayout()
{
    const TranslationCardLayout layout = m_context->model.layout();
    if (m_shownLayout == layout) return;
    const bool switched = m_shownLayout.has_value();
    m_shownLayout = layout;
    m_stack->setCurrentIndex(layout == TranslationCardLayout::vertical ? 0 : 1);
    if (layout == TranslationCardLayout::vertical) m_reportedHeight.reset();
    if (!switched) return;
    // The window reacts on the next turn, never from inside this update.
    m_mainQueue->async(m_lifetime, [this] {
        if (applyLayoutChange) applyLayoutChange();
    });
}

void TranslationResultView::measureContent()
{
    if (m_context->model.layout() != TranslationCardLayout::vertical) return;
    // Rows that changed have asked for a new layout; settle those first so the sizes are current.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_sections->layout()->activate();
    const int width = std::max(1, m_scroll->viewport()->width());
    const double height =
        m_sections->hasHeightForWidth() ? m_sections->heightForWidth(width) : m_sections->sizeHint().height();
    if (m_reportedHeight && std::abs(*m_reportedHeight - height) <= kHeightTolerance) return;
    m_reportedHeight = height;
    m_mainQueue->async(m_lifetime, [this, height] {
        if (fitToContentHeight) fitToContentHeight(height);
    });
}

bool TranslationResultView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_sections && event->type() == QEvent::LayoutRequest) {
        m_mainQueue->async(m_lifetime, [this] { measureContent(); });
    }
    return QWidget::eventFilter(watched, event);
}

void TranslationResultView::dragWindow(QPoint globalPosition)
{
    if (beginWindowDrag) {
        beginWindowDrag(globalPosition);
        return;
    }
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

void TranslationResultView::mousePressEvent(QMouseEvent* event)
{
    // Every part of the card that no control covers moves the window.
    if (event->button() == Qt::LeftButton) {
        dragWindow(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TranslationResultView::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

void TranslationResultView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeResizeGrip();
    if (m_context->model.layout() == TranslationCardLayout::vertical) {
        m_mainQueue->async(m_lifetime, [this] { measureContent(); });
    }
}

void TranslationResultView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The source editor takes the keyboard once the card is on screen.
    m_mainQueue->async(m_lifetime, [this] {
        QWidget* editor = m_context->model.layout() == TranslationCardLayout::vertical
                              ? static_cast<QWidget*>(m_sections->sourceEditor())
                              : static_cast<QWidget*>(m_columns->sourceEditor());
        editor->setFocus(Qt::OtherFocusReason);
    });
}

QSize TranslationResultView::sizeHint() const
{
    return {480, 280};
}

void TranslationResultView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PanelTheme& theme = m_context->theme;
    const QRectF bounds = rect();
    QPainterPath frame;
    frame.addRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.fillPath(frame, theme.background());
    // The border is stroked inside the edge.
    const double inset = kBorderWidth / 2;
    const QColor border =
        m_context->model.isKeptOnScreen() ? withOpacity(theme.accent(), kKeptBorderOpacity) : theme.stroke();
    painter.setPen(QPen(border, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset,
                            kCornerRadius - inset);
    if (!m_resizeGrip) {
        // The grip's look until the window gives the view its grip.
        const QRectF grip(bounds.right() - kResizeGripPadding - kResizeGripSize,
                          bounds.bottom() - kResizeGripPadding - kResizeGripSize, kResizeGripSize,
                          kResizeGripSize);
        painter.setPen(QPen(withOpacity(theme.fgSecondary(), 0.55), 1));
        for (const double d : {3.0, 7.0, 11.0}) {
            painter.drawLine(QPointF(grip.right() - d, grip.bottom() - 2),
                             QPointF(grip.right() - 2, grip.bottom() - d));
        }
    }
}

} // namespace tulvo
