#include "previews/LocalFilePathsPreview.h"

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"
#include "files/FinderReveal.h"
#include "localization/Localizer.h"
#include "previews/FileContentThumbnail.h"
#include "system/SecurityScopedFileAccess.h"
#include "ui/PanelFont.h"
#include "ui/SymbolRegistry.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tulvo {

namespace {

constexpr double kListRowPaddingV = 8;
constexpr double kListRowPaddingH = 12;
constexpr double kListIconSide = 22;
constexpr double kInlineIconSide = 16;
constexpr double kRowSpacingH = 10;
constexpr double kListTextSpacing = 3;
constexpr double kListPathFontSize = 13;
constexpr double kInlinePathFontSize = 12;
constexpr double kListChevronSize = 9;
constexpr double kInlineChevronSize = 8;
constexpr double kMetaFontSize = 11;
constexpr double kButtonSide = 22;
constexpr double kButtonSpacing = 6;
constexpr double kButtonSymbolSize = 12;
constexpr double kButtonCornerRadius = 6;
constexpr double kPathRowCornerRadius = 8;
constexpr double kTrackSpacing = 4;
constexpr double kSegmentPaddingH = 4;
constexpr double kSegmentCornerRadius = 5;
constexpr double kInlineCopyIdleOpacity = 0.45;

QFont monoFont(double points, QFont::Weight weight)
{
    QFont font = panelFont(points, weight);
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::Monospace);
    return font;
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QString symbolOf(FilePathRowsView::Button button)
{
    switch (button) {
    case FilePathRowsView::Button::copy: return QStringLiteral("doc.on.doc");
    case FilePathRowsView::Button::reveal: return QStringLiteral("folder");
    case FilePathRowsView::Button::open: return QStringLiteral("arrow.up.forward.app");
    }
    return {};
}

QString helpKeyOf(FilePathRowsView::Button button)
{
    switch (button) {
    case FilePathRowsView::Button::copy: return QStringLiteral("file.copyPath");
    case FilePathRowsView::Button::reveal: return QStringLiteral("file.showInFinder");
    case FilePathRowsView::Button::open: return QStringLiteral("file.open");
    }
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// FilePathRowsView

FilePathRowsView::FilePathRowsView(const PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services),
      m_expansionTicker([this](double seconds) { advanceExpansion(seconds); }, this)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    canOpenAncestors = [] { return FinderReveal::canOpenAncestors(); };
}

FilePathRowsView::~FilePathRowsView() = default;

void FilePathRowsView::setRows(const std::vector<QString>& paths, LocalFilePathsStyle style,
                               const QMargins& padding, double spacing)
{
    const bool styleChanged = style != m_style;
    m_style = style;
    m_padding = padding;
    m_spacing = spacing;
    std::unordered_map<QString, Row> previous;
    for (Row& row : m_rows)
        previous.emplace(row.path, std::move(row));
    std::vector<Row> rows;
    rows.reserve(paths.size());
    for (const QString& path : paths) {
        auto found = previous.find(path);
        // A row keeps its info while its path and the icon size stay.
        if (found != previous.end() && !styleChanged) {
            rows.push_back(std::move(found->second));
            previous.erase(found);
            continue;
        }
        Row row;
        row.path = path;
        row.segments = FilePathBreadcrumb::segments(path);
        rows.push_back(std::move(row));
    }
    m_rows = std::move(rows);
    m_hover = {};
    m_pressed = {};
    for (int index = 0; index < rowCount(); ++index)
        if (!m_rows[std::size_t(index)].info && m_rows[std::size_t(index)].loadToken == 0) loadInfo(index);
    updateGeometry();
    setMinimumHeight(int(std::ceil(contentHeight())));
    QWidget::update();
}

void FilePathRowsView::setTheme(const PanelTheme& theme)
{
    if (theme == m_theme) return;
    m_theme = theme;
    QWidget::update();
}

const std::optional<LoadedFileInfo>& FilePathRowsView::info(int row) const
{
    static const std::optional<LoadedFileInfo> none;
    if (row < 0 || row >= rowCount()) return none;
    return m_rows[std::size_t(row)].info;
}

void FilePathRowsView::loadInfo(int index)
{
    Row& row = m_rows[std::size_t(index)];
    row.loadToken = ++m_nextToken;
    if (!m_services.executor || !m_services.mainQueue || !m_services.fileAccess || !m_services.texts) return;
    const std::uint64_t token = row.loadToken;
    const QString path = row.path;
    const int iconPixel =
        int(std::ceil((isList() ? kListIconSide : kInlineIconSide) * FileThumbnails::screenScale()));
    auto access = m_services.fileAccess;
    const Localizer* texts = m_services.texts;
    auto mainQueue = m_services.mainQueue;
    // The answer finds its row by path and load: a row that changed meanwhile drops it.
    auto answer = m_lifetime.bind([this, path, token](LoadedFileInfo info) {
        for (int i = 0; i < rowCount(); ++i) {
            Row& candidate = m_rows[std::size_t(i)];
            if (candidate.path != path || candidate.loadToken != token) continue;
            candidate.info = std::move(info);
            setMinimumHeight(int(std::ceil(contentHeight())));
            updateGeometry();
            QWidget::update();
            Q_EMIT infoLoaded(i);
            return;
        }
    });
    m_services.executor->post([access, texts, mainQueue, path, iconPixel, answer]() mutable {
        LoadedFileInfo info = FileInfoLoading::load(path, *access, *texts, iconPixel);
        mainQueue->async([answer, info = std::move(info)]() mutable { answer(std::move(info)); });
    });
}

double FilePathRowsView::rowHeight(const Row& row) const
{
    const QFontMetricsF path(monoFont(isList() ? kListPathFontSize : kInlinePathFontSize, QFont::DemiBold));
    double text = path.height() + 2;
    if (isList() && row.info && row.info->meta)
        text += kListTextSpacing + QFontMetricsF(panelFont(kMetaFontSize, QFont::Medium)).height();
    const double content = std::max({text, isList() ? kListIconSide : kInlineIconSide, kButtonSide});
    return content + (isList() ? 2 * kListRowPaddingV : 0);
}

double FilePathRowsView::contentHeight() const
{
    double height = m_padding.top() + m_padding.bottom();
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        height += rowHeight(m_rows[index]) + (index > 0 ? m_spacing : 0);
    return height;
}

QSize FilePathRowsView::sizeHint() const
{
    return QSize(360, int(std::ceil(contentHeight())));
}

QSize FilePathRowsView::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(contentHeight())));
}

int FilePathRowsView::heightForWidth(int) const
{
    return int(std::ceil(contentHeight()));
}

FilePathRowsView::RowLayout FilePathRowsView::layoutRow(int index) const
{
    RowLayout layout;
    if (index < 0 || index >= rowCount()) return layout;
    double y = m_padding.top();
    for (int i = 0; i < index; ++i)
        y += rowHeight(m_rows[std::size_t(i)]) + m_spacing;
    const Row& row = m_rows[std::size_t(index)];
    layout.row = QRectF(m_padding.left(), y, std::max(0, width() - m_padding.left() - m_padding.right()),
                        rowHeight(row));
    const QRectF content = isList() ? layout.row.adjusted(kListRowPaddingH, kListRowPaddingV,
                                                          -kListRowPaddingH, -kListRowPaddingV)
                                    : layout.row;
    const double iconSide = isList() ? kListIconSide : kInlineIconSide;
    layout.icon = QRectF(content.left(), content.center().y() - iconSide / 2, iconSide, iconSide);

    const std::vector<Button> buttons = isList()
                                            ? std::vector<Button>{Button::copy, Button::reveal, Button::open}
                                            : std::vector<Button>{Button::copy};
    const double actionsWidth =
        double(buttons.size()) * kButtonSide + double(buttons.size() - 1) * kButtonSpacing;
    double x = content.right() - actionsWidth;
    for (Button button : buttons) {
        layout.buttons.emplace_back(
            button, QRectF(x, content.center().y() - kButtonSide / 2, kButtonSide, kButtonSide));
        x += kButtonSide + kButtonSpacing;
    }

    const double textLeft = layout.icon.right() + kRowSpacingH;
    const double textWidth = std::max(0.0, content.right() - actionsWidth - kRowSpacingH - textLeft);
    const QFontMetricsF path(monoFont(isList() ? kListPathFontSize : kInlinePathFontSize, QFont::DemiBold));
    const double crumbHeight = path.height() + 2;
    const bool hasMeta = isList() && row.info && row.info->meta;
    const double metaHeight = hasMeta ? QFontMetricsF(panelFont(kMetaFontSize, QFont::Medium)).height() : 0;
    const double textHeight = crumbHeight + (hasMeta ? kListTextSpacing + metaHeight : 0);
    const double top = content.center().y() - textHeight / 2;
    layout.breadcrumb = QRectF(textLeft, top, textWidth, crumbHeight);
    if (hasMeta) layout.meta = QRectF(textLeft, top + crumbHeight + kListTextSpacing, textWidth, metaHeight);
    return layout;
}

QRectF FilePathRowsView::rowRect(int row) const
{
    return layoutRow(row).row;
}

QRectF FilePathRowsView::breadcrumbRect(int row) const
{
    return layoutRow(row).breadcrumb;
}

QRectF FilePathRowsView::buttonRect(int row, Button button) const
{
    for (const auto& [which, rect] : layoutRow(row).buttons)
        if (which == button) return rect;
    return {};
}

std::vector<QRectF> FilePathRowsView::trackRects(int index) const
{
    std::vector<QRectF> rects;
    if (index < 0 || index >= rowCount()) return rects;
    const Row& row = m_rows[std::size_t(index)];
    const QRectF crumb = layoutRow(index).breadcrumb;
    const double points = isList() ? kListPathFontSize : kInlinePathFontSize;
    const double chevron = isList() ? kListChevronSize : kInlineChevronSize;
    double x = crumb.left() - row.trackOffset;
    for (std::size_t i = 0; i < row.segments.size(); ++i) {
        if (i > 0) x += chevron + 2 * kTrackSpacing;
        const PathSegment& segment = row.segments[i];
        const QFontMetricsF metrics(monoFont(points, segment.isLeaf ? QFont::DemiBold : QFont::Medium));
        const double width = metrics.horizontalAdvance(segment.name) + 2 * kSegmentPaddingH;
        rects.emplace_back(x, crumb.top(), width, crumb.height());
        x += width;
    }
    return rects;
}

double FilePathRowsView::trackWidth(int index) const
{
    const std::vector<QRectF> rects = trackRects(index);
    if (rects.empty()) return 0;
    return rects.back().right() - rects.front().left();
}

QRectF FilePathRowsView::segmentRect(int row, int segment) const
{
    if (!isExpanded(row)) return {};
    const std::vector<QRectF> rects = trackRects(row);
    if (segment < 0 || segment >= int(rects.size())) return {};
    return rects[std::size_t(segment)];
}

bool FilePathRowsView::ancestorsOpen() const
{
    return canOpenAncestors ? canOpenAncestors() : false;
}

bool FilePathRowsView::segmentHoverable(const PathSegment& segment) const
{
    return segment.isLeaf || ancestorsOpen();
}

FilePathRowsView::Target FilePathRowsView::targetAt(const QPointF& point) const
{
    Target target;
    for (int index = 0; index < rowCount(); ++index) {
        const RowLayout layout = layoutRow(index);
        if (!layout.row.contains(point)) continue;
        target.row = index;
        for (const auto& [button, rect] : layout.buttons)
            if (rect.contains(point)) target.button = button;
        if (layout.breadcrumb.contains(point)) {
            target.overPath = true;
            const std::vector<QRectF> rects = trackRects(index);
            for (std::size_t i = 0; i < rects.size(); ++i)
                if (rects[i].intersected(layout.breadcrumb).contains(point)) target.segment = int(i);
        }
        return target;
    }
    return target;
}

std::optional<QString> FilePathRowsView::helpAt(const QPointF& point) const
{
    const Target target = targetAt(point);
    if (target.row < 0 || !m_services.texts) return std::nullopt;
    if (target.button) return m_services.texts->text(helpKeyOf(*target.button));
    if (target.segment >= 0 && isExpanded(target.row)) {
        const PathSegment& segment = m_rows[std::size_t(target.row)].segments[std::size_t(target.segment)];
        return FilePathBreadcrumb::segmentBehaviour(segment, ancestorsOpen(), *m_services.texts).help;
    }
    return std::nullopt;
}

void FilePathRowsView::setHover(const Target& target)
{
    if (target == m_hover) return;
    if (target.row != m_hover.row || !target.overPath) {
        // Leaving a breadcrumb collapses it; its track starts at the beginning next time.
        if (m_hover.row >= 0 && m_hover.row < rowCount()) m_rows[std::size_t(m_hover.row)].trackOffset = 0;
    }
    m_hover = target;
    const bool pointing =
        target.button.has_value() ||
        (target.segment >= 0 &&
         segmentHoverable(m_rows[std::size_t(target.row)].segments[std::size_t(target.segment)]));
    setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::update();
}

void FilePathRowsView::mouseMoveEvent(QMouseEvent* event)
{
    setHover(targetAt(event->position()));
}

void FilePathRowsView::leaveEvent(QEvent*)
{
    setHover({});
}

void FilePathRowsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setHover(targetAt(event->position()));
    m_pressed = m_hover;
    event->accept();
}

void FilePathRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const Target released = targetAt(event->position());
    const Target pressed = m_pressed;
    m_pressed = {};
    event->accept();
    if (released.row < 0 || released.row != pressed.row || released.button != pressed.button ||
        released.segment != pressed.segment)
        return;
    activate(released);
}

void FilePathRowsView::activate(const Target& target)
{
    if (target.row < 0 || target.row >= rowCount()) return;
    const Row& row = m_rows[std::size_t(target.row)];
    const bool canRequest = m_services.fileAccess && m_services.workspace;
    // The callbacks may close the panel or rebuild this view: nothing here is touched after them.
    const auto navigate = onNavigate;
    if (target.button) {
        const QString path = row.path;
        switch (*target.button) {
        case Button::copy:
            if (const auto copy = onCopyPath) copy(path);
            return;
        case Button::reveal:
            if (!canRequest) return;
            FinderReveal::select(*m_services.fileAccess, path, *m_services.workspace);
            if (navigate) navigate();
            return;
        case Button::open:
            if (!canRequest) return;
            FinderReveal::open(*m_services.fileAccess, path, *m_services.workspace);
            if (navigate) navigate();
            return;
        }
        return;
    }
    if (target.segment < 0 || !isExpanded(target.row) || !m_services.texts) return;
    const PathSegment segment = row.segments[std::size_t(target.segment)];
    const auto behaviour = FilePathBreadcrumb::segmentBehaviour(segment, ancestorsOpen(), *m_services.texts);
    if (behaviour.action == FilePathBreadcrumb::SegmentBehaviour::Action::none || !canRequest) return;
    if (behaviour.action == FilePathBreadcrumb::SegmentBehaviour::Action::reveal)
        FinderReveal::select(*m_services.fileAccess, segment.path, *m_services.workspace);
    else
        FinderReveal::open(*m_services.fileAccess, segment.path, *m_services.workspace);
    if (navigate) navigate();
}

void FilePathRowsView::wheelEvent(QWheelEvent* event)
{
    // The expanded track scrolls sideways under the wheel; anything else scrolls the list.
    const int row = m_hover.row;
    if (row < 0 || !isExpanded(row)) return QWidget::wheelEvent(event);
    const double overflow = trackWidth(row) - layoutRow(row).breadcrumb.width();
    if (overflow <= 0) return QWidget::wheelEvent(event);
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    const double step = delta.x() != 0 ? delta.x() : delta.y();
    Row& current = m_rows[std::size_t(row)];
    current.trackOffset = std::clamp(current.trackOffset - step, 0.0, overflow);
    setHover(targetAt(event->position()));
    QWidget::update();
    event->accept();
}

bool FilePathRowsView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto text = helpAt(help->pos()))
            QToolTip::showText(help->globalPos(), *text, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void FilePathRowsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each breadcrumb fades between its collapsed line and its expanded track.
    m_expansion.resize(std::size_t(rowCount()), MotionValue(0));
    for (int index = 0; index < rowCount(); ++index)
        m_expansion[std::size_t(index)].animateTo(isExpanded(index) ? 1 : 0, kBreadcrumbCurve);
    if (std::ranges::any_of(m_expansion, &MotionValue::isMoving)) m_expansionTicker.start();
    for (int index = 0; index < rowCount(); ++index)
        paintRow(painter, index);
}

void FilePathRowsView::advanceExpansion(double seconds)
{
    for (MotionValue& value : m_expansion)
        value.advance(seconds);
    if (!std::ranges::any_of(m_expansion, &MotionValue::isMoving)) m_expansionTicker.stop();
    update();
}

void FilePathRowsView::paintRow(QPainter& painter, int index) const
{
    const Row& row = m_rows[std::size_t(index)];
    const RowLayout layout = layoutRow(index);
    const bool hovered = m_hover.row == index;
    if (isList() && hovered)
        painter.fillPath(roundedPath(layout.row, kPathRowCornerRadius),
                         m_theme.isDark() ? withOpacity(Qt::white, 0.05) : m_theme.backgroundSecondary());

    if (row.info && !row.info->icon.isNull()) {
        painter.drawImage(layout.icon, row.info->icon);
    } else {
        const double inset = layout.icon.width() * 0.1;
        Symbols::paint(painter, layout.icon.adjusted(inset, inset, -inset, -inset), QStringLiteral("doc"),
                       m_theme.fgSecondary());
    }

    const double expansion = std::size_t(index) < m_expansion.size() ? m_expansion[std::size_t(index)].value()
                                                                     : (isExpanded(index) ? 1 : 0);
    if (expansion < 1) {
        painter.setOpacity(1 - expansion);
        paintCollapsed(painter, row, layout.breadcrumb);
    }
    if (expansion > 0) {
        painter.setOpacity(expansion);
        paintTrack(painter, index, layout.breadcrumb);
    }
    painter.setOpacity(1);

    if (!layout.meta.isEmpty()) {
        const QFont font = panelFont(kMetaFontSize, QFont::Medium);
        painter.setFont(font);
        painter.setPen(m_theme.fgTertiary());
        painter.drawText(
            layout.meta, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(font).elidedText(*row.info->meta, Qt::ElideRight, layout.meta.width()));
    }

    const double opacity = isList() ? (hovered ? 1.0 : 0.0) : (hovered ? 1.0 : kInlineCopyIdleOpacity);
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(opacity);
    for (const auto& [button, rect] : layout.buttons)
        paintButton(painter, button, rect, hovered && m_hover.button == button);
    painter.restore();
}

void FilePathRowsView::paintButton(QPainter& painter, Button button, const QRectF& rect, bool hovered) const
{
    if (hovered)
        painter.fillPath(roundedPath(rect, kButtonCornerRadius),
                         m_theme.isDark() ? withOpacity(Qt::white, 0.08) : m_theme.backgroundSecondary());
    const QRectF symbol(rect.center().x() - kButtonSymbolSize / 2, rect.center().y() - kButtonSymbolSize / 2,
                        kButtonSymbolSize, kButtonSymbolSize);
    Symbols::paint(painter, symbol, symbolOf(button), hovered ? m_theme.accent() : m_theme.fgTertiary());
}

void FilePathRowsView::paintCollapsed(QPainter& painter, const Row& row, const QRectF& rect) const
{
    const double points = isList() ? kListPathFontSize : kInlinePathFontSize;
    struct Piece {
        QString text;
        QFont font;
        QColor colour;
    };
    std::vector<Piece> pieces;
    for (const FilePathBreadcrumb::Run& run : FilePathBreadcrumb::collapsedPathText(row.segments)) {
        switch (run.role) {
        case FilePathBreadcrumb::Run::Role::separator:
            pieces.push_back({run.text, monoFont(points, QFont::Normal), m_theme.fgTertiary()});
            break;
        case FilePathBreadcrumb::Run::Role::ancestor:
            pieces.push_back({run.text, monoFont(points, QFont::Medium), m_theme.fgSecondary()});
            break;
        case FilePathBreadcrumb::Run::Role::leaf:
            pieces.push_back({run.text, monoFont(points, QFont::DemiBold), m_theme.fgPrimary()});
            break;
        }
    }
    const auto advance = [](const Piece& piece, qsizetype from) {
        return QFontMetricsF(piece.font).horizontalAdvance(piece.text.mid(from));
    };
    double total = 0;
    for (const Piece& piece : pieces)
        total += advance(piece, 0);
    // Too long: the beginning goes, behind an ellipsis, so that the end stays in view.
    if (total > rect.width()) {
        const QString ellipsis(QChar(0x2026));
        const double room =
            rect.width() - QFontMetricsF(monoFont(points, QFont::Normal)).horizontalAdvance(ellipsis);
        while (!pieces.empty() && total > room) {
            Piece& first = pieces.front();
            const double before = advance(first, 0);
            qsizetype drop = 1;
            if (first.text.size() > 1 && first.text.at(0).isHighSurrogate()) drop = 2;
            first.text.remove(0, drop);
            total -= before - advance(first, 0);
            if (first.text.isEmpty()) pieces.erase(pieces.begin());
        }
        pieces.insert(pieces.begin(), Piece{ellipsis, monoFont(points, QFont::Normal), m_theme.fgTertiary()});
    }
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    double x = rect.left();
    for (const Piece& piece : pieces) {
        painter.setFont(piece.font);
        painter.setPen(piece.colour);
        const double width = advance(piece, 0);
        painter.drawText(QRectF(x, rect.top(), width + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         piece.text);
        x += width;
    }
    painter.restore();
}

void FilePathRowsView::paintTrack(QPainter& painter, int index, const QRectF& rect) const
{
    const Row& row = m_rows[std::size_t(index)];
    const double points = isList() ? kListPathFontSize : kInlinePathFontSize;
    const double chevron = isList() ? kListChevronSize : kInlineChevronSize;
    const std::vector<QRectF> rects = trackRects(index);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const PathSegment& segment = row.segments[i];
        const QRectF& button = rects[i];
        if (i > 0) {
            const QRectF mark(button.left() - kTrackSpacing - chevron, button.center().y() - chevron / 2,
                              chevron, chevron);
            Symbols::paint(painter, mark, QStringLiteral("chevron.right"), m_theme.fgTertiary());
        }
        const bool hovered = m_hover.segment == int(i) && segmentHoverable(segment);
        if (hovered) painter.fillPath(roundedPath(button, kSegmentCornerRadius), m_theme.accentSoft());
        painter.setFont(monoFont(points, segment.isLeaf ? QFont::DemiBold : QFont::Medium));
        painter.setPen(hovered          ? m_theme.accent()
                       : segment.isLeaf ? m_theme.fgPrimary()
                                        : m_theme.fgSecondary());
        painter.drawText(button, Qt::AlignCenter, segment.name);
    }
    painter.restore();
}

// ---------------------------------------------------------------------------------------------------
// LocalFilePathsPreview

LocalFilePathsPreview::LocalFilePathsPreview(const PreviewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_rows = new FilePathRowsView(services, this);
}

LocalFilePathsPreview::~LocalFilePathsPreview() = default;

FileContentThumbnail* LocalFilePathsPreview::thumbnail() const
{
    return m_thumbnail && m_thumbnail->isVisibleTo(this) ? m_thumbnail : nullptr;
}

QScrollArea* LocalFilePathsPreview::scrollArea() const
{
    return m_scroll && m_scroll->isVisibleTo(this) ? m_scroll : nullptr;
}

void LocalFilePathsPreview::update(const LocalFilePathsPreviewInput& input)
{
    const bool relayout = !m_arranged || input.style != m_input.style ||
                          (input.paths.size() == 1) != (m_input.paths.size() == 1);
    m_input = input;
    m_rows->onCopyPath = input.onCopyPath;
    m_rows->onNavigate = input.onNavigate;
    if (relayout) arrange();
    const bool single = input.style == Style::list && input.paths.size() == 1;
    if (input.style == Style::inlined)
        m_rows->setRows(input.paths, input.style, QMargins(), 6);
    else if (single)
        m_rows->setRows(input.paths, input.style, QMargins(20, 0, 20, 12), 0);
    else
        m_rows->setRows(input.paths, input.style, QMargins(20, 8, 20, 8), 4);
    if (single) m_thumbnail->setPath(input.paths.front());
}

void LocalFilePathsPreview::arrange()
{
    m_arranged = true;
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    const bool single = m_input.style == Style::list && m_input.paths.size() == 1;
    if (m_scroll) {
        if (QWidget* taken = m_scroll->takeWidget()) taken->setParent(this);
        m_scroll->hide();
    }
    if (m_thumbnail) m_thumbnail->hide();
    m_rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_input.style == Style::inlined) {
        m_layout->addWidget(m_rows);
        m_layout->addStretch(1);
        m_rows->show();
        return;
    }
    if (single) {
        if (!m_thumbnail) {
            m_thumbnail = new FileContentThumbnail(m_services, this);
            m_thumbnail->setTheme(m_theme);
        }
        auto* holder = new QVBoxLayout;
        holder->setContentsMargins(24, 4, 24, 0);
        holder->addWidget(m_thumbnail);
        m_layout->addLayout(holder, 1);
        m_layout->addSpacing(8);
        m_layout->addWidget(m_rows);
        m_thumbnail->show();
        m_rows->show();
        return;
    }
    if (!m_scroll) {
        m_scroll = new QScrollArea(this);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_scroll->setAutoFillBackground(false);
        m_scroll->viewport()->setAutoFillBackground(false);
    }
    // The rows take the full width and start at the top; below them the list is empty.
    m_rows->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_scroll->setWidget(m_rows);
    // The scroll area turns the fill of its widget on; the rows draw no background of their own
    // (WA_NoSystemBackground), so with the fill on they would count as opaque without painting
    // anything under the rows, and whatever was on screen before would stay there.
    m_rows->setAutoFillBackground(false);
    m_rows->show();
    m_layout->addWidget(m_scroll);
    m_scroll->show();
}

void LocalFilePathsPreview::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_rows->setTheme(theme);
    if (m_thumbnail) m_thumbnail->setTheme(theme);
}

} // namespace tulvo
