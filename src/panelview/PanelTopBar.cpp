#include "panelview/PanelTopBar.h"

#include "core/CommandRegistry.h"
#include "diagnostics/TulvoLog.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCategories.h"
#include "panel/PanelCommands.h"
#include "panelview/CategoryTabBar.h"
#include "panelview/ChromeText.h"
#include "panelview/InlineCategoryCreator.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

namespace tulvo {

using namespace panel_layout;

namespace {

constexpr double kStripFadeWidth = 18;

// Fades the tab strip into the bar at an edge past which more tabs are scrolled away.
class StripFade final : public QWidget {
public:
    StripFade(QScrollArea& strip, QWidget* parent) : QWidget(parent), m_strip(strip)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QScrollBar* bar = m_strip.horizontalScrollBar();
        QPainter painter(this);
        QColor clear = m_color;
        clear.setAlpha(0);
        const auto fade = [&](double from, double to) {
            QLinearGradient gradient(from, 0, to, 0);
            gradient.setColorAt(0, clear);
            gradient.setColorAt(1, m_color);
            painter.fillRect(QRectF(std::min(from, to), 0, kStripFadeWidth, height()), gradient);
        };
        if (bar->value() > bar->minimum()) fade(kStripFadeWidth, 0);
        if (bar->value() < bar->maximum()) fade(width() - kStripFadeWidth, width());
    }

private:
    QScrollArea& m_strip;
    QColor m_color;
};

// The glyph pills and the creator that stands beside them.
constexpr double kTabRowHeight = CategoryTabBar::kPillSide;

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

// ---- PanelSearchField

PanelSearchField::PanelSearchField(QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_edit->setFont(panelFont(kSearchTextSize, QFont::Medium));
    m_edit->setObjectName(QStringLiteral("panelSearchField"));
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        update();
        Q_EMIT queryEdited(text);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { update(); });
    // The panel's keys (paste, move, close) are handled before they reach the field; Return that
    // still arrives here only leaves a trace.
    connect(m_edit, &QLineEdit::returnPressed, this,
            [] { TulvoLog::key(QStringLiteral("search field returnPressed fired (widget path)")); });
    setTheme(m_theme);
}

void PanelSearchField::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, theme.fgPrimary());
    palette.setColor(QPalette::PlaceholderText, theme.fgTertiary());
    palette.setColor(QPalette::Highlight, theme.vividAccent());
    palette.setColor(QPalette::HighlightedText, Qt::white);
    m_edit->setPalette(palette);
    update();
}

void PanelSearchField::setPlaceholder(const QString& text)
{
    m_edit->setPlaceholderText(text);
}

void PanelSearchField::setQuery(const QString& query)
{
    if (m_edit->text() != query) m_edit->setText(query);
}

QString PanelSearchField::query() const
{
    return m_edit->text();
}

bool PanelSearchField::ringShown() const
{
    return searchRingShown(m_edit->text());
}

QSize PanelSearchField::sizeHint() const
{
    return {qRound(kSearchFieldWidth), qRound(kSearchFieldHeight)};
}

void PanelSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.fillPath(roundedRect(box, kSearchRingRadius), m_theme.searchBackground());
    if (ringShown()) {
        const double inset = kSearchRingWidth / 2;
        painter.setPen(QPen(m_theme.vividAccent(), kSearchRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), kSearchRingRadius - inset,
                                kSearchRingRadius - inset);
    }
    const QRectF icon(kSearchFieldHorizontalPadding, (height() - kSearchIconSize) / 2, kSearchIconSize,
                      kSearchIconSize);
    Symbols::paint(painter, icon, QStringLiteral("magnifyingglass"), m_theme.fgSecondary());
}

void PanelSearchField::resizeEvent(QResizeEvent*)
{
    const int left = qRound(kSearchFieldHorizontalPadding + kSearchIconSize + kSearchFieldIconSpacing);
    const int right = qRound(kSearchFieldHorizontalPadding);
    m_edit->setGeometry(left, 0, std::max(0, width() - left - right), height());
}

void PanelSearchField::mousePressEvent(QMouseEvent* event)
{
    m_edit->setFocus(Qt::MouseFocusReason);
    event->accept();
}

// ---- CategoryTabsSection

CategoryTabsSection::CategoryTabsSection(ClipboardPanelViewModel& model, const Localizer* texts,
                                         QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_scroll(new QScrollArea(this)),
      m_stripContent(new QWidget), m_scrollAnimation(new QVariantAnimation(this))
{
    m_bar = new CategoryTabBar(model, texts, m_stripContent);
    connect(m_bar, &CategoryTabBar::contentWidthChanged, this, &CategoryTabsSection::layoutStrip);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_stripContent);
    // The strip shows the bar behind it (setWidget turns the content's background on).
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_stripContent->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    m_fade = new StripFade(*m_scroll, this);
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, m_fade,
            qOverload<>(&QWidget::update));
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::rangeChanged, m_fade,
            qOverload<>(&QWidget::update));

    m_addButton = new PanelIconButton(
        QStringLiteral("plus"), [this] { m_model.categoryEditing().openCategoryCreatePrompt({}); },
        m_stripContent);
    m_addButton->setFontSize(kAddCategoryIconSize);
    m_addButton->setFrameSize(kAddCategoryButtonSize);
    m_addButton->setCornerRadius(kAddCategoryButtonRadius);
    m_addButton->setTooltipPlacement(PanelTooltipPlacement::below);
    m_addButton->setTooltipAnchor(PanelTooltipAnchor::center);

    m_scrollAnimation->setDuration(kTabScrollMilliseconds);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_scroll->horizontalScrollBar()->setValue(value.toInt()); });
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CategoryTabsSection::publishCreatorFrame);

    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &CategoryTabsSection::refresh);
    connect(&m_model, &ClipboardPanelViewModel::selectedCategoryChanged, this,
            [this] { scrollToSelected(true); });
    connect(&m_model, &ClipboardPanelViewModel::categoryPromptChanged, this,
            &CategoryTabsSection::syncPrompt);
    connect(&m_model, &ClipboardPanelViewModel::inlineEditorsChanged, this, &CategoryTabsSection::syncPrompt);
    refresh();
}

void CategoryTabsSection::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_bar->setTheme(theme);
    m_addButton->setTheme(theme);
    static_cast<StripFade*>(m_fade)->setColor(theme.background());
    if (m_creator) m_creator->setTheme(theme);
}

void CategoryTabsSection::refresh()
{
    retranslate();
    syncPrompt();
}

void CategoryTabsSection::retranslate()
{
    m_addButton->setTooltip(chrome_text::text(m_texts, QStringLiteral("category.create.tooltip")));
}

void CategoryTabsSection::syncPrompt()
{
    // The creator of a new category stands where the add button was; it commits by itself (Return,
    // lost focus, the panel's commit request) and goes when the prompt ends.
    m_creator = InlineCategoryCreator::follow(m_creator, m_model, m_texts, InlineCategoryCreator::Style::icon,
                                              this, m_theme);
    m_addButton->setVisible(!m_creator);
    layoutStrip();
}

QSize CategoryTabsSection::sizeHint() const
{
    return {qRound(m_tabsContentWidth + kAddCategoryReserve),
            qRound(kTabRowHeight + 2 * kTabStripVerticalPadding)};
}

QSize CategoryTabsSection::minimumSizeHint() const
{
    return {qRound(kAddCategoryReserve), qRound(kTabRowHeight + 2 * kTabStripVerticalPadding)};
}

void CategoryTabsSection::resizeEvent(QResizeEvent*)
{
    layoutStrip();
}

void CategoryTabsSection::layoutStrip()
{
    const int stripHeight = height();
    const QSize bar = m_bar->sizeHint();
    m_bar->setGeometry(0, (stripHeight - bar.height()) / 2, bar.width(), bar.height());
    m_tabsContentWidth = bar.width();
    const bool noTabs = m_bar->order().empty();

    // The button (or the creator in its place) sits inside the strip unless the tabs overflow the
    // area the strip had at the last pass; moving it out narrows the strip, which is measured again
    // (so the button comes back only once the tabs fit beside it in the narrowed strip).
    QWidget* trailing = m_creator ? static_cast<QWidget*>(m_creator) : m_addButton;
    const int reserve = trailing->width() + qRound(kTabSpacing);
    for (int pass = 0; pass < 2; ++pass) {
        m_overflow = tabsOverflow(m_tabsContentWidth, m_tabsContainerWidth);
        const int stripWidth = m_overflow ? std::max(0, width() - reserve) : width();
        if (stripWidth == qRound(m_tabsContainerWidth)) break;
        m_tabsContainerWidth = stripWidth;
    }
    const int stripWidth = qRound(m_tabsContainerWidth);
    m_scroll->setGeometry(0, 0, stripWidth, stripHeight);
    m_fade->setGeometry(m_scroll->geometry());
    m_fade->raise();
    const int trailingTop = (stripHeight - trailing->height()) / 2;
    const bool creatorFocused = m_creator && m_creator->field()->hasFocus();
    if (m_overflow) {
        if (trailing->parentWidget() != this) trailing->setParent(this);
        trailing->move(stripWidth + qRound(kTabSpacing), trailingTop);
        m_stripContent->resize(qRound(m_tabsContentWidth), stripHeight);
    } else {
        if (trailing->parentWidget() != m_stripContent) trailing->setParent(m_stripContent);
        const int at = noTabs ? 0 : qRound(m_tabsContentWidth + kTabSpacing);
        trailing->move(at, trailingTop);
        m_stripContent->resize(at + trailing->width(), stripHeight);
    }
    trailing->setVisible(true);
    // A new parent takes the focus away from the creator's field: it gets it back.
    if (creatorFocused && !m_creator->field()->hasFocus()) m_creator->field()->setFocus(Qt::OtherFocusReason);
    if (trailing != m_addButton) m_addButton->setVisible(false);
    publishCreatorFrame();
}

void CategoryTabsSection::publishCreatorFrame()
{
    // A click in the panel beyond this frame commits the new category (the panel's click handling).
    if (!m_creator) return;
    const QPoint origin = m_creator->mapTo(window(), QPoint(0, 0));
    m_model.categoryEditing().setCategoryEditorFrame(QRectF(origin, QSizeF(m_creator->size())));
}

void CategoryTabsSection::scrollToSelected(bool animated)
{
    const auto& order = m_bar->order();
    const auto found = std::ranges::find(order, m_model.selectedCategoryID(), &FilterCategory::id);
    if (found == order.end()) return;
    const QRect pill =
        m_bar->pillRect(static_cast<int>(found - order.begin())).translated(m_bar->pos()).toAlignedRect();
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    const int viewport = m_scroll->viewport()->width();
    int target = bar->value();
    if (pill.left() < target)
        target = pill.left();
    else if (pill.right() + 1 > target + viewport)
        target = pill.right() + 1 - viewport;
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (target == bar->value()) return;
    m_scrollAnimation->stop();
    if (!animated) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

bool CategoryTabsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() / 2 : wheel->pixelDelta();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = m_scroll->horizontalScrollBar();
        m_scrollAnimation->stop();
        bar->setValue(bar->value() - step);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- PanelTopBar

PanelTopBar::PanelTopBar(ClipboardPanelViewModel& model, const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(texts), m_search(new PanelSearchField(this)),
      m_tabs(new CategoryTabsSection(model, texts, this)),
      m_pin(new PanelIconButton(
          QStringLiteral("pin"), [this] { m_model.setPinned(!m_model.isPinned()); }, this)),
      m_settings(new PanelIconButton(
          QStringLiteral("gearshape"),
          [this] { m_model.commands().registry().trigger(panel_command::openSettings); }, this))
{
    // Without a settings window there is no gear, and the pin takes its place.
    m_settings->setVisible(m_model.commands().registry().contains(panel_command::openSettings));
    for (PanelIconButton* button : {m_pin, m_settings}) {
        button->setFontSize(kTopBarButtonIconSize);
        button->setFrameSize(kTopBarButtonSize);
        button->setCornerRadius(kTopBarButtonRadius);
        button->setTooltipPlacement(PanelTooltipPlacement::below);
        button->setTooltipAnchor(PanelTooltipAnchor::trailing);
    }
    m_settings->setTooltipShortcut(QStringLiteral("Ctrl+,"));
    connect(m_search, &PanelSearchField::queryEdited, this,
            [this](const QString& query) { m_model.setQuery(query); });
    connect(&m_model, &ClipboardPanelViewModel::queryChanged, this,
            [this] { m_search->setQuery(m_model.query()); });
    connect(&m_model, &ClipboardPanelViewModel::windowFlagsChanged, this, &PanelTopBar::refresh);
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &PanelTopBar::refresh);
    refresh();
}

QString PanelTopBar::text(const char* key) const
{
    return chrome_text::text(m_texts, QString::fromLatin1(key));
}

void PanelTopBar::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_search->setTheme(theme);
    m_tabs->setTheme(theme);
    m_pin->setTheme(theme);
    m_settings->setTheme(theme);
    update();
}

void PanelTopBar::refresh()
{
    m_search->setPlaceholder(text("panel.search"));
    m_search->setQuery(m_model.query());
    const bool pinned = m_model.isPinned();
    m_pin->setSelected(pinned);
    m_pin->setTooltip(text(pinned ? "panel.unpin" : "panel.keepOpen"));
    m_settings->setTooltip(text("settings.title"));
    const TopBarArrangement arrangement = topBarArrangement(m_model.settings().previewVisible);
    if (arrangement != m_arrangement) {
        m_arrangement = arrangement;
        updateGeometry();
    }
    layoutItems();
}

int PanelTopBar::preferredHeight() const
{
    const double rows = m_arrangement == TopBarArrangement::oneRow
                            ? kSearchFieldHeight
                            : kTopBarButtonSize + kTopBarRowSpacing + kSearchFieldHeight;
    return qRound(rows + 2 * kTopBarVerticalPadding);
}

QSize PanelTopBar::sizeHint() const
{
    return {400, preferredHeight()};
}

void PanelTopBar::resizeEvent(QResizeEvent*)
{
    layoutItems();
}

void PanelTopBar::layoutItems()
{
    const int padX = qRound(kTopBarHorizontalPadding);
    const int padY = qRound(kTopBarVerticalPadding);
    const int spacing = qRound(kTopBarSpacing);
    const int button = qRound(kTopBarButtonSize);
    const int rowHeight = qRound(kSearchFieldHeight);
    const int right = width() - padX;
    // The two buttons at the right end of the first row, 12 pt apart as every item of the row.
    const int settingsX = right - button;
    const int pinX = m_model.commands().registry().contains(panel_command::openSettings)
                         ? settingsX - spacing - button
                         : settingsX;
    m_pin->move(pinX, padY + (rowHeight - button) / 2);
    m_settings->move(settingsX, padY + (rowHeight - button) / 2);
    const int tabsHeight = m_tabs->minimumSizeHint().height();
    if (m_arrangement == TopBarArrangement::oneRow) {
        const int searchWidth = qRound(kSearchFieldWidth);
        m_search->setGeometry(padX, padY, searchWidth, rowHeight);
        const int tabsX = padX + searchWidth + spacing;
        m_tabs->setGeometry(tabsX, padY + (rowHeight - tabsHeight) / 2, std::max(0, pinX - spacing - tabsX),
                            tabsHeight);
    } else {
        m_tabs->setGeometry(padX, padY + (button - tabsHeight) / 2, std::max(0, pinX - spacing - padX),
                            tabsHeight);
        m_search->setGeometry(padX, padY + button + qRound(kTopBarRowSpacing),
                              std::max(0, width() - 2 * padX), rowHeight);
    }
}

void PanelTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - kHairline, width(), kHairline), m_theme.stroke());
}

void PanelTopBar::mousePressEvent(QMouseEvent* event)
{
    // The bar's empty area moves the window (the panel window handles the press).
    event->ignore();
}

} // namespace tulvo
