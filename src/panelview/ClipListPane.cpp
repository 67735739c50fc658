#include "panelview/ClipListPane.h"

#include "core/MainQueue.h"
#include "expansion/TextExpansionSettings.h"
#include "localization/Localizer.h"
#include "panel/ClipEditing.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipDrag.h"
#include "panelview/ClipListRows.h"
#include "panelview/ClipListTitle.h"
#include "panelview/ClipRowRules.h"
#include "panelview/InlineRenameField.h"
#include "panelview/ListScrollController.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace tulvo {

namespace {

// Space below the last row.
constexpr double kBottomInset = 12;
// The scroll bar keeps this far from the top and bottom of the list.
constexpr int kScrollbarInset = 2;
// Thumbnails kept for tiles; a page of rows needs a few dozen.
constexpr int kMaxTileThumbnails = 256;
constexpr double kWheelStep = listscroll::kRowPitch;

// Used when the view model has no texts: every key stands for itself.
class KeysOnly final : public Localizer {
public:
    QString string(const QString& key) const override { return key; }
    QString string(const QString& key, std::span<const LocalizationArgument>) const override { return key; }
};

QString tileKey(const ClipItem& clip)
{
    return QString::number(clip.id) + u'-' + clip.thumbPath.value_or(QString());
}

bool loadsImages(const ClipItem& clip)
{
    return clip.kind == ClipKind::image || clip.kind == ClipKind::fileURL;
}

} // namespace

ClipListPane::ClipListPane(ClipboardPanelViewModel& model, QWidget* parent)
    : QAbstractScrollArea(parent), m_model(model), m_scroll(new ListScrollController(this)),
      m_keysOnly(std::make_unique<KeysOnly>())
{
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover);
    m_scroll->attach(this);
    verticalScrollBar()->setSingleStep(static_cast<int>(kWheelStep));
    m_scrollbar = new ListScrollbar(*m_scroll, this);
    // Every row is painted at the same height.
    m_reorder.rowHeight = cliprow::kRowHeight;
    setTheme(m_theme);

    connect(&model, &ClipboardPanelViewModel::itemsChanged, this, &ClipListPane::itemsChanged);
    connect(&model, &ClipboardPanelViewModel::pagingChanged, this, &ClipListPane::itemsChanged);
    connect(&model, &ClipboardPanelViewModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &ClipboardPanelViewModel::queryChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &ClipboardPanelViewModel::pointerOverSelectionBarChanged, viewport(),
            qOverload<>(&QWidget::update));
    connect(&model, &ClipboardPanelViewModel::settingsChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &ClipboardPanelViewModel::syncStateChanged, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &ClipboardPanelViewModel::inlineEditorsChanged, this, [this] {
        syncRenameField();
        syncAbbreviationField();
        viewport()->update();
    });
    connect(&model, &ClipboardPanelViewModel::revealRequested, this, &ClipListPane::revealSelection);
    connect(&model, &ClipboardPanelViewModel::listScrollRequested, this, [this] {
        const auto intent = m_model.state().selection.listScrollIntent;
        // Put aside (the bar shows the clips): page moves belong to the bar's strip.
        if (!intent || isHidden()) return;
        switch (*intent) {
        case ListScrollIntent::pageUp: scrollByPage(true, 0); break;
        case ListScrollIntent::pageDown: scrollByPage(false, 0); break;
        case ListScrollIntent::toTop: scrollToTop(); break;
        }
    });
    updateScrollRange();
}

ClipListPane::~ClipListPane()
{
    // The rename field's last focus change must not reach a half-destroyed pane.
    disconnect(&m_model, nullptr, this, nullptr);
    delete m_renameField.data();
    delete m_abbreviationField.data();
}

const Localizer& ClipListPane::texts() const
{
    const Localizer* texts = m_model.texts();
    return texts ? *texts : *m_keysOnly;
}

void ClipListPane::setTheme(const PanelTheme& theme)
{
    m_theme = theme;
    m_scrollbar->setThumbColor(theme.fgSecondary());
    if (m_renameField) m_renameField->setTheme(theme);
    if (m_abbreviationField) m_abbreviationField->setTheme(theme);
    viewport()->update();
}

double ClipListPane::rowTop(int index)
{
    return listscroll::kTopInset + index * listscroll::kRowPitch;
}

double ClipListPane::contentHeight() const
{
    const int rows = static_cast<int>(m_model.items().size()) + (m_model.canLoadMore() ? 1 : 0);
    if (rows == 0) return 0;
    return rowTop(rows) - cliprow::kRowGap + kBottomInset + m_bottomOverlap;
}

void ClipListPane::setBottomOverlap(double overlap)
{
    overlap = std::max(0.0, overlap);
    if (overlap == m_bottomOverlap) return;
    const bool appears = m_bottomOverlap == 0;
    const bool grows = overlap > m_bottomOverlap;
    // A list that shows its last clip whole keeps it in sight: it moves up clear of what now covers it.
    const int last = static_cast<int>(m_model.items().size()) - 1;
    const bool lastInSight = last >= 0 && rowTop(last) + cliprow::kRowHeight - verticalScrollBar()->value() <=
                                              viewport()->height() - m_bottomOverlap;
    m_bottomOverlap = overlap;
    updateScrollRange();
    if (grows && lastInSight) scrollToRow(last, std::nullopt);
    if (!appears) return;
    // The clip just clicked is usually what brought the overlap: keep it in sight once the click
    // has settled the selection.
    m_model.services().mainQueue->async(m_lifetime, [this] {
        const auto& selected = m_model.selection().selectedID;
        if (!selected || m_bottomOverlap == 0) return;
        const auto& index = m_model.state().list.itemIndexByID;
        if (const auto found = index.find(*selected); found != index.end())
            scrollToRow(static_cast<int>(found->second), std::nullopt);
    });
}

QRectF ClipListPane::rowRect(int index) const
{
    const double y = rowTop(index) - verticalScrollBar()->value();
    return {cliprow::kListSideInset, y, viewport()->width() - 2 * cliprow::kListSideInset,
            cliprow::kRowHeight};
}

std::optional<int> ClipListPane::rowAt(const QPoint& pos) const
{
    const double y = pos.y() + verticalScrollBar()->value() - listscroll::kTopInset;
    if (y < 0) return std::nullopt;
    const int index = static_cast<int>(std::floor(y / listscroll::kRowPitch));
    const int rows = static_cast<int>(m_model.items().size()) + (m_model.canLoadMore() ? 1 : 0);
    if (index >= rows) return std::nullopt;
    // The gap between two rows belongs to neither.
    if (y - index * listscroll::kRowPitch > cliprow::kRowHeight) return std::nullopt;
    if (pos.x() < cliprow::kListSideInset || pos.x() > viewport()->width() - cliprow::kListSideInset)
        return std::nullopt;
    return index;
}

void ClipListPane::itemsChanged()
{
    // Another set of clips is listed: where each stands in sync is looked up again.
    const int idsVersion = m_model.state().list.itemIDsVersion;
    if (idsVersion != m_itemIDsVersion) {
        m_itemIDsVersion = idsVersion;
        m_model.refreshSyncSituations();
    }
    updateScrollRange();
    const auto& items = m_model.items();
    m_reorder.rowCount = static_cast<int>(items.size());
    if (m_hoveredIndex && *m_hoveredIndex >= static_cast<int>(items.size()) + (m_model.canLoadMore() ? 1 : 0))
        m_hoveredIndex.reset();
    syncRenameField();
    syncAbbreviationField();
    viewport()->update();
}

void ClipListPane::updateScrollRange()
{
    const int viewportHeight = viewport()->height();
    const int content = static_cast<int>(std::ceil(contentHeight()));
    verticalScrollBar()->setPageStep(viewportHeight);
    verticalScrollBar()->setRange(0, std::max(0, content - viewportHeight));
    m_scroll->updateThumb();
}

void ClipListPane::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_scrollbar->setGeometry(width() - static_cast<int>(ListScrollbar::kTrackWidth), kScrollbarInset,
                             static_cast<int>(ListScrollbar::kTrackWidth),
                             std::max(0, height() - 2 * kScrollbarInset));
    m_scrollbar->raise();
    updateScrollRange();
    placeRenameField();
    placeAbbreviationField();
}

void ClipListPane::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    m_model.refreshSyncSituations();
}

void ClipListPane::scrollContentsBy(int, int)
{
    placeRenameField();
    placeAbbreviationField();
    viewport()->update();
    // The row under a resting pointer changes as the list moves under it.
    if (viewport()->underMouse()) hoverAt(viewport()->mapFromGlobal(QCursor::pos()));
}

void ClipListPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    const ClipRowPainter rows(m_theme, texts());
    const auto& items = m_model.items();
    if (items.empty()) {
        rows.paintEmptyState(painter, QRectF(viewport()->rect()), emptyListState(m_model));
        return;
    }
    const ClipListRows inputs(m_model, m_hoveredRowID, m_reorder.from);
    const double scrollY = verticalScrollBar()->value();
    const double top = scrollY + event->rect().top() - listscroll::kTopInset;
    const double bottom = scrollY + event->rect().bottom() - listscroll::kTopInset;
    const int count = static_cast<int>(items.size());
    int first = std::max(0, static_cast<int>(std::floor(top / listscroll::kRowPitch)));
    int last = std::min(count - 1, static_cast<int>(std::floor(bottom / listscroll::kRowPitch)));
    // While a row is dragged to a new place, its neighbours are drawn moved by a pitch.
    if (m_reorder.from) {
        first = std::max(0, first - 1);
        last = std::min(count - 1, last + 1);
    }
    const bool expansion = m_model.textExpansionEnabled();
    const PanelSettings& settings = m_model.settings();
    const double listWidth = settings.listWidth;
    const auto paintRow = [&](int index) {
        const ClipItem& clip = items[static_cast<std::size_t>(index)];
        ClipRowPainter::ClipRow row;
        row.clip = &clip;
        row.state = inputs.row(index, clip);
        row.hovered = m_hoveredIndex == index;
        row.needle = inputs.needle();
        row.listWidth = listWidth;
        if (expansion) {
            if (const auto active = activeAbbreviation(clip))
                row.abbreviation = abbreviation_chip::text(m_model.expansionSettings().prefix, *active);
            row.abbreviationExpansionOn = m_model.expansionSettings().enabled;
        }
        row.images = tileImages(clip);
        const QRectF rect = rowRect(index).translated(0, m_reorder.rowOffset(index));
        rows.paintClipRow(painter, rect, row);
    };
    for (int index = first; index <= last; ++index)
        if (m_reorder.from != index) paintRow(index);
    // The dragged row is drawn above the others.
    if (m_reorder.from && *m_reorder.from < count) paintRow(*m_reorder.from);
    if (m_model.canLoadMore()) {
        const QRectF rect = rowRect(count);
        if (rect.intersects(QRectF(event->rect())))
            rows.paintLoadMoreRow(painter, rect, m_model.selection().loadMoreRowSelected,
                                  m_hoveredIndex == count, m_model.isLoadingMore());
    }
}

TileImages ClipListPane::tileImages(const ClipItem& clip)
{
    TileImages images;
    if (appIcon && clip.source) images.appIcon = appIcon(*clip.source, cliprow::kTileSize, m_theme.isDark());
    if (!loadsImages(clip)) return images;
    const QString key = tileKey(clip);
    if (clip.kind == ClipKind::fileURL) {
        if (const auto verdict = m_singleImageVerdicts.constFind(clip.id);
            verdict != m_singleImageVerdicts.cend())
            images.singleImageFile = *verdict;
        else
            images.singleImageFile = m_model.images().cachedFileClipShowsAsSingleImage(clip.id);
    }
    if (const auto loaded = m_thumbnails.constFind(key); loaded != m_thumbnails.cend())
        images.thumbnail = *loaded;
    else
        images.thumbnail = m_model.images().cachedThumbnailImage(clip);
    if (!m_requested.contains(key)) requestImages(clip, key);
    return images;
}

void ClipListPane::requestImages(const ClipItem& clip, const QString& key)
{
    if (m_requested.size() > kMaxTileThumbnails) {
        m_requested.clear();
        m_thumbnails.clear();
    }
    m_requested.insert(key);
    QPointer<ClipListPane> self(this);
    const double ratio = devicePixelRatioF();
    auto store = [self, key, ratio](std::optional<QImage> image) {
        if (!self || !image || image->isNull()) return;
        // Kept at the tile's pixel size: a page of rows costs little memory.
        const int side = static_cast<int>(std::ceil(cliprow::kTileSize * ratio));
        QImage scaled = image->scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        self->m_thumbnails.insert(key, scaled);
        self->viewport()->update();
    };
    if (clip.kind == ClipKind::image || isVideoFile(clip.subkind)) {
        m_model.images().thumbnailImage(clip, store);
        return;
    }
    m_model.images().fileClipShowsAsSingleImage(clip.id, [self, clip, store](bool single) {
        if (!self) return;
        self->m_singleImageVerdicts.insert(clip.id, single);
        self->viewport()->update();
        if (single) self->m_model.images().thumbnailImage(clip, store);
    });
}

RowPointerActions ClipListPane::actionsForRow(int index, const ClipItem& clip)
{
    RowPointerActions actions;
    QPointer<ClipListPane> self(this);
    actions.onLeftClick = [self, clip] {
        if (!self) return;
        ClipboardPanelViewModel& model = self->m_model;
        model.selectionRules().clearMultiSelection();
        model.navigation().selectFromPointer(clip);
        model.requestPaste(clip, false);
    };
    actions.onModifiedClick = [self, clip](bool command, bool shift) {
        if (self) self->m_model.navigation().handleModifiedClick(clip, command, shift);
    };
    actions.onRightClick = [self, clip] {
        if (self) self->m_model.navigation().selectFromPointer(clip);
    };
    if (m_model.clipEditing().canReorderSnippets()) {
        actions.reorder =
            RowPointerActions::ReorderActions{[self, index] {
                                                  if (!self) return;
                                                  self->m_reorder.from = index;
                                                  self->m_reorder.translation = 0;
                                              },
                                              [self](double dy) {
                                                  if (!self) return;
                                                  self->m_reorder.translation = dy;
                                                  self->viewport()->update();
                                              },
                                              [self, index] {
                                                  if (!self) return;
                                                  const auto move = self->m_reorder.commit(index);
                                                  self->m_reorder.from.reset();
                                                  self->m_reorder.translation = 0;
                                                  self->m_model.clipEditing().moveSnippet(move.from, move.to);
                                                  self->viewport()->update();
                                              }};
    }
    if (onStartDrag) {
        actions.dragOut = RowPointerActions::DragOutActions{
            [self, clip] {
                if (self) self->m_model.prepareDragPayload(clip);
            },
            [self, clip] { return self && ClipDrag::payloadReady(self->m_model, clip); },
            [self, clip] {
                if (!self || !self->onStartDrag) return;
                const std::vector<ClipItem> clips = ClipDrag::draggedClips(self->m_model, clip);
                self->onStartDrag(clips, self->viewport());
                if (self) self->m_pointer.dragEnded();
            },
            [self] {
                if (self) self->m_model.dragOut().cancelDragPreparation();
            }};
    }
    return actions;
}

RowPointerActions ClipListPane::actionsForLoadMoreRow()
{
    RowPointerActions actions;
    QPointer<ClipListPane> self(this);
    actions.onLeftClick = [self] {
        if (!self) return;
        self->m_model.navigation().showPointerAgain();
        self->m_model.list().loadMore();
    };
    return actions;
}

void ClipListPane::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const auto index = rowAt(pos);
    const auto& items = m_model.items();
    if (!index) return;
    const double windowY = event->scenePosition().y();
    if (*index >= static_cast<int>(items.size())) {
        m_pointer.press(actionsForLoadMoreRow(), event->position(), windowY, event->button(),
                        event->modifiers(), false);
        return;
    }
    const ClipItem clip = items[static_cast<std::size_t>(*index)];
    const auto rows = ClipListRows(m_model).row(*index, clip);
    // A row whose title is being edited in place leaves the pointer to the field.
    if (rows.isRenaming || rows.isEditingAbbreviation) return;
    const QRectF rect = rowRect(*index);
    const bool onGrip = rows.reorderable && ClipRowPainter::gripRect(rect).contains(event->position());
    m_pointer.press(actionsForRow(*index, clip), event->position(), windowY, event->button(),
                    event->modifiers(), onGrip);
    if (event->button() == Qt::RightButton && onContextMenu)
        onContextMenu(clip, event->globalPosition().toPoint());
}

void ClipListPane::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pointer.isBusy()) {
        m_pointer.move(event->position(), event->scenePosition().y());
        return;
    }
    hoverAt(event->position().toPoint());
}

void ClipListPane::mouseReleaseEvent(QMouseEvent*)
{
    m_pointer.release();
}

bool ClipListPane::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        m_model.setMouseInListPane(false);
        m_model.navigation().showPointerAgain();
        clearHover();
        break;
    case QEvent::Enter: m_model.setMouseInListPane(true); break;
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        const auto index = rowAt(help->pos());
        const auto& items = m_model.items();
        if (index && *index < static_cast<int>(items.size())) {
            const ClipItem& clip = items[static_cast<std::size_t>(*index)];
            const QRectF rect = rowRect(*index);
            const auto state = ClipListRows(m_model, m_hoveredRowID).row(*index, clip);
            const QRectF tile = ClipRowPainter::tileRect(rect);
            if (state.showDragGrip && ClipRowPainter::gripRect(rect).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), texts().text(QStringLiteral("panel.dragReorder")),
                                   viewport());
                return true;
            }
            if (clip.source && ClipRowPainter::badgeRect(tile).contains(help->pos())) {
                const QString name = clip.source->name.value_or(QString()).trimmed();
                QToolTip::showText(help->globalPos(),
                                   name.isEmpty() ? texts().text(QStringLiteral("panel.unknownApp")) : name,
                                   viewport());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ClipListPane::hoverAt(const QPoint& pos)
{
    m_model.setMouseInListPane(true);
    const auto index = rowAt(pos);
    if (index == m_hoveredIndex) return;
    const auto previous = m_hoveredIndex;
    m_hoveredIndex = index;
    if (previous) viewport()->update(rowRect(*previous).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (index) viewport()->update(rowRect(*index).toAlignedRect().adjusted(-2, -2, 2, 2));
    const auto& items = m_model.items();
    if (!index) {
        m_hoveredRowID.reset();
        return;
    }
    if (*index >= static_cast<int>(items.size())) {
        m_hoveredRowID.reset();
        const PanelState& state = m_model.state();
        if (!state.selection.suppressListHover && !m_model.hasInlineTextSession() && m_model.canLoadMore() &&
            !state.selection.selection.loadMoreRowSelected)
            m_model.selectionRules().setLoadMoreRowSelected(true);
        return;
    }
    const ClipItem& clip = items[static_cast<std::size_t>(*index)];
    m_hoveredRowID = clip.id;
    if (hoverMaySelect(m_model, m_reorder.from.has_value())) m_model.navigation().selectFromPointer(clip);
}

void ClipListPane::clearHover()
{
    if (m_hoveredIndex) viewport()->update(rowRect(*m_hoveredIndex).toAlignedRect().adjusted(-2, -2, 2, 2));
    m_hoveredIndex.reset();
    m_hoveredRowID.reset();
}

void ClipListPane::syncRenameField()
{
    const auto renaming = m_model.state().editing.renamingItemID;
    const auto& index = m_model.state().list.itemIndexByID;
    const auto listed = renaming ? index.find(*renaming) : index.end();
    if (!renaming || listed == index.end()) {
        if (m_renameField) {
            m_renameField->hide();
            m_renameField->deleteLater();
            m_renameField = nullptr;
        }
        return;
    }
    if (m_renameField && m_renameField->clipID() == *renaming) {
        placeRenameField();
        return;
    }
    if (m_renameField) m_renameField->deleteLater();
    const ClipItem& clip = m_model.items()[listed->second];
    const QString initial = clip.customTitle && !clip.customTitle->isEmpty() ? *clip.customTitle : QString();
    m_renameField = new InlineRenameField(m_model, clip, ClipListTitle::title(clip, texts()), initial,
                                          cliprow::kTitleFontSize, InlineRenameField::Ring::panel, m_theme,
                                          std::nullopt, viewport());
    placeRenameField();
    m_renameField->show();
}

void ClipListPane::placeRenameField()
{
    if (!m_renameField) return;
    const auto& index = m_model.state().list.itemIndexByID;
    const auto listed = index.find(m_renameField->clipID());
    if (listed == index.end()) return;
    const int row = static_cast<int>(listed->second);
    const ClipItem& clip = m_model.items()[listed->second];
    const auto state = ClipListRows(m_model).row(row, clip);
    const QRectF rect = rowRect(row);
    const QRectF title = ClipRowPainter(m_theme, texts()).titleRect(rect, clip, state, std::nullopt);
    const int height = m_renameField->preferredHeight();
    m_renameField->setGeometry(QRectF(title.left() - InlineRenameField::kPaddingH,
                                      title.center().y() - height / 2.0,
                                      title.width() + InlineRenameField::kPaddingH, height)
                                   .toAlignedRect());
}

void ClipListPane::syncAbbreviationField()
{
    const auto editing =
        m_model.textExpansionEnabled() ? m_model.state().editing.abbreviationEditingItemID : std::nullopt;
    const auto& index = m_model.state().list.itemIndexByID;
    const auto listed = editing ? index.find(*editing) : index.end();
    if (!editing || listed == index.end()) {
        if (m_abbreviationField) {
            m_abbreviationField->retire();
            m_abbreviationField->hide();
            m_abbreviationField->deleteLater();
            m_abbreviationField = nullptr;
        }
        return;
    }
    if (m_abbreviationField && m_abbreviationField->clipID() == *editing) {
        placeAbbreviationField();
        return;
    }
    if (m_abbreviationField) {
        m_abbreviationField->retire();
        m_abbreviationField->deleteLater();
    }
    m_abbreviationField =
        new InlineAbbreviationField(m_model, m_model.items()[listed->second], AbbreviationSurface::panel,
                                    InlineAbbreviationField::kRowFontSize, m_theme, viewport());
    placeAbbreviationField();
    m_abbreviationField->show();
}

void ClipListPane::placeAbbreviationField()
{
    if (!m_abbreviationField) return;
    const auto& index = m_model.state().list.itemIndexByID;
    const auto listed = index.find(m_abbreviationField->clipID());
    if (listed == index.end()) return;
    const int row = static_cast<int>(listed->second);
    const ClipItem& clip = m_model.items()[listed->second];
    // The field ends where the chip ends.
    const QRectF chip = ClipRowPainter(m_theme, texts())
                            .chipRect(rowRect(row), ClipListRows(m_model).row(row, clip), QString());
    const double width = InlineAbbreviationField::kWidth;
    const int height = m_abbreviationField->preferredHeight();
    m_abbreviationField->setGeometry(
        QRectF(chip.right() - width, chip.center().y() - height / 2.0, width, height).toAlignedRect());
}

void ClipListPane::revealSelection()
{
    const PanelSelectionState& state = m_model.state().selection;
    if (!state.selectionScrollAnchor) return;
    const bool forced = state.selectionScrollForced;
    const std::optional<ScrollAnchor> anchor = forced ? state.selectionScrollAnchor : std::nullopt;
    std::optional<int> target;
    if (state.selection.loadMoreRowSelected) {
        target = static_cast<int>(m_model.items().size());
    } else if (state.selection.selectedID) {
        const auto& index = m_model.state().list.itemIndexByID;
        if (const auto found = index.find(*state.selection.selectedID); found != index.end())
            target = static_cast<int>(found->second);
    }
    if (!target) return;
    scrollToRow(*target, anchor);
    if (!forced) return;
    // Once more after the layout has settled (a page may just have arrived).
    m_model.services().mainQueue->after(listscroll::kRevealRepeatDelaySeconds, m_lifetime,
                                        [this, row = *target, anchor] { scrollToRow(row, anchor); });
}

void ClipListPane::scrollToRow(int index, std::optional<ScrollAnchor> anchor)
{
    const double top = rowTop(index);
    const double bottom = top + cliprow::kRowHeight;
    // What floats over the bottom of the list hides the rows under it.
    const double viewportHeight = std::max(cliprow::kRowHeight, viewport()->height() - m_bottomOverlap);
    const double scrollY = verticalScrollBar()->value();
    if (!anchor) {
        // The smallest scroll that shows the whole row; none when it is visible.
        if (top < scrollY)
            m_scroll->scrollTo(index == 0 ? 0 : top);
        else if (bottom > scrollY + viewportHeight)
            m_scroll->scrollTo(bottom - viewportHeight);
        return;
    }
    if (*anchor == ScrollAnchor::top)
        m_scroll->scrollTo(index == 0 ? 0 : top);
    else
        m_scroll->scrollTo(bottom - viewportHeight);
}

void ClipListPane::scrollByPage(bool up, int attempt)
{
    const ListScrollMetrics metrics = m_scroll->metrics();
    const auto target = listscroll::pageTarget(up, metrics.scrollY, metrics.viewportHeight,
                                               static_cast<int>(m_model.items().size()));
    if (!target) {
        if (attempt >= listscroll::kMaxRetries) return;
        m_model.services().mainQueue->after(listscroll::kRetryDelaySeconds, m_lifetime,
                                            [this, up, attempt] { scrollByPage(up, attempt + 1); });
        return;
    }
    m_scroll->scrollTo(rowTop(*target));
    alignSelectionAfterPageScroll(up, 0);
}

void ClipListPane::alignSelectionAfterPageScroll(bool up, int attempt)
{
    m_model.services().mainQueue->after(listscroll::kRetryDelaySeconds, m_lifetime, [this, up, attempt] {
        const ListScrollMetrics metrics = m_scroll->metrics();
        if (metrics.scrollY && metrics.viewportHeight && *metrics.viewportHeight > 1) {
            m_model.navigation().alignSelectionWithVisibleViewport(*metrics.scrollY, *metrics.viewportHeight,
                                                                   !up);
            return;
        }
        if (attempt < listscroll::kMaxRetries) alignSelectionAfterPageScroll(up, attempt + 1);
    });
}

void ClipListPane::scrollToTop()
{
    if (m_model.items().empty()) return;
    m_scroll->scrollTo(0);
}

} // namespace tulvo
