#include "panelview/PreviewBody.h"

#include "localization/LocalizedByteCount.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelTexts.h"
#include "ui/PanelFont.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace tulvo {

namespace {

constexpr double kIndicatorDiameter = 28;
constexpr double kSmallIndicatorDiameter = 12;
constexpr int kSpokes = 12;
constexpr int kSpinInterval = 80; // milliseconds per step
constexpr double kFooterTextSize = 11;
constexpr int kFooterSpacing = 8;
constexpr int kFooterSidePadding = 20;
constexpr int kFooterBottomPadding = 12;
constexpr int kTextStackSpacing = 8;
constexpr int kGIFPadding = 12;
constexpr int kPathFooterSidePadding = 20;
constexpr int kPathFooterVerticalPadding = 14;
constexpr int kPathListTopPadding = 16;
constexpr int kLinkSidePadding = 20;
constexpr int kLinkTopPadding = 16;
constexpr int kLinkSpacing = 10;
constexpr double kLinkTextSize = 13;

} // namespace

// ---- PreviewBusyIndicator

PreviewBusyIndicator::PreviewBusyIndicator(double diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_color(Qt::gray), m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    // The turning is only a look, an animation frame tick; nothing waits on it (so a QTimer, not a
    // main-queue delay).
    m_timer->setInterval(kSpinInterval);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void PreviewBusyIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize PreviewBusyIndicator::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_diameter));
    return {side, side};
}

void PreviewBusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double radius = m_diameter / 2;
    const double width = std::max(1.5, m_diameter / 9);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The spoke at the current step is the darkest; the others fade behind it.
        const int age = (m_step - spoke + kSpokes) % kSpokes;
        QColor color = m_color;
        color.setAlphaF(m_color.alphaF() * (1.0 - 0.75 * age / (kSpokes - 1)));
        QPen pen(color, width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const double angle = 2 * std::numbers::pi * spoke / kSpokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * (radius * 0.5), direction * (radius - width / 2));
    }
}

void PreviewBusyIndicator::showEvent(QShowEvent*)
{
    m_timer->start();
}

void PreviewBusyIndicator::hideEvent(QHideEvent*)
{
    m_timer->stop();
}

// ---- PreviewTextLoadFooter

PreviewTextLoadFooter::PreviewTextLoadFooter(const Localizer* texts, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_busy(new PreviewBusyIndicator(kSmallIndicatorDiameter, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_busy->hide();
    setTheme(m_theme);
    hide();
}

void PreviewTextLoadFooter::setFooter(const std::optional<preview_route::TextLoadFooter>& footer)
{
    if (footer == m_footer) return;
    m_footer = footer;
    setVisible(footer.has_value());
    m_busy->setVisible(footer && footer->showsProgress);
    resizeEvent(nullptr);
    update();
}

void PreviewTextLoadFooter::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_busy->setColor(theme.fgTertiary());
    update();
}

QString PreviewTextLoadFooter::text() const
{
    if (!m_footer) return {};
    return panelText(m_texts, QStringLiteral("preview.loadedOf"), localizedByteCount(m_texts, m_footer->loadedBytes),
                     localizedByteCount(m_texts, m_footer->totalBytes));
}

QSize PreviewTextLoadFooter::sizeHint() const
{
    const QFontMetrics metrics(panelFont(kFooterTextSize, QFont::Medium));
    const int line = std::max(metrics.height(), static_cast<int>(kSmallIndicatorDiameter));
    return {metrics.horizontalAdvance(text()) + 2 * kFooterSidePadding, line + kFooterBottomPadding};
}

void PreviewTextLoadFooter::resizeEvent(QResizeEvent*)
{
    const int line = height() - kFooterBottomPadding;
    m_busy->move(kFooterSidePadding, (line - m_busy->height()) / 2);
}

void PreviewTextLoadFooter::paintEvent(QPaintEvent*)
{
    if (!m_footer) return;
    QPainter painter(this);
    const QFont font = panelFont(kFooterTextSize, QFont::Medium);
    painter.setFont(font);
    painter.setPen(m_theme.fgTertiary());
    int left = kFooterSidePadding;
    if (m_busy->isVisible()) left += m_busy->width() + kFooterSpacing;
    const QRect line(left, 0, std::max(0, width() - left - kFooterSidePadding),
                     height() - kFooterBottomPadding);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(text(), Qt::ElideRight, line.width()));
}

// ---- PreviewBody

PreviewBody::PreviewBody(ClipboardPanelViewModel& model, PreviewSnapshotCache& cache, QWidget* parent)
    : QWidget(parent), m_model(model), m_texts(model.texts()), m_cycle(model, cache),
      m_indicator(new PreviewBusyIndicator(kIndicatorDiameter, this))
{
    m_indicator->hide();
    m_cycle.onChanged = [this] { render(); };
    // A change of the listed clips can change the selected one too.
    const auto followSelection = [this] { m_cycle.selectionChanged(); };
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, followSelection);
    connect(&m_model, &ClipboardPanelViewModel::itemsChanged, this, followSelection);
    connect(&m_model, &ClipboardPanelViewModel::previewReloadRequested, this,
            [this] { m_cycle.keyMayHaveChanged(); });
    // The needle of the text views follows the search box.
    connect(&m_model, &ClipboardPanelViewModel::queryChanged, this, [this] { render(); });
    render();
}

PreviewBody::~PreviewBody()
{
    m_cycle.onChanged = nullptr;
    m_cycle.stop();
}

void PreviewBody::setContentMaker(PreviewContentMaker make, PreviewContentUpdater update)
{
    m_make = std::move(make);
    m_update = std::move(update);
    clearContent();
    render();
}

void PreviewBody::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    if (m_frame) fillFrame();
    m_indicator->setColor(theme.fgTertiary());
    if (m_textFooter) m_textFooter->setTheme(theme);
    if (m_linkText) {
        QPalette palette = m_linkText->palette();
        palette.setColor(QPalette::WindowText, theme.fgPrimary());
        m_linkText->setPalette(palette);
    }
    render();
}

bool PreviewBody::showsLoadingIndicator() const
{
    return !m_indicator->isHidden();
}

QString PreviewBody::searchNeedle() const
{
    return tulvo::searchNeedle(m_model.query());
}

void PreviewBody::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void PreviewBody::showEvent(QShowEvent*)
{
    m_cycle.start();
}

void PreviewBody::hideEvent(QHideEvent*)
{
    m_cycle.stop();
}

void PreviewBody::layoutChildren()
{
    if (m_frame) m_frame->setGeometry(rect());
    m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
}

// What shows: the snapshot's content, else the indicator, else nothing.
void PreviewBody::render()
{
    const auto& displayed = m_cycle.displayed();
    m_indicator->setVisible(!displayed && m_cycle.showsLoadingIndicator());
    if (!displayed) {
        clearContent();
        return;
    }
    PreviewContentInputs inputs;
    inputs.searchNeedle = searchNeedle();
    inputs.isDark = m_theme.isDark();
    inputs.fileExists = [](const QString& path) { return QFileInfo(path).isFile(); };
    PreviewRoute route = previewContent(*displayed, inputs);
    if (!updateInPlace(route)) rebuild(route);
    m_route = std::move(route);
}

void PreviewBody::clearContent()
{
    if (m_frame) {
        m_frame->hide();
        m_frame->deleteLater();
    }
    m_frame = m_main = m_footer = nullptr;
    m_linkText = nullptr;
    m_textFooter = nullptr;
    m_route.reset();
}

// The frame paints the whole content area, so a view that draws only its content never shows what
// was on screen before it.
void PreviewBody::fillFrame()
{
    m_frame->setAutoFillBackground(true);
    QPalette palette = m_frame->palette();
    palette.setColor(QPalette::Window, m_theme.background());
    m_frame->setPalette(palette);
}

QWidget* PreviewBody::make(const PreviewRoute& route, QWidget* parent)
{
    QWidget* view = m_make ? m_make(route, parent) : nullptr;
    if (view) view->setParent(parent);
    return view;
}

// Feeds the route to the views on screen when they show the same kind of content with the same
// parts; false when a new frame is needed.
bool PreviewBody::updateInPlace(const PreviewRoute& route)
{
    if (!m_frame || !m_route || !m_main || !m_update || m_route->index() != route.index()) return false;
    const auto pathFooter = std::visit(
        [](const auto& r) -> std::optional<preview_route::FilePaths> {
            if constexpr (requires { r.footer; }) {
                if constexpr (std::is_same_v<std::decay_t<decltype(r.footer)>,
                                             std::optional<preview_route::FilePaths>>)
                    return r.footer;
            }
            return std::nullopt;
        },
        route);
    // The path footer comes or goes: a new frame.
    if (pathFooter.has_value() != (m_footer != nullptr)) return false;
    if (!m_update(m_main, route)) return false;
    if (m_footer && pathFooter && !m_update(m_footer, PreviewRoute(*pathFooter))) return false;
    if (const auto* text = std::get_if<preview_route::LargeText>(&route); text && m_textFooter)
        m_textFooter->setFooter(text->footer);
    if (const auto* link = std::get_if<preview_route::BrowserLink>(&route); link && m_linkText)
        m_linkText->setText(link->text);
    return true;
}

void PreviewBody::rebuild(const PreviewRoute& route)
{
    clearContent();
    m_frame = new QWidget(this);
    fillFrame();
    auto* column = new QVBoxLayout(m_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto addPathFooter = [&](const std::optional<preview_route::FilePaths>& footer) {
        if (!footer) return;
        auto* holder = new QWidget(m_frame);
        auto* row = new QVBoxLayout(holder);
        row->setContentsMargins(kPathFooterSidePadding, kPathFooterVerticalPadding, kPathFooterSidePadding,
                                kPathFooterVerticalPadding);
        m_footer = make(PreviewRoute(*footer), holder);
        if (m_footer) row->addWidget(m_footer);
        column->addWidget(holder);
    };
    std::visit(
        [&](const auto& r) {
            using Route = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<Route, preview_route::VideoFile> ||
                          std::is_same_v<Route, preview_route::AudioFile>) {
                m_main = make(route, m_frame);
                if (m_main) column->addWidget(m_main, 1);
                addPathFooter(r.footer);
            } else if constexpr (std::is_same_v<Route, preview_route::AnimatedImage>) {
                column->setContentsMargins(0, kGIFPadding, 0, 0);
                auto* padded = new QWidget(m_frame);
                auto* inner = new QVBoxLayout(padded);
                inner->setContentsMargins(kGIFPadding, 0, kGIFPadding, kGIFPadding);
                m_main = make(route, padded);
                if (m_main) inner->addWidget(m_main);
                column->addWidget(padded, 1);
                addPathFooter(r.footer);
            } else if constexpr (std::is_same_v<Route, preview_route::FilePaths>) {
                column->setContentsMargins(0, kPathListTopPadding, 0, 0);
                m_main = make(route, m_frame);
                if (m_main) column->addWidget(m_main, 1);
            } else if constexpr (std::is_same_v<Route, preview_route::BrowserLink>) {
                column->setContentsMargins(kLinkSidePadding, kLinkTopPadding, kLinkSidePadding, 0);
                column->setSpacing(kLinkSpacing);
                m_linkText = new QLabel(r.text, m_frame);
                m_linkText->setWordWrap(true);
                m_linkText->setTextFormat(Qt::PlainText);
                m_linkText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
                m_linkText->setFont(panelFont(kLinkTextSize));
                QPalette palette = m_linkText->palette();
                palette.setColor(QPalette::WindowText, m_theme.fgPrimary());
                m_linkText->setPalette(palette);
                column->addWidget(m_linkText);
                m_main = make(route, m_frame);
                if (m_main) column->addWidget(m_main, 0, Qt::AlignLeft);
                column->addStretch(1);
            } else if constexpr (std::is_same_v<Route, preview_route::LargeText>) {
                column->setSpacing(kTextStackSpacing);
                m_main = make(route, m_frame);
                if (m_main) column->addWidget(m_main, 1);
                m_textFooter = new PreviewTextLoadFooter(m_texts, m_frame);
                m_textFooter->setTheme(m_theme);
                m_textFooter->setFooter(r.footer);
                column->addWidget(m_textFooter);
            } else {
                m_main = make(route, m_frame);
                if (m_main) column->addWidget(m_main, 1);
            }
        },
        route);
    m_frame->setGeometry(rect());
    m_frame->show();
    m_indicator->raise();
}

} // namespace tulvo
