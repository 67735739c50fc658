#include "panelview/ListPaneStandIn.h"

#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ChromeText.h"
#include "panelview/ClipListTitle.h"
#include "ui/PanelFont.h"

#include <QPainter>
#include <QPainterPath>

namespace tulvo {

namespace {

constexpr double kRowHeight = 44;
constexpr double kRowInset = 6;
constexpr double kRowRadius = 8;
constexpr double kTileSize = 28;
constexpr double kTileRadius = 7;

class KeyTexts final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

} // namespace

ListPaneStandIn::ListPaneStandIn(ClipboardPanelViewModel& model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    const auto repaint = [this] { update(); };
    connect(&m_model, &ClipboardPanelViewModel::itemsChanged, this, repaint);
    connect(&m_model, &ClipboardPanelViewModel::selectionChanged, this, repaint);
}

void ListPaneStandIn::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    update();
}

void ListPaneStandIn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    static const KeyTexts keyTexts;
    const Localizer& texts = m_model.texts() ? *m_model.texts() : keyTexts;
    const auto selected = m_model.selected();
    const QFont titleFont = panelFont(13);
    const QFont hintFont = panelFont(11);
    double y = 0;
    int index = 0;
    for (const ClipItem& clip : m_model.items()) {
        if (y > height()) break;
        const QRectF row(kRowInset, y, width() - 2 * kRowInset, kRowHeight);
        if (selected && selected->id == clip.id) {
            QPainterPath path;
            path.addRoundedRect(row, kRowRadius, kRowRadius);
            painter.fillPath(path, m_theme.accentSoft());
        }
        const QRectF tile(row.left() + 8, row.center().y() - kTileSize / 2, kTileSize, kTileSize);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, kTileRadius, kTileRadius);
        painter.fillPath(tilePath, PanelTheme::tileGradient(clip.kind, tile));
        const double textLeft = tile.right() + 10;
        const double hintWidth = 48;
        painter.setFont(titleFont);
        painter.setPen(m_theme.fgPrimary());
        const QRectF titleBox(textLeft, row.top(), row.right() - textLeft - hintWidth, row.height());
        painter.drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(titleFont).elidedText(ClipListTitle::title(clip, texts), Qt::ElideRight,
                                                            qRound(titleBox.width())));
        if (index < 9) {
            painter.setFont(hintFont);
            painter.setPen(m_theme.fgTertiary());
            painter.drawText(QRectF(row.right() - hintWidth - 8, row.top(), hintWidth, row.height()),
                             Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Ctrl+%1").arg(index + 1));
        }
        y += kRowHeight;
        ++index;
    }
}

} // namespace tulvo
