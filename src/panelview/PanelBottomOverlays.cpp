#include "panelview/PanelBottomOverlays.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ChromeText.h"
#include "panelview/ClipListPane.h"
#include "panelview/MultiSelectionBar.h"
#include "panelview/PanelChromeLayout.h"
#include "ui/PanelFont.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tulvo {

using namespace PanelBottomOverlay;

namespace {

// How far below its place the bar starts when it slides in.
constexpr double kBarSlideDistance = 24;

} // namespace

// ---- PanelToast

PanelToast::PanelToast(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(panelFont(kToastTextSize, QFont::Medium));
}

void PanelToast::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    update();
}

void PanelToast::setText(const QString& text)
{
    m_text = text;
    resize(sizeHint());
    update();
}

void PanelToast::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

QSize PanelToast::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {qCeil(metrics.horizontalAdvance(m_text) + 2 * kToastHorizontalPadding),
            qCeil(metrics.height() + 2 * kToastVerticalPadding)};
}

void PanelToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QRectF box = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, m_theme.toastBackground());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, m_text);
}

// ---- PanelBottomOverlays

PanelBottomOverlays::PanelBottomOverlays(ClipboardPanelViewModel& model, const Localizer* texts,
                                         QWidget& host)
    : QObject(&host), m_model(model), m_host(host), m_bar(new MultiSelectionBar(model, texts, &host)),
      m_toast(new PanelToast(&host)), m_barAnimation(new QVariantAnimation(this)),
      m_toastAnimation(new QVariantAnimation(this))
{
    m_bar->hide();
    m_toast->hide();
    for (QVariantAnimation* animation : {m_barAnimation, m_toastAnimation}) {
        animation->setDuration(kOverlayAnimationMilliseconds);
        animation->setEasingCurve(QEasingCurve::OutCubic);
    }
    connect(m_barAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_barReveal = value.toDouble();
        place();
    });
    connect(m_barAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_barShown) m_bar->hide();
    });
    connect(m_toastAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_toastReveal = value.toDouble();
        m_toast->setOpacity(m_toastReveal);
    });
    connect(m_toastAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_toastShown) m_toast->hide();
    });
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, [this] { syncBar(true); });
    connect(&m_model, &ClipboardPanelViewModel::toastChanged, this, [this] { syncToast(true); });
    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, &PanelBottomOverlays::place);
    syncBar(false);
    syncToast(false);
}

PanelBottomOverlays::~PanelBottomOverlays() = default;

bool PanelBottomOverlays::isAnimating() const
{
    return m_barAnimation->state() == QAbstractAnimation::Running ||
           m_toastAnimation->state() == QAbstractAnimation::Running;
}

void PanelBottomOverlays::setTheme(const PanelTheme& theme)
{
    m_bar->setTheme(theme);
    m_toast->setTheme(theme);
}

void PanelBottomOverlays::syncBar(bool animated)
{
    const bool shown = capsuleShown(m_model.selection().multiSelectionOrder.size());
    if (shown != m_barShown) {
        m_barShown = shown;
        m_barAnimation->stop();
        if (shown) {
            m_bar->show();
            m_bar->raise();
        }
        if (animated && m_host.isVisible()) {
            m_barAnimation->setStartValue(m_barReveal);
            m_barAnimation->setEndValue(shown ? 1.0 : 0.0);
            m_barAnimation->start();
        } else {
            m_barReveal = shown ? 1 : 0;
            if (!shown) m_bar->hide();
        }
    }
    // The toast moves up or down with the bar.
    place();
}

void PanelBottomOverlays::syncToast(bool animated)
{
    const auto& text = m_model.toast();
    const bool shown = text.has_value();
    if (shown) m_toast->setText(*text);
    if (shown != m_toastShown) {
        m_toastShown = shown;
        m_toastAnimation->stop();
        if (shown) m_toast->show();
        if (animated && m_host.isVisible()) {
            m_toastAnimation->setStartValue(m_toastReveal);
            m_toastAnimation->setEndValue(shown ? 1.0 : 0.0);
            m_toastAnimation->start();
        } else {
            m_toastReveal = shown ? 1 : 0;
            m_toast->setOpacity(m_toastReveal);
            if (!shown) m_toast->hide();
        }
    }
    place();
}

void PanelBottomOverlays::setBarColumn(ClipListPane* column)
{
    if (m_columnAlive) m_columnAlive->removeEventFilter(this);
    m_column = column;
    m_columnAlive = column;
    if (column) column->installEventFilter(this);
    place();
}

bool PanelBottomOverlays::eventFilter(QObject* watched, QEvent* event)
{
    // Not on hiding: a column being destroyed is hidden too (the layout changes that hide it place
    // the layers anyway).
    if (watched == m_columnAlive.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: place(); break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PanelBottomOverlays::overColumn() const
{
    return m_columnAlive && m_model.settings().panelDisplayMode == PanelDisplayMode::window &&
           !m_column->isHidden();
}

std::pair<double, double> PanelBottomOverlays::barSpan() const
{
    const double hostWidth = m_host.width();
    if (!overColumn()) return {0, hostWidth};
    const QRect column = m_column->geometry();
    // A column narrower than the bar: the bar keeps to the column's side of the panel as far as it can.
    const double barWidth = m_bar->width();
    double left = column.x() + column.width() / 2.0 - barWidth / 2;
    left = std::clamp(left, 0.0, std::max(0.0, hostWidth - barWidth));
    return {left, left + barWidth};
}

void PanelBottomOverlays::place()
{
    const PanelSettings& settings = m_model.settings();
    const PanelDisplayMode mode = settings.panelDisplayMode;
    const bool preview = settings.previewVisible;
    const int hostWidth = m_host.width();
    const int hostHeight = m_host.height();

    // The bar: in the column's width where it can be (its key hints give way first); its capsule's
    // bottom edge at the inset, lower by the slide while it comes and goes.
    m_bar->setAvailableWidth(overColumn() ? std::optional<double>(m_column->width()) : std::nullopt);
    const QRectF capsule = m_bar->capsuleRect();
    const double restingInset = multiSelectionBarInset(mode, preview);
    const double barInset = restingInset - (1 - m_barReveal) * kBarSlideDistance;
    const double capsuleBottom = hostHeight - barInset;
    const auto [spanLeft, spanRight] = barSpan();
    m_bar->move(qRound((spanLeft + spanRight - m_bar->width()) / 2.0),
                qRound(capsuleBottom - capsule.bottom()));
    m_bar->setReveal(m_barReveal);

    // The list gives up what the resting capsule covers of it.
    if (m_columnAlive) {
        const double capsuleTop = hostHeight - restingInset - capsule.height();
        const double columnBottom = m_column->geometry().y() + m_column->height();
        const bool covers = m_barShown && overColumn();
        m_column->setBottomOverlap(covers ? std::max(0.0, columnBottom - capsuleTop) : 0.0);
    }

    const double toastBottom = hostHeight - toastInset(mode, preview, m_barShown);
    m_toast->move(qRound((hostWidth - m_toast->width()) / 2.0), qRound(toastBottom - m_toast->height()));
    m_bar->raise();
    m_toast->raise();
}

} // namespace tulvo
