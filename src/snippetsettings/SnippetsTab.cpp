#include "snippetsettings/SnippetsTab.h"

#include "archivesettings/ArchiveRunScreens.h"
#include "expansion/TextExpansionSettings.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panelview/ClipListTitle.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "settingswindow/SettingsWindowSettings.h"
#include "snippetsettings/SnippetDrag.h"
#include "snippetsettings/SnippetFolderColumn.h"
#include "ui/SymbolRegistry.h"

#include <QCheckBox>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

namespace {

// The buttons under the list in one row where they all fit; where they do not (longer texts in some
// languages), the adding buttons sit over the others instead of widening the window.
class FooterRows : public QWidget {
public:
    FooterRows()
    {
        m_rows = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(kSpacing);
        m_first->setSpacing(kSpacing);
        m_second->setSpacing(kSpacing);
        m_rows->addLayout(m_first);
        m_rows->addLayout(m_second, 1);
    }
    QHBoxLayout* first() const { return m_first; }
    QHBoxLayout* second() const { return m_second; }

    // Two rows are always possible, so the rows never ask for more than the wider of them.
    QSize minimumSizeHint() const override
    {
        const QSize first = m_first->minimumSize();
        const QSize second = m_second->minimumSize();
        return {std::max(first.width(), second.width()), first.height() + kSpacing + second.height()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int oneRow = m_first->sizeHint().width() + kSpacing + m_second->sizeHint().width();
        const auto direction = oneRow <= width() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        if (m_rows->direction() != direction) m_rows->setDirection(direction);
    }

private:
    static constexpr int kSpacing = 10;
    QBoxLayout* m_rows = nullptr;
    QHBoxLayout* m_first = new QHBoxLayout;
    QHBoxLayout* m_second = new QHBoxLayout;
};

constexpr int kExpansionColumnWidth = 92;
constexpr int kActionsColumnWidth = 54;
constexpr int kRowHeight = 30;
constexpr int kRowHorizontalInset = 12;
constexpr int kButtonSize = 22;

QColor tabAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor tabTertiary(const QWidget& widget)
{
    return tabAlpha(settingskit::secondary(widget), 0.6);
}

QFont tabPixelFont(int pixels, bool monospaced = false)
{
    QFont font;
    if (monospaced) font.setFamilies({QStringLiteral("monospace")});
    font.setStyleHint(monospaced ? QFont::Monospace : QFont::AnyStyle);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// --- Rules

namespace SnippetsTabRules {

double displayedColumnWidth(double stored)
{
    return std::min(std::max(stored, kFolderColumnMinimumWidth), kFolderColumnMaximumWidth);
}

bool hasExpansion(const ClipItem& snippet)
{
    return snippet.snippetExpansionEnabled && snippet.snippetAbbreviation &&
           !snippet.snippetAbbreviation->trimmed().isEmpty();
}

QString expansionLabel(const ClipItem& snippet, const QString& prefix)
{
    return hasExpansion(snippet) ? prefix + *snippet.snippetAbbreviation : QStringLiteral("-");
}

QString kindSymbol(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text: return QStringLiteral("text.alignleft");
    case ClipKind::richText:
    case ClipKind::html: return QStringLiteral("doc.richtext");
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return QStringLiteral("folder");
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::other: break;
    }
    return QStringLiteral("questionmark.square");
}

QSet<QString> currentFolders(const std::vector<ClipItem>& snippets, const QSet<QString>& known)
{
    // The empty id stands for "outside any existing folder".
    QSet<QString> folders;
    for (const ClipItem& snippet : snippets)
        folders.insert(snippet.snippetFolderID && known.contains(*snippet.snippetFolderID)
                           ? *snippet.snippetFolderID
                           : QString());
    return folders;
}

SnippetAddRequest addRequest(const SnippetFolderFilter& filter, bool fromClipboard)
{
    SnippetAddRequest request;
    request.loadClipboardOnAppear = fromClipboard;
    if (filter.kind() == SnippetFolderFilter::Kind::folder) request.folderID = filter.folderID();
    return request;
}

} // namespace SnippetsTabRules

// --- Rows

SnippetListModel::SnippetListModel(const Localizer& texts, QObject* parent)
    : KeyedListModel(parent), m_texts(texts)
{
}

void SnippetListModel::setRows(std::vector<ClipItem> rows, QString prefix)
{
    replaceRows(m_rows, std::move(rows), &ClipItem::id, [&] { m_prefix = std::move(prefix); });
}

std::optional<int> SnippetListModel::rowOf(std::int64_t id) const
{
    const auto found = std::ranges::find(m_rows, id, &ClipItem::id);
    if (found == m_rows.end()) return std::nullopt;
    return static_cast<int>(found - m_rows.begin());
}

int SnippetListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant SnippetListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ClipItem& snippet = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return ClipListTitle::title(snippet, m_texts);
    case idRole: return QVariant::fromValue(static_cast<qlonglong>(snippet.id));
    case symbolRole: return SnippetsTabRules::kindSymbol(snippet.kind);
    case expansionRole: return SnippetsTabRules::expansionLabel(snippet, m_prefix);
    case hasExpansionRole: return SnippetsTabRules::hasExpansion(snippet);
    default: return {};
    }
}

Qt::ItemFlags SnippetListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList SnippetListModel::mimeTypes() const
{
    return {QString::fromLatin1(SnippetDrag::kSnippetMimeType)};
}

// --- Row delegate

class SnippetsTab::RowDelegate : public QStyledItemDelegate {
public:
    enum class Zone { none, handle, title, expansion, edit, remove };

    explicit RowDelegate(SnippetsTab& tab) : QStyledItemDelegate(&tab), m_tab(tab) {}

    bool showsExpansion() const { return m_tab.m_deps.model.textExpansionEnabled(); }
    bool showsEdit() const { return m_tab.m_deps.requests.offers(SnippetSettingsPart::editor); }

    QRect actionsRect(const QRect& row) const
    {
        return {row.right() - kRowHorizontalInset - kActionsColumnWidth + 1, row.top(), kActionsColumnWidth,
                row.height()};
    }
    QRect editRect(const QRect& row) const
    {
        if (!showsEdit()) return {};
        const QRect actions = actionsRect(row);
        return {actions.right() - 2 * kButtonSize - 10 + 1, row.center().y() - kButtonSize / 2, kButtonSize,
                kButtonSize};
    }
    QRect removeRect(const QRect& row) const
    {
        const QRect actions = actionsRect(row);
        return {actions.right() - kButtonSize + 1, row.center().y() - kButtonSize / 2, kButtonSize,
                kButtonSize};
    }
    QRect expansionRect(const QRect& row) const
    {
        if (!showsExpansion()) return {};
        return {actionsRect(row).left() - 10 - m_tab.m_expansionWidth, row.top(), m_tab.m_expansionWidth,
                row.height()};
    }
    QRect handleRect(const QRect& row) const
    {
        return {row.left() + kRowHorizontalInset, row.center().y() - 6, 12, 12};
    }
    QString shownTitle(const QRect& row, const QModelIndex& index) const
    {
        return QFontMetrics(settingskit::bodyFont())
            .elidedText(index.data().toString(), Qt::ElideMiddle, titleRect(row).width());
    }
    QRect titleRect(const QRect& row) const
    {
        const int left = handleRect(row).right() + 1 + 10 + 18 + 10;
        const int right = (showsExpansion() ? expansionRect(row).left() : actionsRect(row).left()) - 10;
        return {left, row.top(), std::max(0, right - left), row.height()};
    }

    Zone zoneAt(const QRect& row, const QPoint& point) const
    {
        if (editRect(row).contains(point)) return Zone::edit;
        if (removeRect(row).contains(point)) return Zone::remove;
        if (expansionRect(row).contains(point)) return Zone::expansion;
        if (titleRect(row).contains(point)) return Zone::title;
        if (handleRect(row).adjusted(-4, -4, 4, 4).contains(point)) return Zone::handle;
        return Zone::none;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {200, kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget& widget = m_tab;
        const QRect row = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (selected)
            painter->fillRect(row, tabAlpha(settingskit::accent(widget), 0.22));
        else if (index.row() % 2 == 1)
            painter->fillRect(row, tabAlpha(settingskit::primary(widget), 0.035));
        if ((option.state & QStyle::State_HasFocus) && m_tab.list()->hasFocus())
            settingskit::paintFocusRing(*painter, QRectF(row).adjusted(2, 1, -2, -1), 4,
                                        settingskit::accent(widget));

        Symbols::paint(*painter, handleRect(row), QStringLiteral("line.3.horizontal"), tabTertiary(widget));
        const int kindLeft = handleRect(row).right() + 1 + 10;
        Symbols::paint(*painter, QRectF(kindLeft + 2.5, row.center().y() - 6.5, 13, 13),
                       index.data(SnippetListModel::symbolRole).toString(), settingskit::secondary(widget));

        painter->setFont(settingskit::bodyFont());
        painter->setPen(settingskit::primary(widget));
        painter->drawText(titleRect(row), Qt::AlignVCenter | Qt::AlignLeft, shownTitle(row, index));

        if (showsExpansion()) {
            const QRect expansion = expansionRect(row);
            const bool has = index.data(SnippetListModel::hasExpansionRole).toBool();
            painter->setFont(tabPixelFont(settingskit::kCaptionPixelSize, true));
            painter->setPen(has ? settingskit::secondary(widget) : tabTertiary(widget));
            painter->drawText(
                expansion, Qt::AlignVCenter | Qt::AlignLeft,
                painter->fontMetrics().elidedText(index.data(SnippetListModel::expansionRole).toString(),
                                                  Qt::ElideMiddle, expansion.width()));
        }

        const auto button = [&](const QRect& rect, Zone zone, const QString& symbol, const QColor& color) {
            if (rect.isNull()) return;
            if (m_hoveredRow == index.row() && m_hoveredZone == zone) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(tabAlpha(settingskit::primary(widget), 0.07));
                painter->drawRoundedRect(QRectF(rect), 6, 6);
            }
            Symbols::paint(*painter, QRectF(rect).adjusted(4.5, 4.5, -4.5, -4.5), symbol, color);
        };
        button(editRect(row), Zone::edit, QStringLiteral("pencil"), settingskit::primary(widget));
        button(removeRect(row), Zone::remove, QStringLiteral("trash"), settingskit::secondary(widget));
        painter->restore();
    }

    QString tooltip(const QRect& row, const QPoint& point, const QModelIndex& index) const
    {
        const Localizer& texts = m_tab.m_deps.texts;
        switch (zoneAt(row, point)) {
        case Zone::handle: return texts.string(QStringLiteral("snippets.dragReorder"));
        case Zone::title:
            return showsEdit() ? texts.string(QStringLiteral("snippets.row.editHelp")) : QString();
        case Zone::expansion:
            return texts.string(index.data(SnippetListModel::hasExpansionRole).toBool()
                                    ? QStringLiteral("snippets.row.expansionTrigger")
                                    : QStringLiteral("snippets.row.noExpansion"));
        case Zone::edit: return texts.string(QStringLiteral("snippets.row.editNameContent"));
        case Zone::remove: return texts.string(QStringLiteral("snippets.row.remove"));
        case Zone::none: break;
        }
        return {};
    }

    int m_hoveredRow = -1;
    Zone m_hoveredZone = Zone::none;

private:
    SnippetsTab& m_tab;
};

// --- Row list

class SnippetsTab::RowList : public QListView {
public:
    explicit RowList(SnippetsTab& tab) : QListView(&tab), m_tab(tab)
    {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDropIndicatorShown(false);
        setDefaultDropAction(Qt::MoveAction);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFrameShape(QFrame::NoFrame);
        setUniformItemSizes(true);
        setMouseTracking(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

    std::vector<std::int64_t> menuIDs(const QModelIndex& under) const
    {
        if (!under.isValid()) return {};
        const std::int64_t id = under.data(SnippetListModel::idRole).toLongLong();
        if (!selectionModel()->isSelected(under)) return {id};
        std::vector<std::int64_t> ids;
        for (const ClipItem& snippet : m_tab.m_rows->rows())
            if (m_tab.m_selection.contains(snippet.id)) ids.push_back(snippet.id);
        return ids;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        m_pressed = RowDelegate::Zone::none;
        if (index.isValid() && event->button() == Qt::LeftButton) {
            const auto zone = m_tab.m_delegate->zoneAt(visualRect(index), event->position().toPoint());
            if (zone == RowDelegate::Zone::edit || zone == RowDelegate::Zone::remove) {
                // The row's buttons act on the row alone and leave the selection.
                m_pressed = zone;
                m_pressedRow = index.row();
                return;
            }
        }
        QListView::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (m_pressed != RowDelegate::Zone::none) {
            const QModelIndex index = indexAt(event->position().toPoint());
            const auto zone = index.isValid()
                                  ? m_tab.m_delegate->zoneAt(visualRect(index), event->position().toPoint())
                                  : RowDelegate::Zone::none;
            const auto pressed = m_pressed;
            m_pressed = RowDelegate::Zone::none;
            if (index.row() == m_pressedRow && zone == pressed) {
                const std::int64_t id = index.data(SnippetListModel::idRole).toLongLong();
                if (pressed == RowDelegate::Zone::edit && m_tab.m_delegate->showsEdit())
                    m_tab.m_deps.requests.openEditor(id);
                if (pressed == RowDelegate::Zone::remove) m_tab.removeSnippets({id});
            }
            return;
        }
        QListView::mouseReleaseEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        const int row = index.isValid() ? index.row() : -1;
        const auto zone = index.isValid()
                              ? m_tab.m_delegate->zoneAt(visualRect(index), event->position().toPoint())
                              : RowDelegate::Zone::none;
        if (row != m_tab.m_delegate->m_hoveredRow || zone != m_tab.m_delegate->m_hoveredZone) {
            m_tab.m_delegate->m_hoveredRow = row;
            m_tab.m_delegate->m_hoveredZone = zone;
            viewport()->update();
        }
        if (m_pressed != RowDelegate::Zone::none) return;
        QListView::mouseMoveEvent(event);
    }

    void leaveEvent(QEvent* event) override
    {
        m_tab.m_delegate->m_hoveredRow = -1;
        m_tab.m_delegate->m_hoveredZone = RowDelegate::Zone::none;
        viewport()->update();
        QListView::leaveEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || event->button() != Qt::LeftButton) return;
        const auto zone = m_tab.m_delegate->zoneAt(visualRect(index), event->position().toPoint());
        if (zone == RowDelegate::Zone::edit || zone == RowDelegate::Zone::remove) return;
        m_tab.primaryAction(menuIDs(index));
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            event->modifiers() == Qt::NoModifier) {
            std::vector<std::int64_t> ids(m_tab.m_selection.begin(), m_tab.m_selection.end());
            m_tab.primaryAction(ids);
            return;
        }
        QListView::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // From the keyboard: the current row, its menu at the row.
        const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
        const QModelIndex under = keyboard ? currentIndex() : indexAt(event->pos());
        if (auto menu = m_tab.rowMenu(menuIDs(under)))
            menu->exec(keyboard ? viewport()->mapToGlobal(visualRect(under).bottomLeft())
                                : event->globalPos());
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = indexAt(help->pos());
            const QString tip = index.isValid()
                                    ? m_tab.m_delegate->tooltip(visualRect(index), help->pos(), index)
                                    : QString();
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        return QListView::viewportEvent(event);
    }

    void startDrag(Qt::DropActions) override
    {
        const QModelIndex index = currentIndex();
        if (!index.isValid()) return;
        // One id travels; a drop that finds it selected takes the whole selection along.
        auto* drag = new QDrag(this);
        drag->setMimeData(SnippetDrag::snippetMimeData(index.data(SnippetListModel::idRole).toLongLong()));
        const QPixmap image = viewport()->grab(visualRect(index));
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(16, image.height() / 2));
        drag->exec(Qt::MoveAction);
        m_dropLine = -1;
        viewport()->update();
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->source() == this && event->mimeData() &&
            !SnippetDrag::snippetIDs(*event->mimeData()).empty())
            event->acceptProposedAction();
        else
            event->ignore();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->source() != this) {
            event->ignore();
            return;
        }
        const int line = destination(event->position().toPoint());
        if (line != m_dropLine) {
            m_dropLine = line;
            viewport()->update();
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        m_dropLine = -1;
        viewport()->update();
    }

    void dropEvent(QDropEvent* event) override
    {
        m_dropLine = -1;
        viewport()->update();
        if (event->source() != this || !event->mimeData()) {
            event->ignore();
            return;
        }
        m_tab.moveRows(SnippetDrag::snippetIDs(*event->mimeData()), destination(event->position().toPoint()));
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QListView::paintEvent(event);
        if (m_dropLine < 0) return;
        QPainter painter(viewport());
        const int count = model()->rowCount();
        const int y = m_dropLine < count ? visualRect(model()->index(m_dropLine, 0)).top()
                                         : visualRect(model()->index(count - 1, 0)).bottom();
        painter.fillRect(QRect(kRowHorizontalInset, y - 1, viewport()->width() - 2 * kRowHorizontalInset, 2),
                         settingskit::accent(m_tab));
    }

private:
    // The row a drop at the point goes in front of (the count: the end).
    int destination(const QPoint& point) const
    {
        const QModelIndex index = indexAt(point);
        if (!index.isValid()) return model()->rowCount();
        return point.y() > visualRect(index).center().y() ? index.row() + 1 : index.row();
    }

    SnippetsTab& m_tab;
    RowDelegate::Zone m_pressed = RowDelegate::Zone::none;
    int m_pressedRow = -1;
    int m_dropLine = -1;
};

// --- Empty states and the list's frame

class SnippetsTab::EmptyState : public QWidget {
public:
    using QWidget::QWidget;

    void set(QString symbol, int points, QString text)
    {
        m_symbol = std::move(symbol);
        m_points = points;
        m_text = std::move(text);
        update();
    }
    const QString& symbol() const { return m_symbol; }
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = settingskit::bodyFont();
        font.setPixelSize(12);
        painter.setFont(font);
        const QRect textBounds = painter.fontMetrics().boundingRect(
            QRect(16, 0, width() - 32, height()), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
        const int total = m_points + 6 + textBounds.height();
        const int top = (height() - total) / 2;
        Symbols::paint(painter, QRectF((width() - m_points) / 2.0, top, m_points, m_points), m_symbol,
                       tabTertiary(*this));
        painter.setPen(settingskit::secondary(*this));
        painter.drawText(QRect(16, top + m_points + 6, width() - 32, textBounds.height()),
                         Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    }

private:
    QString m_symbol;
    int m_points = 26;
    QString m_text;
};

class SnippetsTab::ListArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(tabAlpha(settingskit::secondary(*this), 0.35), 1));
        painter.setBrush(settingskit::card(*this));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// --- Tab

SnippetsTab::SnippetsTab(SnippetsTabDeps deps, QWidget* parent) : QWidget(parent), m_deps(std::move(deps))
{
    const Localizer& texts = m_deps.texts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    buildHeader(*layout);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    SnippetFolderColumn::Callbacks callbacks;
    callbacks.pickFilter = [this](const SnippetFolderFilter& filter) { setFilter(filter); };
    callbacks.requestDelete = [this](const SnippetFolder& folder) { requestDelete(folder); };
    callbacks.selectedSnippetIDs = [this] { return m_selection; };
    m_column = new SnippetFolderColumn(m_deps.model, texts, std::move(callbacks));
    m_handle = new ColumnResizeHandle(SnippetsTabRules::kFolderColumnMinimumWidth,
                                      SnippetsTabRules::kFolderColumnMaximumWidth,
                                      SnippetsTabRules::kFolderColumnDefaultWidth);
    m_handle->currentWidth = [this] {
        return m_deps.settings.current<SettingsWindowSettings>().snippetFolderColumnWidth.value_or(
            SnippetsTabRules::kFolderColumnDefaultWidth);
    };
    m_handle->setWidth = [this](double width) {
        m_deps.settings.set(&SettingsWindowSettings::snippetFolderColumnWidth, std::optional<double>(width));
        applyColumnWidth();
    };
    middle->addWidget(m_column);
    middle->addWidget(m_handle);

    auto* area = new ListArea;
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(1, 1, 1, 1);
    areaLayout->setSpacing(0);
    auto* columns = new QWidget;
    auto* columnsLayout = new QHBoxLayout(columns);
    columnsLayout->setContentsMargins(12, 6, 12, 6);
    columnsLayout->setSpacing(10);
    const auto columnTitle = [&texts](const char16_t* key) {
        auto* label = new QLabel(texts.string(QString::fromUtf16(key)));
        label->setFont(tabPixelFont(10));
        label->setForegroundRole(QPalette::PlaceholderText);
        return label;
    };
    columnsLayout->addWidget(columnTitle(u"snippets.col.item"), 1);
    if (m_deps.model.textExpansionEnabled()) {
        m_expansionTitle = columnTitle(u"snippets.col.expansion");
        columnsLayout->addWidget(m_expansionTitle);
    }
    columnsLayout->addSpacing(kActionsColumnWidth);
    areaLayout->addWidget(columns);
    areaLayout->addWidget(new SettingsRowDivider);

    m_stack = new QStackedWidget;
    m_empty = new EmptyState;
    m_rows = new SnippetListModel(texts, this);
    m_list = new RowList(*this);
    m_delegate = new RowDelegate(*this);
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setAccessibleName(texts.string(QStringLiteral("snippets.title")));
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    areaLayout->addWidget(m_stack, 1);
    middle->addWidget(area, 1);
    layout->addLayout(middle, 1);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_applyingSelection) return;
        m_selection.clear();
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            m_selection.insert(index.data(SnippetListModel::idRole).toLongLong());
    });

    buildFooter(*layout);

    // Removal keeps an undo: the toast names the keys.
    auto* undo = new QShortcut(QKeySequence::Undo, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, [this] {
        if (m_deps.model.canUndoDelete()) m_deps.model.undoDelete();
    });

    ClipboardPanelViewModel& model = m_deps.model;
    connect(&model, &ClipboardPanelViewModel::managedSnippetsChanged, this, [this] { refreshRows(); });
    connect(&model, &ClipboardPanelViewModel::snippetFoldersChanged, this, [this] { refreshFolders(); });
    connect(&model, &ClipboardPanelViewModel::settingsChanged, this, [this] {
        refreshSettings();
        refreshRows();
    });
    connect(&model, &ClipboardPanelViewModel::toastChanged, this, [this] { refreshToast(); });

    applyColumnWidth();
    refreshSettings();
    refreshRows();
    refreshToast();
    refreshIcons();
}

SnippetsTab::~SnippetsTab()
{
    // The children go after this object's own state: nothing they announce on the way may reach it.
    m_list->selectionModel()->disconnect(this);
    m_deps.model.disconnect(this);
    delete m_column;
}

void SnippetsTab::buildHeader(QBoxLayout& into)
{
    const Localizer& texts = m_deps.texts;
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(8);
    auto* title = new QLabel(texts.string(QStringLiteral("snippets.title")));
    title->setFont(settingskit::bodyFont());
    titles->addWidget(title);
    QLabel* description = settingskit::captionLabel(texts.string(QStringLiteral("snippets.desc")));
    description->setWordWrap(true);
    titles->addWidget(description);
    header->addLayout(titles, 1);

    if (m_deps.model.textExpansionEnabled()) {
        auto* controls = new QHBoxLayout;
        controls->setSpacing(10);
        m_expansion = new QCheckBox(texts.string(QStringLiteral("privacy.textExpansion")));
        m_expansion->setFont(settingskit::captionFont());
        connect(m_expansion, &QCheckBox::clicked, this,
                [this](bool on) { m_deps.settings.set(&TextExpansionSettings::enabled, on); });
        controls->addWidget(m_expansion);
        m_prefixGroup = new QWidget;
        auto* prefixLayout = new QHBoxLayout(m_prefixGroup);
        prefixLayout->setContentsMargins(0, 0, 0, 0);
        prefixLayout->setSpacing(6);
        QLabel* prefixLabel = settingskit::captionLabel(texts.string(QStringLiteral("privacy.prefix")));
        prefixLayout->addWidget(prefixLabel);
        m_prefix = new QLineEdit;
        m_prefix->setFixedWidth(52);
        m_prefix->setPlaceholderText(QStringLiteral(";"));
        m_prefix->setFont(settingskit::captionFont());
        prefixLabel->setBuddy(m_prefix);
        // Written as typed: text expansion takes the prefix as it stands.
        connect(m_prefix, &QLineEdit::textEdited, this, [this](const QString& prefix) {
            m_deps.settings.set(&TextExpansionSettings::prefix, prefix);
        });
        prefixLayout->addWidget(m_prefix);
        m_prefixGroup->setGraphicsEffect(new QGraphicsOpacityEffect(m_prefixGroup));
        controls->addWidget(m_prefixGroup);
        header->addLayout(controls);
        header->setAlignment(controls, Qt::AlignTop);
    }
    into.addLayout(header);
}

void SnippetsTab::buildFooter(QBoxLayout& into)
{
    const Localizer& texts = m_deps.texts;
    auto* footerRows = new FooterRows;
    QHBoxLayout* footer = footerRows->first();
    const auto button = [&](const char16_t* key) {
        auto* made = new QPushButton(texts.string(QString::fromUtf16(key)));
        footer->addWidget(made);
        return made;
    };
    m_add = button(u"snippets.add");
    m_addFromClipboard = button(u"snippets.addFromClipboard");
    footer->addStretch(1);
    footer = footerRows->second();
    // The add sheet is another window's: without it there is nothing to add with.
    const bool canAdd = m_deps.requests.offers(SnippetSettingsPart::addSheet);
    m_add->setVisible(canAdd);
    m_addFromClipboard->setVisible(canAdd);
    connect(m_add, &QPushButton::clicked, this, [this] { openAdd(false); });
    connect(m_addFromClipboard, &QPushButton::clicked, this, [this] { openAdd(true); });
    m_import = button(u"snippets.import");
    connect(m_import, &QPushButton::clicked, this, &SnippetsTab::startImport);
    // A running import's progress and its Stop take a row of their own above the buttons.
    auto* progressRow = new QHBoxLayout;
    progressRow->setSpacing(10);
    m_importProgress = new ArchiveProgressScreen(texts, {QStringLiteral("snippets.import.reading"),
                                                         QStringLiteral("snippets.import.progress"),
                                                         QStringLiteral("snippets.import.stopping")});
    m_importProgress->setVisible(false);
    progressRow->addWidget(m_importProgress, 1);
    m_stopImport = new QPushButton(texts.string(QStringLiteral("snippets.import.stop")));
    m_stopImport->setVisible(false);
    progressRow->addWidget(m_stopImport);
    connect(m_stopImport, &QPushButton::clicked, this, &SnippetsTab::stopImport);
    into.addLayout(progressRow);
    footer->addStretch(1);
    m_toast = settingskit::captionLabel({});
    m_toast->setVisible(false);
    footer->addWidget(m_toast);
    m_export = button(u"snippets.export");
    connect(m_export, &QPushButton::clicked, this, [this] { m_deps.model.exportSnippets(); });
    into.addWidget(footerRows);
}

void SnippetsTab::refreshIcons()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    const double ratio = devicePixelRatioF();
    const auto icon = [&](QPushButton* button, const char* symbol) {
        button->setIcon(
            QIcon(QPixmap::fromImage(Symbols::image(QString::fromLatin1(symbol), 14, ratio, ink))));
    };
    icon(m_add, "plus");
    icon(m_addFromClipboard, "doc.on.clipboard");
    icon(m_import, "square.and.arrow.down");
    icon(m_export, "arrow.up.forward.app");
}

void SnippetsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshIcons();
}

void SnippetsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    m_deps.model.reloadManagedSnippets();
    m_deps.model.snippets().observeSnippetFolders();
}

void SnippetsTab::applyColumnWidth()
{
    m_column->setFixedWidth(qRound(SnippetsTabRules::displayedColumnWidth(m_handle->currentWidth())));
}

int SnippetsTab::folderColumnWidth() const
{
    return m_column->width();
}

QListView* SnippetsTab::list() const
{
    return m_list;
}

QAbstractButton* SnippetsTab::addButton() const
{
    return m_add;
}

QAbstractButton* SnippetsTab::addFromClipboardButton() const
{
    return m_addFromClipboard;
}

QAbstractButton* SnippetsTab::importButton() const
{
    return m_import;
}

QAbstractButton* SnippetsTab::stopImportButton() const
{
    return m_stopImport;
}

void SnippetsTab::startImport()
{
    // One import at a time: Import waits for the dialog and the import it starts.
    if (m_importing) return;
    m_importing = true;
    m_import->setEnabled(false);
    m_deps.model.importSnippets(
        m_lifetime.bind([this](std::int64_t done, std::int64_t total) { showImportProgress(done, total); }),
        m_lifetime.bind([this] { endImport(); }));
}

void SnippetsTab::showImportProgress(std::int64_t done, std::int64_t total)
{
    if (!m_importing) return;
    m_importDone = done;
    m_importTotal = total;
    m_importProgress->showProgress(done, total, m_stoppingImport);
    m_importProgress->setVisible(true);
    m_stopImport->setVisible(true);
}

void SnippetsTab::stopImport()
{
    if (!m_importing || m_stoppingImport) return;
    m_stoppingImport = true;
    m_stopImport->setEnabled(false);
    m_importProgress->showProgress(m_importDone, m_importTotal, true);
    m_deps.model.stopSnippetImport();
}

void SnippetsTab::endImport()
{
    m_importing = false;
    m_stoppingImport = false;
    m_importProgress->setVisible(false);
    m_stopImport->setVisible(false);
    m_stopImport->setEnabled(true);
    m_import->setEnabled(true);
}

QAbstractButton* SnippetsTab::exportButton() const
{
    return m_export;
}

QSet<std::int64_t> SnippetsTab::selection() const
{
    return m_selection;
}

void SnippetsTab::setFilter(const SnippetFolderFilter& filter)
{
    const bool changed = filter != m_filter;
    m_filter = filter;
    m_column->setFilter(filter);
    if (changed) {
        m_selection.clear();
        m_list->selectionModel()->clearSelection();
    }
    refreshRows();
}

void SnippetsTab::refreshFolders()
{
    // The folder shown is gone (deleted here or elsewhere): back to all snippets.
    if (m_filter.kind() == SnippetFolderFilter::Kind::folder &&
        std::ranges::find(m_deps.model.snippetFolders(), m_filter.folderID(), &SnippetFolder::id) ==
            m_deps.model.snippetFolders().end()) {
        setFilter(SnippetFolderFilter::all());
        return;
    }
    refreshRows();
}

void SnippetsTab::refreshRows()
{
    ClipboardPanelViewModel& model = m_deps.model;
    m_rows->setRows(model.snippets().managedSnippets(m_filter), model.expansionSettings().prefix);
    // The rows may have been made anew: the same snippets stay selected.
    m_applyingSelection = true;
    QItemSelection selected;
    QSet<std::int64_t> kept;
    for (std::int64_t id : std::as_const(m_selection))
        if (const auto row = m_rows->rowOf(id)) {
            selected.select(m_rows->index(*row), m_rows->index(*row));
            kept.insert(id);
        }
    m_list->selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    m_applyingSelection = false;
    m_selection = kept;
    m_export->setEnabled(!model.managedSnippets().empty());
    refreshExpansionWidth();
    refreshContent();
}

void SnippetsTab::refreshExpansionWidth()
{
    if (!m_expansionTitle) return;
    // Abbreviations are short: the column takes what they and its title need, and the titles,
    // which are cut first, get the rest.
    int needed = QFontMetrics(m_expansionTitle->font()).horizontalAdvance(m_expansionTitle->text());
    const QFontMetrics abbreviations(tabPixelFont(settingskit::kCaptionPixelSize, true));
    for (int row = 0; row < m_rows->rowCount(); ++row)
        needed = std::max(needed, abbreviations.horizontalAdvance(
                                      m_rows->index(row).data(SnippetListModel::expansionRole).toString()));
    m_expansionWidth = std::min(needed + 2, kExpansionColumnWidth);
    m_expansionTitle->setFixedWidth(m_expansionWidth);
    m_list->viewport()->update();
}

QString SnippetsTab::shownTitle(int row) const
{
    const QModelIndex index = m_rows->index(row);
    return m_delegate->shownTitle(m_list->visualRect(index), index);
}

SnippetsTab::Content SnippetsTab::content() const
{
    if (m_deps.model.managedSnippets().empty()) return Content::empty;
    if (m_filter.kind() != SnippetFolderFilter::Kind::all && m_rows->rowCount() == 0)
        return Content::sliceEmpty;
    return Content::list;
}

void SnippetsTab::refreshContent()
{
    const Localizer& texts = m_deps.texts;
    switch (content()) {
    case Content::empty:
        m_empty->set(QStringLiteral("star"), 26, texts.string(QStringLiteral("snippets.empty")));
        m_stack->setCurrentWidget(m_empty);
        break;
    case Content::sliceEmpty:
        if (m_filter.kind() == SnippetFolderFilter::Kind::ungrouped)
            m_empty->set(QStringLiteral("tray"), 24,
                         texts.string(QStringLiteral("snippets.folders.emptyUngrouped")));
        else
            m_empty->set(QStringLiteral("folder"), 24,
                         texts.string(QStringLiteral("snippets.folders.emptyFolder")));
        m_stack->setCurrentWidget(m_empty);
        break;
    case Content::list: m_stack->setCurrentWidget(m_list); break;
    }
}

QString SnippetsTab::emptySymbol() const
{
    return content() == Content::list ? QString() : m_empty->symbol();
}

QString SnippetsTab::emptyText() const
{
    return content() == Content::list ? QString() : m_empty->text();
}

void SnippetsTab::refreshSettings()
{
    if (!m_expansion) return;
    const TextExpansionSettings& settings = m_deps.model.expansionSettings();
    m_expansion->setChecked(settings.enabled);
    // Not while it is typed in: the cursor stays where it is.
    if (m_prefix->text() != settings.prefix) m_prefix->setText(settings.prefix);
    m_prefixGroup->setEnabled(settings.enabled);
    static_cast<QGraphicsOpacityEffect*>(m_prefixGroup->graphicsEffect())
        ->setOpacity(settings.enabled ? 1.0 : 0.45);
}

void SnippetsTab::refreshToast()
{
    const std::optional<QString>& toast = m_deps.model.toast();
    m_toast->setText(toast.value_or(QString()));
    m_toast->setVisible(toast.has_value());
}

void SnippetsTab::openAdd(bool fromClipboard)
{
    if (m_deps.requests.offers(SnippetSettingsPart::addSheet))
        m_deps.requests.openAddSheet(SnippetsTabRules::addRequest(m_filter, fromClipboard));
}

void SnippetsTab::primaryAction(const std::vector<std::int64_t>& ids)
{
    if (ids.size() != 1 || !m_deps.requests.offers(SnippetSettingsPart::editor)) return;
    const auto& snippets = m_deps.model.managedSnippets();
    // A snippet no longer listed opens nothing.
    if (std::ranges::find(snippets, ids.front(), &ClipItem::id) != snippets.end())
        m_deps.requests.openEditor(ids.front());
}

void SnippetsTab::removeSnippets(const std::vector<std::int64_t>& ids)
{
    m_deps.model.deleteSnippets(ids);
    for (std::int64_t id : ids)
        m_selection.remove(id);
    refreshRows();
}

void SnippetsTab::moveRows(const std::vector<std::int64_t>& dropped, int destination)
{
    std::set<int> from;
    for (std::int64_t id : SnippetDrag::idsToMove(dropped, m_selection))
        if (const auto row = m_rows->rowOf(id)) from.insert(*row);
    if (from.empty()) return;
    m_deps.model.snippets().moveManagedSnippets(m_filter, from, destination);
}

std::unique_ptr<QMenu> SnippetsTab::rowMenu(const std::vector<std::int64_t>& ids)
{
    if (ids.empty()) return nullptr;
    const Localizer& texts = m_deps.texts;
    ClipboardPanelViewModel& model = m_deps.model;
    std::vector<ClipItem> chosen;
    for (const ClipItem& snippet : model.managedSnippets())
        if (std::ranges::find(ids, snippet.id) != ids.end()) chosen.push_back(snippet);
    const QSet<QString> current =
        SnippetsTabRules::currentFolders(chosen, model.snippets().knownSnippetFolderIDs());
    const auto ticked = [&current](const QString& folder) {
        return current.size() == 1 && current.contains(folder);
    };

    auto menu = std::make_unique<QMenu>(this);
    QMenu* moveTo = menu->addMenu(texts.string(QStringLiteral("snippets.folders.moveTo")));
    const auto target = [&](const QString& title, bool checked, std::function<void()> action) {
        QAction* entry = moveTo->addAction(title, this, std::move(action));
        entry->setCheckable(checked);
        entry->setChecked(checked);
    };
    target(texts.string(QStringLiteral("snippets.folders.ungrouped")), ticked(QString()),
           [this, ids] { m_deps.model.snippets().moveSnippets(ids, std::nullopt); });
    if (!model.snippetFolders().empty()) moveTo->addSeparator();
    for (const SnippetFolder& folder : model.snippetFolders())
        target(folder.name, ticked(folder.id),
               [this, ids, id = folder.id] { m_deps.model.snippets().moveSnippets(ids, id); });
    moveTo->addSeparator();
    moveTo->addAction(texts.string(QStringLiteral("snippets.folders.new")), this,
                      [this, ids] { newFolderFor(ids); });
    menu->addSeparator();
    menu->addAction(texts.string(QStringLiteral("snippets.row.remove")), this,
                    [this, ids] { removeSnippets(ids); });
    return menu;
}

void SnippetsTab::newFolderFor(const std::vector<std::int64_t>& ids)
{
    QPointer<SnippetsTab> self(this);
    m_deps.model.snippets().createSnippetFolder(
        std::nullopt, [self, ids](std::optional<SnippetFolder> folder) {
            if (!self || !folder) return;
            if (!ids.empty()) self->m_deps.model.snippets().moveSnippets(ids, folder->id);
            self->setFilter(SnippetFolderFilter::folder(folder->id));
            self->m_column->startRename(folder->id);
        });
}

void SnippetsTab::requestDelete(const SnippetFolder& folder)
{
    ClipboardPanelViewModel& model = m_deps.model;
    const auto held = model.snippets().managedSnippets(SnippetFolderFilter::folder(folder.id));
    if (held.empty()) {
        model.snippets().deleteSnippetFolder(folder.id);
        return;
    }
    const Localizer& texts = m_deps.texts;
    if (m_alert) m_alert->deleteLater();
    m_alert = new QMessageBox(this);
    m_alert->setIcon(QMessageBox::Warning);
    m_alert->setWindowModality(Qt::WindowModal);
    m_alert->setText(texts.text(QStringLiteral("snippets.folders.deleteTitle"), folder.name));
    m_alert->setInformativeText(texts.string(QStringLiteral("snippets.folders.deleteMessage")));
    QPushButton* remove =
        m_alert->addButton(texts.string(QStringLiteral("common.delete")), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        m_alert->addButton(texts.string(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    m_alert->setDefaultButton(cancel);
    m_alert->setEscapeButton(cancel);
    QPointer<QMessageBox> alert = m_alert;
    connect(m_alert, &QMessageBox::finished, this, [this, alert, remove, id = folder.id] {
        if (!alert) return;
        if (alert->clickedButton() == remove) m_deps.model.snippets().deleteSnippetFolder(id);
        alert->deleteLater();
    });
    m_alert->open();
}

} // namespace tulvo
