#include "snippetsettings/SnippetFolderColumn.h"

#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "settingswindow/SettingsKit.h"
#include "snippetsettings/SnippetDrag.h"
#include "ui/SymbolRegistry.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

namespace {

constexpr int kEntryHeight = 24;
// The divider above the first folder: 3 points above and below a hairline.
constexpr int kFolderDividerHeight = 7;
constexpr int kEntryInset = 4;

QString folderText(const Localizer& texts, const char16_t* key)
{
    return texts.string(QString::fromUtf16(key));
}

QColor folderAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor folderSeparator(const QWidget& widget)
{
    return folderAlpha(settingskit::secondary(widget), 0.35);
}

QFont folderCalloutFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

QFont folderCaption2Font()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

} // namespace

// --- Counts

SnippetFolderCounts SnippetFolderCounts::of(const std::vector<ClipItem>& snippets,
                                            const std::vector<SnippetFolder>& folders)
{
    SnippetFolderCounts counts;
    for (const SnippetFolder& folder : folders)
        counts.byFolder.try_emplace(folder.id, 0);
    counts.all = static_cast<int>(snippets.size());
    for (const ClipItem& snippet : snippets) {
        const auto folder =
            snippet.snippetFolderID ? counts.byFolder.find(*snippet.snippetFolderID) : counts.byFolder.end();
        if (folder == counts.byFolder.end())
            ++counts.ungrouped;
        else
            ++folder->second;
    }
    return counts;
}

int SnippetFolderCounts::folder(const QString& id) const
{
    const auto found = byFolder.find(id);
    return found == byFolder.end() ? 0 : found->second;
}

// --- Entry model

SnippetFolderEntryModel::SnippetFolderEntryModel(const Localizer& texts, QObject* parent)
    : KeyedListModel(parent), m_texts(texts)
{
}

void SnippetFolderEntryModel::setContent(std::vector<SnippetFolder> folders, SnippetFolderCounts counts)
{
    replaceRows(m_folders, std::move(folders), &SnippetFolder::id, [&] { m_counts = std::move(counts); });
}

SnippetFolderFilter SnippetFolderEntryModel::filterAt(int row) const
{
    if (row <= 0) return SnippetFolderFilter::all();
    if (row == 1) return SnippetFolderFilter::ungrouped();
    return SnippetFolderFilter::folder(m_folders.at(static_cast<std::size_t>(row - kFirstFolderRow)).id);
}

std::optional<int> SnippetFolderEntryModel::rowOf(const SnippetFolderFilter& filter) const
{
    switch (filter.kind()) {
    case SnippetFolderFilter::Kind::all: return 0;
    case SnippetFolderFilter::Kind::ungrouped: return 1;
    case SnippetFolderFilter::Kind::folder: break;
    }
    const auto found = std::ranges::find(m_folders, filter.folderID(), &SnippetFolder::id);
    if (found == m_folders.end()) return std::nullopt;
    return kFirstFolderRow + static_cast<int>(found - m_folders.begin());
}

int SnippetFolderEntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFirstFolderRow + static_cast<int>(m_folders.size());
}

QVariant SnippetFolderEntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const int row = index.row();
    const SnippetFolder* folder =
        row >= kFirstFolderRow ? &m_folders[static_cast<std::size_t>(row - kFirstFolderRow)] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        if (folder) return folder->name;
        return folderText(m_texts, row == 0 ? u"snippets.folders.all" : u"snippets.folders.ungrouped");
    case countRole:
        if (folder) return m_counts.folder(folder->id);
        return row == 0 ? m_counts.all : m_counts.ungrouped;
    case folderIDRole: return folder ? QVariant(folder->id) : QVariant();
    case symbolRole:
        // All shows the stack of everything, Ungrouped the empty tray.
        if (folder) return QStringLiteral("folder");
        return row == 0 ? QStringLiteral("rectangle.stack") : QStringLiteral("tray");
    default: return {};
    }
}

Qt::ItemFlags SnippetFolderEntryModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (index.row() >= kFirstFolderRow) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return flags;
}

bool SnippetFolderEntryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() < kFirstFolderRow) return false;
    // The library ignores a blank name: the folder keeps the one it had. A copy of the id: the
    // rename publishes a new folder list, which replaces this model's.
    const QString id = m_folders.at(static_cast<std::size_t>(index.row() - kFirstFolderRow)).id;
    if (onRename) onRename(id, value.toString());
    return true;
}

// --- Delegate

class SnippetFolderColumn::EntryDelegate : public QStyledItemDelegate {
public:
    explicit EntryDelegate(SnippetFolderColumn& column) : QStyledItemDelegate(&column), m_column(column) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int divider =
            index.row() == SnippetFolderEntryModel::kFirstFolderRow ? kFolderDividerHeight : 0;
        return {m_column.width() - 2 * kEntryInset, kEntryHeight + divider};
    }

    static QRect entryRect(const QRect& cell, const QModelIndex& index)
    {
        QRect rect = cell;
        if (index.row() == SnippetFolderEntryModel::kFirstFolderRow)
            rect.setTop(rect.top() + kFolderDividerHeight);
        return rect;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget& widget = m_column;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (index.row() == SnippetFolderEntryModel::kFirstFolderRow) {
            painter->setPen(QPen(folderSeparator(widget), 1));
            const double y = option.rect.top() + kFolderDividerHeight / 2.0;
            painter->drawLine(QPointF(option.rect.left() + 4, y), QPointF(option.rect.right() - 4, y));
        }
        const QRect rect = entryRect(option.rect, index);
        const SnippetFolderFilter entry = m_column.m_entries->filterAt(index.row());
        const QString folderID = index.data(SnippetFolderEntryModel::folderIDRole).toString();
        // The dragged folder leaves its gap while the drag image follows the pointer.
        if (!folderID.isEmpty() && m_column.m_hiddenFolderID == folderID) {
            painter->restore();
            return;
        }
        const QColor accent = settingskit::accent(widget);
        const QRectF shape = QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75);
        if (m_column.m_dropTarget == entry) {
            painter->setPen(QPen(accent, 1.5));
            painter->setBrush(folderAlpha(accent, 0.28));
            painter->drawRoundedRect(shape, 5, 5);
        } else if (m_column.m_filter == entry) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(folderAlpha(accent, 0.16));
            painter->drawRoundedRect(shape, 5, 5);
        }
        if (option.state & QStyle::State_HasFocus && m_column.entries()->hasFocus())
            settingskit::paintFocusRing(*painter, shape, 5, accent);

        const QString symbol = index.data(SnippetFolderEntryModel::symbolRole).toString();
        const QColor symbolColor = folderID.isEmpty() ? settingskit::secondary(widget) : accent;
        const int left = rect.left() + 6;
        Symbols::paint(*painter, QRectF(left, rect.center().y() - 6.5, 14, 13), symbol, symbolColor);

        painter->setFont(folderCaption2Font());
        const QString count = QString::number(index.data(SnippetFolderEntryModel::countRole).toInt());
        const int countWidth = painter->fontMetrics().horizontalAdvance(count);
        const QRect countRect(rect.right() - 6 - countWidth, rect.top(), countWidth, rect.height());
        painter->setPen(folderAlpha(settingskit::secondary(widget), 0.7));
        painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

        if (m_column.m_renamingFolderID != folderID || folderID.isEmpty()) {
            painter->setFont(folderCalloutFont());
            painter->setPen(settingskit::primary(widget));
            const QRect titleRect(left + 20, rect.top(), countRect.left() - 6 - (left + 20), rect.height());
            const QString title =
                painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, titleRect.width());
            painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
        }
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* field = new QLineEdit(parent);
        field->setFrame(false);
        field->setFont(folderCalloutFont());
        field->setPlaceholderText({});
        return field;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
        static_cast<QLineEdit*>(editor)->selectAll();
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        const QRect rect = entryRect(option.rect, index);
        editor->setGeometry(rect.adjusted(26, 3, -30, -3));
    }

private:
    SnippetFolderColumn& m_column;
};

// --- Entry list (drag source and drop targets)

class SnippetFolderColumn::EntryList : public QListView {
public:
    explicit EntryList(SnippetFolderColumn& column) : QListView(&column), m_column(column)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDropIndicatorShown(false);
        setDefaultDropAction(Qt::MoveAction);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setFrameShape(QFrame::NoFrame);
        setSpacing(0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setViewportMargins(kEntryInset, kEntryInset, kEntryInset, kEntryInset);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
    }

protected:
    void startDrag(Qt::DropActions) override
    {
        const QModelIndex index = currentIndex();
        const QString folderID = index.data(SnippetFolderEntryModel::folderIDRole).toString();
        if (folderID.isEmpty()) return;
        const QPixmap image = viewport()->grab(visualRect(index));
        m_column.folderDragStarted(folderID);
        auto* drag = new QDrag(this);
        drag->setMimeData(SnippetDrag::folderMimeData(folderID));
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(12, image.height() / 2));
        // Hidden only now, so the drag image shows the entry.
        m_column.m_hiddenFolderID = folderID;
        viewport()->update();
        drag->exec(Qt::MoveAction);
        m_column.folderDragEnded();
    }

    // The column as a whole takes every drag of its types, so the moves keep coming; each entry
    // decides as the pointer comes onto it (Qt follows an enter with a move at the same place).
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        const QMimeData* data = event->mimeData();
        if (!data || !(SnippetDrag::isFolderDrag(*data) ||
                       data->hasFormat(QString::fromLatin1(SnippetDrag::kSnippetMimeType)))) {
            event->ignore();
            return;
        }
        m_hover.reset();
        m_hoverTaken = false;
        event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!event->mimeData()) return;
        hover(event->position().toPoint(), *event->mimeData());
        if (m_hoverTaken) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    }

    void dragLeaveEvent(QDragLeaveEvent*) override { leave(); }

    void dropEvent(QDropEvent* event) override
    {
        const std::optional<SnippetFolderFilter> entry = m_hover;
        const bool taken = m_hoverTaken;
        m_hover.reset();
        m_hoverTaken = false;
        if (entry && taken && event->mimeData() && m_column.dropped(*entry, *event->mimeData())) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            if (entry) m_column.dragLeft(*entry);
            event->ignore();
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        const QString folderID = index.data(SnippetFolderEntryModel::folderIDRole).toString();
        if (!folderID.isEmpty() && event->button() == Qt::LeftButton) {
            m_column.startRename(folderID);
            return;
        }
        QListView::mouseDoubleClickEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // From the keyboard: the current entry, its menu at the entry.
        const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
        const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
        const QString folderID = index.data(SnippetFolderEntryModel::folderIDRole).toString();
        if (folderID.isEmpty()) return;
        m_column.showFolderMenu(folderID, keyboard ? viewport()->mapToGlobal(visualRect(index).bottomLeft())
                                                   : event->globalPos());
    }

private:
    // The entry under the pointer decides once, when the pointer comes onto it.
    void hover(const QPoint& position, const QMimeData& data)
    {
        const QModelIndex index = indexAt(position);
        std::optional<SnippetFolderFilter> entry;
        if (index.isValid()) entry = m_column.m_entries->filterAt(index.row());
        if (entry == m_hover) return;
        if (m_hover) m_column.dragLeft(*m_hover);
        m_hover = entry;
        m_hoverTaken = entry && m_column.dragEntered(*entry, data);
    }

    void leave()
    {
        if (m_hover) m_column.dragLeft(*m_hover);
        m_hover.reset();
        m_hoverTaken = false;
    }

    SnippetFolderColumn& m_column;
    std::optional<SnippetFolderFilter> m_hover;
    bool m_hoverTaken = false;
};

// --- Column

SnippetFolderColumn::SnippetFolderColumn(ClipboardPanelViewModel& model, const Localizer& texts,
                                         Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_panel(model), m_texts(texts), m_callbacks(std::move(callbacks))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto* header = new QLabel(folderText(texts, u"snippets.folders.header"));
    header->setFont(folderCaption2Font());
    header->setForegroundRole(QPalette::PlaceholderText);
    header->setContentsMargins(10, 6, 10, 6);
    layout->addWidget(header);
    layout->addWidget(new SettingsRowDivider);

    m_entries = new SnippetFolderEntryModel(texts, this);
    m_entries->onRename = [this](const QString& id, const QString& name) {
        m_panel.snippets().renameSnippetFolder(id, name);
    };
    m_list = new EntryList(*this);
    m_delegate = new EntryDelegate(*this);
    m_list->setModel(m_entries);
    m_list->setItemDelegate(m_delegate);
    layout->addWidget(m_list, 1);
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] { renameEnded(); });
    // A click picks its entry, also the one already current (that ends a rename elsewhere); the
    // arrow keys move the current one.
    connect(m_list, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (index.isValid()) select(m_entries->filterAt(index.row()));
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_settingCurrent || !current.isValid()) return;
                select(m_entries->filterAt(current.row()));
            });

    layout->addWidget(new SettingsRowDivider);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    m_add = new SettingsHoverButton(nullptr, 4);
    m_add->setSymbol(QStringLiteral("plus"));
    m_add->setToolTip(folderText(texts, u"snippets.folders.new"));
    m_add->setAccessibleName(m_add->toolTip());
    m_add->setFixedSize(22, 20);
    connect(m_add, &QAbstractButton::clicked, this, [this] { createFolder(); });
    m_delete = new SettingsHoverButton(nullptr, 4);
    m_delete->setSymbol(QStringLiteral("folder.badge.minus"));
    m_delete->setToolTip(folderText(texts, u"snippets.folders.delete"));
    m_delete->setAccessibleName(m_delete->toolTip());
    m_delete->setFixedSize(22, 20);
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (const auto folder = selectedFolder(); folder && m_callbacks.requestDelete)
            m_callbacks.requestDelete(*folder);
    });
    bar->addWidget(m_add);
    bar->addWidget(m_delete);
    bar->addStretch(1);
    layout->addLayout(bar);

    m_connections.push_back(
        connect(&m_panel, &ClipboardPanelViewModel::managedSnippetsChanged, this, [this] { refresh(); }));
    m_connections.push_back(
        connect(&m_panel, &ClipboardPanelViewModel::snippetFoldersChanged, this, [this] { refresh(); }));
    refresh();
}

SnippetFolderColumn::~SnippetFolderColumn()
{
    // A name field closing with the column saves nothing: the column is half gone by then.
    m_entries->onRename = nullptr;
    m_delegate->blockSignals(true);
    for (const QMetaObject::Connection& connection : m_connections)
        disconnect(connection);
}

QListView* SnippetFolderColumn::entries() const
{
    return m_list;
}

QAbstractButton* SnippetFolderColumn::addButton() const
{
    return m_add;
}

QAbstractButton* SnippetFolderColumn::deleteButton() const
{
    return m_delete;
}

void SnippetFolderColumn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(folderSeparator(*this), 1));
    painter.setBrush(settingskit::card(*this));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void SnippetFolderColumn::refresh()
{
    const std::vector<SnippetFolder>& folders = m_panel.snippetFolders();
    m_entries->setContent(folders, SnippetFolderCounts::of(m_panel.managedSnippets(), folders));
    if (m_renamingFolderID &&
        std::ranges::find(folders, *m_renamingFolderID, &SnippetFolder::id) == folders.end())
        m_renamingFolderID.reset();
    setFilter(m_filter);
}

void SnippetFolderColumn::setFilter(const SnippetFolderFilter& filter)
{
    m_filter = filter;
    m_settingCurrent = true;
    if (const auto row = m_entries->rowOf(filter))
        m_list->selectionModel()->setCurrentIndex(m_entries->index(*row),
                                                  QItemSelectionModel::ClearAndSelect);
    else
        m_list->selectionModel()->clearCurrentIndex();
    m_settingCurrent = false;
    m_delete->setEnabled(selectedFolder().has_value());
    m_list->viewport()->update();
}

std::optional<SnippetFolder> SnippetFolderColumn::selectedFolder() const
{
    if (m_filter.kind() != SnippetFolderFilter::Kind::folder) return std::nullopt;
    const auto& folders = m_panel.snippetFolders();
    const auto found = std::ranges::find(folders, m_filter.folderID(), &SnippetFolder::id);
    if (found == folders.end()) return std::nullopt;
    return *found;
}

void SnippetFolderColumn::select(const SnippetFolderFilter& filter)
{
    // Picking another entry keeps what was typed in an open name field.
    if (m_renamingFolderID && filter != SnippetFolderFilter::folder(*m_renamingFolderID)) {
        if (const auto row = m_entries->rowOf(SnippetFolderFilter::folder(*m_renamingFolderID)))
            if (QWidget* editor = m_list->indexWidget(m_entries->index(*row))) {
                Q_EMIT m_delegate->commitData(editor);
                Q_EMIT m_delegate->closeEditor(editor);
            }
        m_renamingFolderID.reset();
    }
    if (m_callbacks.pickFilter)
        m_callbacks.pickFilter(filter);
    else
        setFilter(filter);
}

void SnippetFolderColumn::startRename(const QString& folderID)
{
    const auto row = m_entries->rowOf(SnippetFolderFilter::folder(folderID));
    if (!row) return;
    const QModelIndex index = m_entries->index(*row);
    if (m_renamingFolderID && *m_renamingFolderID != folderID) {
        // A rename of another folder gives way without saving its text.
        if (const auto other = m_entries->rowOf(SnippetFolderFilter::folder(*m_renamingFolderID)))
            if (QWidget* editor = m_list->indexWidget(m_entries->index(*other)))
                Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    m_renamingFolderID = folderID;
    m_list->scrollTo(index);
    m_list->edit(index);
    if (QWidget* editor = m_list->indexWidget(index)) editor->setFocus(Qt::OtherFocusReason);
    m_list->viewport()->update();
}

void SnippetFolderColumn::renameEnded()
{
    m_renamingFolderID.reset();
    m_list->viewport()->update();
}

void SnippetFolderColumn::createFolder()
{
    QPointer<SnippetFolderColumn> self(this);
    m_panel.snippets().createSnippetFolder(std::nullopt, [self](std::optional<SnippetFolder> folder) {
        if (!self || !folder) return;
        self->refresh();
        self->select(SnippetFolderFilter::folder(folder->id));
        self->startRename(folder->id);
    });
}

void SnippetFolderColumn::showFolderMenu(const QString& folderID, const QPoint& globalPosition)
{
    const auto& folders = m_panel.snippetFolders();
    const auto found = std::ranges::find(folders, folderID, &SnippetFolder::id);
    if (found == folders.end()) return;
    const SnippetFolder folder = *found;
    QMenu menu(this);
    menu.addAction(folderText(m_texts, u"snippets.folders.rename"), this,
                   [this, folderID] { startRename(folderID); });
    menu.addAction(folderText(m_texts, u"snippets.folders.delete"), this, [this, folder] {
        if (m_callbacks.requestDelete) m_callbacks.requestDelete(folder);
    });
    menu.addSeparator();
    menu.addAction(folderText(m_texts, u"snippets.folders.new"), this, [this] { createFolder(); });
    menu.exec(globalPosition);
}

// --- Drop rules

bool SnippetFolderColumn::dragEntered(const SnippetFolderFilter& entry, const QMimeData& data)
{
    if (SnippetDrag::isFolderDrag(data)) {
        // Only folders take a folder, and only one dragged from this column.
        if (entry.kind() != SnippetFolderFilter::Kind::folder || !m_draggingFolderID) return false;
        if (const auto move =
                SnippetDrag::folderReorder(m_panel.snippetFolders(), *m_draggingFolderID, entry.folderID()))
            m_panel.snippets().moveSnippetFolders({move->first}, move->second,
                                                  SnippetLibrary::kFolderDragSaveDelaySeconds);
        return true;
    }
    // All is every snippet: there is nothing to file them into.
    if (entry.kind() == SnippetFolderFilter::Kind::all) return false;
    if (SnippetDrag::snippetIDs(data).empty()) return false;
    m_dropTarget = entry;
    m_list->viewport()->update();
    return true;
}

void SnippetFolderColumn::dragLeft(const SnippetFolderFilter& entry)
{
    if (m_dropTarget != entry) return;
    m_dropTarget.reset();
    m_list->viewport()->update();
}

bool SnippetFolderColumn::dropped(const SnippetFolderFilter& entry, const QMimeData& data)
{
    if (entry.kind() == SnippetFolderFilter::Kind::all) return false;
    dragLeft(entry);
    if (SnippetDrag::isFolderDrag(data)) {
        if (entry.kind() != SnippetFolderFilter::Kind::folder || !m_draggingFolderID) return false;
        // The order changed while hovering.
        m_draggingFolderID.reset();
        return true;
    }
    std::vector<std::int64_t> ids = SnippetDrag::snippetIDs(data);
    if (ids.empty()) return false;
    const QSet<std::int64_t> selection =
        m_callbacks.selectedSnippetIDs ? m_callbacks.selectedSnippetIDs() : QSet<std::int64_t>{};
    ids = SnippetDrag::idsToMove(ids, selection);
    std::optional<QString> folderID;
    if (entry.kind() == SnippetFolderFilter::Kind::folder) folderID = entry.folderID();
    m_panel.snippets().moveSnippets(ids, folderID);
    return true;
}

void SnippetFolderColumn::folderDragStarted(const QString& folderID)
{
    m_draggingFolderID = folderID;
}

void SnippetFolderColumn::folderDragEnded()
{
    m_hiddenFolderID.reset();
    m_draggingFolderID.reset();
    m_list->viewport()->update();
}

// --- Resize handle

ColumnResizeHandle::ColumnResizeHandle(double minimum, double maximum, double defaultWidth, QWidget* parent)
    : QWidget(parent), m_minimum(minimum), m_maximum(maximum), m_defaultWidth(defaultWidth)
{
    setCursor(Qt::SplitHCursor);
    setFixedWidth(10);
}

double ColumnResizeHandle::clamped(double width) const
{
    return std::min(std::max(width, m_minimum), m_maximum);
}

void ColumnResizeHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    m_dragStartX = event->scenePosition().x();
    m_dragStartWidth = currentWidth ? currentWidth() : m_defaultWidth;
}

void ColumnResizeHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !setWidth) return;
    setWidth(clamped(m_dragStartWidth + event->scenePosition().x() - m_dragStartX));
}

void ColumnResizeHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && setWidth) setWidth(clamped(m_defaultWidth));
}

// --- Picker

SnippetFolderPicker::SnippetFolderPicker(const Localizer& texts, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(settingskit::captionLabel(folderText(texts, u"snippet.folder")));
    m_menu = new QComboBox;
    m_menu->setFixedWidth(150);
    m_menu->setAccessibleName(folderText(texts, u"snippet.folder"));
    m_menu->addItem(folderText(texts, u"snippets.folders.ungrouped"));
    layout->addWidget(m_menu);
    // The picker takes its place in a sheet's Tab order as its menu.
    setFocusProxy(m_menu);
    connect(m_menu, &QComboBox::currentIndexChanged, this, [this] { Q_EMIT selectionChanged(); });
}

SnippetFolderPicker* SnippetFolderPicker::offering(const Localizer& texts,
                                                   const std::vector<SnippetFolder>& folders,
                                                   const std::optional<QString>& selection,
                                                   std::function<void(std::optional<QString>)> picked,
                                                   QWidget* parent)
{
    auto* picker = new SnippetFolderPicker(texts, parent);
    picker->setFolders(folders);
    picker->setSelection(selection);
    connect(picker, &SnippetFolderPicker::selectionChanged, picker, [picker, picked = std::move(picked)] {
        if (picked) picked(picker->selection());
    });
    return picker;
}

void SnippetFolderPicker::setFolders(const std::vector<SnippetFolder>& folders)
{
    const std::optional<QString> chosen = selection();
    const QSignalBlocker blocker(m_menu);
    while (m_menu->count() > 1)
        m_menu->removeItem(1);
    if (!folders.empty()) m_menu->insertSeparator(1);
    for (const SnippetFolder& folder : folders)
        m_menu->addItem(folder.name, folder.id);
    setSelection(chosen);
}

void SnippetFolderPicker::setSelection(const std::optional<QString>& folderID)
{
    const int found = folderID ? m_menu->findData(*folderID) : -1;
    m_menu->setCurrentIndex(found >= 0 ? found : 0);
}

std::optional<QString> SnippetFolderPicker::selection() const
{
    const QVariant id = m_menu->currentData();
    if (!id.isValid()) return std::nullopt;
    return id.toString();
}

} // namespace tulvo
