#include "previews/SyncRemoteContentPreview.h"

#include "core/ByteCount.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "previews/PreviewServices.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tulvo {

std::optional<QString> SyncRemoteContent::sizeText(const ClipItem& item,
                                                   std::optional<std::int64_t> remoteByteSize)
{
    if (item.kind == ClipKind::image && item.byteSize > 0) return ByteCount::format(item.byteSize);
    if (remoteByteSize && *remoteByteSize > 0) return ByteCount::format(*remoteByteSize);
    return std::nullopt;
}

bool SyncRemoteContent::isDownloading(const PanelSyncState& sync, ClipID id)
{
    return sync.syncDownloadingItemID == id && sync.syncDownloadProgress.has_value();
}

QString SyncRemoteContent::title(const ClipItem& item)
{
    return item.customTitle && !item.customTitle->isEmpty() ? *item.customTitle : item.preview;
}

QString SyncRemoteContent::percentText(double progress)
{
    const double percent = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) * 100 : 0.0;
    return QString::number(static_cast<long long>(std::floor(percent))) + QLatin1Char('%');
}

SyncRemoteContent::Control SyncRemoteContent::control(bool isDownloading, bool downloadable)
{
    if (isDownloading) return Control::progress;
    return downloadable ? Control::button : Control::none;
}

namespace {

constexpr double kNoteSize = 11;
constexpr double kTitleSize = 13;
constexpr double kBarSymbolSize = 12;
constexpr double kProgressTrack = 5;
constexpr int kButtonHeight = 22;

// The symbol of the button; the cloud with an arrow where the icon set has no arrow in a circle.
QString downloadSymbol()
{
    static const QString name = Symbols::source(QStringLiteral("arrow.down.circle"))
                                    ? QStringLiteral("arrow.down.circle")
                                    : QStringLiteral("icloud.and.arrow.down");
    return name;
}

// The height of `text` wrapped to `width` in `font`, at most `maxLines` lines.
double wrappedHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    if (text.isEmpty() || width <= 0) return 0;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid()) break;
        next.setLineWidth(width);
        height += next.height();
    }
    layout.endLayout();
    return std::ceil(height);
}

// Draws `text` wrapped into `rect`, at most `maxLines` lines, the last one elided.
void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, int maxLines,
                 Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine next = layout.createLine();
        if (!next.isValid()) break;
        next.setLineWidth(rect.width());
        lines << text.mid(next.textStart(), next.textLength());
    }
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    painter.setFont(font);
    double y = rect.top();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines[index].trimmed();
        if (index == lines.size() - 1 && more)
            line = metrics.elidedText(line + QStringLiteral("…"), Qt::ElideRight, rect.width());
        painter.drawText(QRectF(rect.left(), y, rect.width(), metrics.height()), alignment | Qt::AlignTop,
                         line);
        y += metrics.height();
    }
}

} // namespace

// A small bordered button: the download symbol and the label.
class SyncRemoteContentPreview::DownloadButton final : public QAbstractButton {
public:
    static constexpr int kHorizontalPadding = 9;
    static constexpr double kSymbolSize = 12;
    static constexpr int kGap = 5;

    DownloadButton(const SyncRemoteContentPreview& preview, QWidget* parent)
        : QAbstractButton(parent), m_preview(preview)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(panelFont(kNoteSize + 1));
    }

    QSize sizeHint() const override
    {
        const double textWidth = QFontMetricsF(font()).horizontalAdvance(text());
        return QSize(static_cast<int>(std::ceil(kHorizontalPadding * 2 + kSymbolSize + kGap + textWidth)),
                     kButtonHeight);
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }

    void paintEvent(QPaintEvent*) override
    {
        const PanelTheme& theme = m_preview.m_theme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = theme.card();
        if (isDown())
            fill = theme.rowHover().darker(105);
        else if (m_hovered)
            fill = theme.rowHover();
        painter.setPen(QPen(theme.stroke(), 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(frame, 5, 5);
        const double top = (height() - kSymbolSize) / 2;
        Symbols::paint(painter, QRectF(kHorizontalPadding, top, kSymbolSize, kSymbolSize), downloadSymbol(),
                       theme.fgPrimary());
        painter.setPen(theme.fgPrimary());
        painter.setFont(font());
        painter.drawText(QRectF(kHorizontalPadding + kSymbolSize + kGap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    const SyncRemoteContentPreview& m_preview;
    bool m_hovered = false;
};

// Where everything goes for the current size and state.
struct SyncRemoteContentPreview::Layout {
    // Compact: the thumbnail's area and the bar under it.
    QRectF thumbnail;
    QRectF bar;
    QRectF barSymbol;
    QRectF note;
    QRectF size;
    // Large: the symbol and the text lines.
    QRectF symbol;
    QRectF title;
    // Either: the control's row.
    QRectF control;
    QRectF progress;
    QRectF percent;
};

SyncRemoteContentPreview::SyncRemoteContentPreview(ClipboardPanelViewModel& model, PreviewServices& services,
                                                   QWidget* parent)
    : QWidget(parent), m_model(model), m_services(services)
{
    m_button = new DownloadButton(*this, this);
    m_button->setObjectName(QStringLiteral("downloadOriginal"));
    m_button->setText(m_services.texts
                          ? m_services.texts->text(QStringLiteral("sync.action.downloadOriginal"))
                          : QStringLiteral("sync.action.downloadOriginal"));
    m_button->hide();
    connect(m_button, &QAbstractButton::clicked, this,
            [this] { m_model.syncSituations().downloadRemoteOriginal(m_input.item.id); });
    connect(&m_model, &ClipboardPanelViewModel::syncStateChanged, this, [this] { refresh(); });
}

SyncRemoteContentPreview::~SyncRemoteContentPreview() = default;

QAbstractButton* SyncRemoteContentPreview::downloadButton() const
{
    return m_button;
}

SyncRemoteContent::Control SyncRemoteContentPreview::control() const
{
    return SyncRemoteContent::control(SyncRemoteContent::isDownloading(m_model.state().sync, m_input.item.id),
                                      m_input.downloadable);
}

void SyncRemoteContentPreview::update(const SyncRemoteContentInput& input)
{
    m_input = input;
    refresh();
}

void SyncRemoteContentPreview::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    m_button->update();
    QWidget::update();
}

void SyncRemoteContentPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void SyncRemoteContentPreview::refresh()
{
    const Layout places = arrangement();
    const bool button = control() == SyncRemoteContent::Control::button;
    if (button) m_button->setGeometry(places.control.toAlignedRect());
    m_button->setVisible(button);
    QWidget::update();
}

QRectF SyncRemoteContentPreview::progressBarRect() const
{
    return control() == SyncRemoteContent::Control::progress ? arrangement().progress : QRectF();
}

SyncRemoteContentPreview::Layout SyncRemoteContentPreview::arrangement() const
{
    using namespace SyncRemoteContent;
    Layout places;
    const QFont noteFont = panelFont(kNoteSize);
    const QFontMetricsF noteMetrics(noteFont);
    const std::optional<QString> sizeLabel = sizeText(m_input.item, m_input.remoteByteSize);
    const Control shown = control();
    const double buttonWidth = m_button->sizeHint().width();
    const double percentWidth = noteMetrics.horizontalAdvance(QStringLiteral("100%"));
    const double controlHeight = shown == Control::button     ? kButtonHeight
                                 : shown == Control::progress ? std::ceil(noteMetrics.height())
                                                              : 0;
    const QRectF whole = rect();

    // Places the control's row at (left, top) in `width`: the bar then the percentage, or the button.
    const auto placeControl = [&](double left, double top, double width, bool centred) {
        if (shown == Control::button) {
            const double x = centred ? left + (width - buttonWidth) / 2 : left;
            places.control = QRectF(x, top, buttonWidth, kButtonHeight);
        } else if (shown == Control::progress) {
            const double barWidth = centred ? kLargeProgressWidth : std::max(0.0, width - 8 - percentWidth);
            const double rowWidth = barWidth + 8 + percentWidth;
            const double x = centred ? left + (width - rowWidth) / 2 : left;
            places.control = QRectF(x, top, rowWidth, controlHeight);
            places.progress = QRectF(x, top + (controlHeight - kProgressTrack) / 2, barWidth, kProgressTrack);
            places.percent = QRectF(x + barWidth + 8, top, percentWidth, controlHeight);
        }
    };

    if (isCompact()) {
        const double inner = whole.width() - 2 * kCompactBarHorizontalPadding;
        const double sizeWidth = sizeLabel ? noteMetrics.horizontalAdvance(*sizeLabel) : 0;
        const double noteWidth = std::max(0.0, inner - kBarSymbolSize - 6 - (sizeLabel ? 6 + sizeWidth : 0));
        const double noteHeight =
            std::max(wrappedHeight(m_input.note, noteFont, noteWidth, 2), noteMetrics.height());
        const double rowHeight = std::max(noteHeight, kBarSymbolSize);
        const double barHeight =
            kCompactBarVerticalPadding * 2 + rowHeight + (shown != Control::none ? 8 + controlHeight : 0);
        places.bar = QRectF(whole.left(), whole.bottom() - barHeight, whole.width(), barHeight);
        places.thumbnail = QRectF(whole.left(), whole.top(), whole.width(), whole.height() - barHeight)
                               .adjusted(kCompactThumbnailPadding, kCompactThumbnailPadding,
                                         -kCompactThumbnailPadding, -kCompactThumbnailPadding);
        const double left = places.bar.left() + kCompactBarHorizontalPadding;
        const double top = places.bar.top() + kCompactBarVerticalPadding;
        places.barSymbol =
            QRectF(left, top + (rowHeight - kBarSymbolSize) / 2, kBarSymbolSize, kBarSymbolSize);
        places.note =
            QRectF(left + kBarSymbolSize + 6, top + (rowHeight - noteHeight) / 2, noteWidth, noteHeight);
        if (sizeLabel)
            places.size =
                QRectF(places.bar.right() - kCompactBarHorizontalPadding - sizeWidth,
                       top + (rowHeight - noteMetrics.height()) / 2, sizeWidth, noteMetrics.height());
        placeControl(left, top + rowHeight + 8, inner, false);
        return places;
    }

    const QRectF inside = whole.adjusted(kLargePadding, kLargePadding, -kLargePadding, -kLargePadding);
    const QFont titleFont = panelFont(kTitleSize, QFont::Medium);
    const double titleHeight = wrappedHeight(title(m_input.item), titleFont, inside.width(), 2);
    const double noteHeight = wrappedHeight(m_input.note, noteFont, inside.width(), 1000);
    double textHeight = titleHeight;
    if (noteHeight > 0) textHeight += (textHeight > 0 ? 6 : 0) + noteHeight;
    if (sizeLabel) textHeight += (textHeight > 0 ? 6 : 0) + noteMetrics.height();
    double total = kLargeSymbolSize + kLargeSpacing + textHeight;
    if (shown != Control::none) total += kLargeSpacing + controlHeight;
    double y = inside.top() + std::max(0.0, (inside.height() - total) / 2);
    places.symbol = QRectF(inside.center().x() - kLargeSymbolSize / 2, y, kLargeSymbolSize, kLargeSymbolSize);
    y += kLargeSymbolSize + kLargeSpacing;
    places.title = QRectF(inside.left(), y, inside.width(), titleHeight);
    y += titleHeight;
    if (noteHeight > 0) {
        y += titleHeight > 0 ? 6 : 0;
        places.note = QRectF(inside.left(), y, inside.width(), noteHeight);
        y += noteHeight;
    }
    if (sizeLabel) {
        y += 6;
        places.size = QRectF(inside.left(), y, inside.width(), noteMetrics.height());
        y += noteMetrics.height();
    }
    placeControl(inside.left(), y + kLargeSpacing, inside.width(), true);
    return places;
}

void SyncRemoteContentPreview::paintEvent(QPaintEvent*)
{
    using namespace SyncRemoteContent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Layout places = arrangement();
    const QFont noteFont = panelFont(kNoteSize);
    const std::optional<QString> sizeLabel = sizeText(m_input.item, m_input.remoteByteSize);
    const QColor secondary = m_theme.fgSecondary();

    if (isCompact()) {
        QSizeF fitted = m_input.thumbnail.size();
        fitted.scale(places.thumbnail.size(), Qt::KeepAspectRatio);
        if (!fitted.isEmpty())
            painter.drawImage(QRectF(places.thumbnail.center().x() - fitted.width() / 2,
                                     places.thumbnail.center().y() - fitted.height() / 2, fitted.width(),
                                     fitted.height()),
                              m_input.thumbnail);
        QColor band = secondary;
        band.setAlphaF(0.06);
        painter.fillRect(places.bar, band);
        Symbols::paint(painter, places.barSymbol, QStringLiteral("icloud.and.arrow.down"), secondary);
        painter.setPen(secondary);
        drawWrapped(painter, places.note, m_input.note, noteFont, 2, Qt::AlignLeft);
        if (sizeLabel) {
            painter.setFont(noteFont);
            painter.drawText(places.size, Qt::AlignRight | Qt::AlignVCenter, *sizeLabel);
        }
    } else {
        Symbols::paint(painter, places.symbol,
                       m_input.downloadable ? QStringLiteral("icloud.and.arrow.down")
                                            : QStringLiteral("icloud"),
                       secondary);
        painter.setPen(m_theme.fgPrimary());
        drawWrapped(painter, places.title, title(m_input.item), panelFont(kTitleSize, QFont::Medium), 2,
                    Qt::AlignHCenter);
        painter.setPen(secondary);
        drawWrapped(painter, places.note, m_input.note, noteFont, 1000, Qt::AlignHCenter);
        if (sizeLabel) {
            painter.setPen(m_theme.fgTertiary());
            painter.setFont(noteFont);
            painter.drawText(places.size, Qt::AlignHCenter | Qt::AlignVCenter, *sizeLabel);
        }
    }

    if (control() == Control::progress) {
        const double progress = std::clamp(m_model.state().sync.syncDownloadProgress.value_or(0.0), 0.0, 1.0);
        const double radius = kProgressTrack / 2;
        QColor track = m_theme.fgTertiary();
        track.setAlphaF(m_theme.isDark() ? 0.45 : 0.3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track);
        painter.drawRoundedRect(places.progress, radius, radius);
        if (progress > 0) {
            painter.setBrush(m_theme.accent());
            QRectF done = places.progress;
            done.setWidth(std::max(kProgressTrack, done.width() * progress));
            painter.drawRoundedRect(done, radius, radius);
        }
        painter.setPen(secondary);
        painter.setFont(noteFont);
        painter.drawText(places.percent, Qt::AlignLeft | Qt::AlignVCenter, percentText(progress));
    }
}

} // namespace tulvo
