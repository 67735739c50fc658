#include "archivesettings/ArchiveRunScreens.h"

#include "localization/Localizer.h"
#include "settingswindow/SettingsKit.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace tulvo {

using namespace settingskit;

QColor ArchiveOutcomeGlyph::successColor()
{
    return {0x34, 0xA8, 0x53};
}

QColor ArchiveOutcomeGlyph::failureColor()
{
    return {0xE5, 0x48, 0x4D};
}

ArchiveOutcomeGlyph::ArchiveOutcomeGlyph(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kPoints, kPoints);
}

void ArchiveOutcomeGlyph::setSucceeded(bool succeeded)
{
    m_succeeded = succeeded;
    update();
}

void ArchiveOutcomeGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_succeeded ? successColor() : failureColor());
    painter.drawEllipse(circle);
    QPen mark(Qt::white, circle.width() * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(mark);
    painter.setBrush(Qt::NoBrush);
    const double w = circle.width();
    const QPointF origin = circle.topLeft();
    const auto at = [&](double x, double y) { return origin + QPointF(w * x, w * y); };
    QPainterPath path;
    if (m_succeeded) {
        path.moveTo(at(0.28, 0.52));
        path.lineTo(at(0.44, 0.67));
        path.lineTo(at(0.72, 0.36));
    } else {
        path.moveTo(at(0.33, 0.33));
        path.lineTo(at(0.67, 0.67));
        path.moveTo(at(0.67, 0.33));
        path.lineTo(at(0.33, 0.67));
    }
    painter.drawPath(path);
}

void showArchiveProgress(QProgressBar& bar, std::int64_t done, std::int64_t total)
{
    if (total < 1) {
        bar.setRange(0, 0);
        return;
    }
    // Bars count in int; an archive's counts stay far below, but a bar must not wrap. Clips added
    // during an export may take the count past the total counted at its start.
    const auto value = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
    };
    bar.setRange(0, value(total));
    bar.setValue(value(std::min(done, total)));
}

// --- Progress

ArchiveProgressScreen::ArchiveProgressScreen(const Localizer& texts, TextKeys keys, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_keys(std::move(keys))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addStretch();
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_line = new QLabel(this);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    m_line->setForegroundRole(QPalette::PlaceholderText);
    m_line->setFont(bodyFont());
    layout->addWidget(m_line);
    layout->addStretch();
}

void ArchiveProgressScreen::showProgress(std::int64_t done, std::int64_t total, bool stopping)
{
    showArchiveProgress(*m_bar, done, total);
    if (stopping && !m_keys.stopping.isEmpty())
        m_line->setText(m_texts.string(m_keys.stopping));
    else if (total < 1)
        m_line->setText(m_texts.string(m_keys.counting));
    else
        m_line->setText(m_texts.text(m_keys.progress, static_cast<qint64>(done), static_cast<qint64>(total)));
}

// --- Outcome

ArchiveOutcomeScreen::ArchiveOutcomeScreen(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addStretch();
    m_glyph = new ArchiveOutcomeGlyph(this);
    layout->addWidget(m_glyph, 0, Qt::AlignHCenter);
    m_line = new QLabel(this);
    m_line->setAlignment(Qt::AlignCenter);
    m_line->setWordWrap(true);
    m_line->setFont(bodyFont());
    layout->addWidget(m_line);
    layout->addStretch();
}

void ArchiveOutcomeScreen::setSuccessDetails(QWidget* details, Qt::Alignment alignment)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // Between the line and the closing stretch.
    layout->insertWidget(layout->count() - 1, details, 0, alignment);
    m_details = details;
}

void ArchiveOutcomeScreen::showSucceeded(const QString& text)
{
    present(true, text);
}

void ArchiveOutcomeScreen::showFailed(const QString& text)
{
    present(false, text);
}

void ArchiveOutcomeScreen::present(bool succeeded, const QString& text)
{
    m_glyph->setSucceeded(succeeded);
    m_line->setText(text);
    m_line->setVisible(!text.isEmpty());
    if (m_details) m_details->setVisible(succeeded);
}

} // namespace tulvo
