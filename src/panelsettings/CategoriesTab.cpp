#include "panelsettings/CategoriesTab.h"

#include "core/MainQueue.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/OffMainThread.h"
#include "panelsettings/CategoryOrderRows.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"

#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace tulvo {

using namespace settingskit;

namespace {

constexpr int kTabSpacing = 8;
constexpr double kTableRadius = 8;

QString token(const void* view)
{
    return QString::number(quintptr(view), 16);
}

// The rows carried by a drag from the view with `viewToken`; none from anywhere else.
std::optional<std::set<int>> draggedRows(const QMimeData* data, const QString& viewToken)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kCategoryRowsMimeType))) return std::nullopt;
    const QStringList parts =
        QString::fromLatin1(data->data(QString::fromLatin1(kCategoryRowsMimeType))).split(QLatin1Char(' '));
    if (parts.size() < 2 || parts.front() != viewToken) return std::nullopt;
    std::set<int> rows;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int row = parts[i].toInt(&ok);
        if (!ok) return std::nullopt;
        rows.insert(row);
    }
    return rows;
}

// The table's frame: the text background, rounded, outlined by a hairline.
class TableFrame : public QWidget {
public:
    explicit TableFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(box, kTableRadius, kTableRadius);
    }
};

} // namespace

int categoryDropRow(int hitRow, const QRect& hitRect, int y, int rowCount)
{
    if (hitRow < 0) return rowCount;
    return y < hitRect.center().y() ? hitRow : hitRow + 1;
}

// --- Model ---

CategoryTableModel::CategoryTableModel(std::function<QString(const FilterCategory&)> displayName,
                                       QObject* parent)
    : KeyedListModel(parent), m_displayName(std::move(displayName))
{
}

void CategoryTableModel::setCategories(std::vector<FilterCategory> categories)
{
    replaceRows(m_categories, std::move(categories), &FilterCategory::id);
}

void CategoryTableModel::setStats(std::map<QString, ClipStoreStats> stats)
{
    m_stats = std::move(stats);
    repaintRows({kCategoryRowRole});
}

std::optional<ClipStoreStats> CategoryTableModel::statsOf(const QString& id) const
{
    const auto found = m_stats.find(id);
    if (found == m_stats.end()) return std::nullopt;
    return found->second;
}

int CategoryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_categories.size());
}

QVariant CategoryTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FilterCategory& category = m_categories[std::size_t(index.row())];
    switch (role) {
    case kCategoryRowRole:
        return QVariant::fromValue(CategoryRowData{category, m_displayName(category), statsOf(category.id)});
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return m_displayName(category);
    default: return {};
    }
}

Qt::ItemFlags CategoryTableModel::flags(const QModelIndex& index) const
{
    // Rows are dropped between rows, never onto one.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList CategoryTableModel::mimeTypes() const
{
    return {QString::fromLatin1(kCategoryRowsMimeType)};
}

QMimeData* CategoryTableModel::mimeData(const QModelIndexList& indexes) const
{
    // The view that started the drag is named, so only it takes the drop.
    const QObject* view = parent();
    QStringList parts{token(view)};
    std::set<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid()) rows.insert(index.row());
    for (int row : rows)
        parts.append(QString::number(row));
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kCategoryRowsMimeType), parts.join(QLatin1Char(' ')).toLatin1());
    return data;
}

// --- View ---

CategoryTableView::CategoryTableView(const Localizer& texts, QWidget* parent)
    : QListView(parent), m_texts(texts)
{
    m_delegate = new CategoryOrderRowDelegate(texts, this);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int CategoryTableView::slotAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid()) return -1;
    const CategoryRowLayout layout = categoryRowLayout(QRectF(visualRect(index)));
    for (int slot = 0; slot < 3; ++slot)
        if (layout.slots[std::size_t(slot)].contains(viewportPoint)) return slot;
    return -1;
}

bool CategoryTableView::slotClickable(int row, int slot) const
{
    if (row < 0 || slot < 0) return false;
    const auto data = model()->index(row, 0).data(kCategoryRowRole).value<CategoryRowData>();
    return categoryRowSlots(data.category)[std::size_t(slot)].clickable;
}

void CategoryTableView::setHover(int row, int slot, bool pressed)
{
    m_delegate->setHover(row, slot, pressed);
    viewport()->update();
}

void CategoryTableView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    const int slot = slotAt(point);
    if (event->button() == Qt::LeftButton && slotClickable(row, slot)) {
        // A press on an action is a click, never the start of a drag.
        m_pressedRow = row;
        m_pressedSlot = slot;
        setCurrentIndex(model()->index(row, 0));
        setHover(row, slot, true);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void CategoryTableView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    const int slot = slotAt(point);
    if (m_pressedSlot >= 0) {
        setHover(row, slot, row == m_pressedRow && slot == m_pressedSlot);
        return;
    }
    setHover(row, slotClickable(row, slot) ? slot : -1, false);
    QListView::mouseMoveEvent(event);
}

void CategoryTableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressedSlot >= 0 && event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        const int row = std::exchange(m_pressedRow, -1);
        const int slot = std::exchange(m_pressedSlot, -1);
        const bool inside = indexAt(point).row() == row && slotAt(point) == slot;
        setHover(inside ? row : -1, inside ? slot : -1, false);
        if (inside) Q_EMIT actionRequested(row, slot);
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void CategoryTableView::leaveEvent(QEvent* event)
{
    setHover(-1, -1, false);
    QListView::leaveEvent(event);
}

void CategoryTableView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    const int count = model() ? model()->rowCount() : 0;
    if (row >= 0 && row < count) {
        const bool alt = event->modifiers() & Qt::AltModifier;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Q_EMIT actionRequested(row, 1); return;
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (slotClickable(row, 2)) Q_EMIT actionRequested(row, 2);
            return;
        case Qt::Key_Space:
            if (slotClickable(row, 0)) Q_EMIT actionRequested(row, 0);
            return;
        case Qt::Key_Up:
            if (alt) {
                if (row > 0) Q_EMIT moveRequested({row}, row - 1);
                return;
            }
            break;
        case Qt::Key_Down:
            if (alt) {
                if (row + 1 < count) Q_EMIT moveRequested({row}, row + 2);
                return;
            }
            break;
        default: break;
        }
    }
    QListView::keyPressEvent(event);
}

bool CategoryTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QString key;
    if (index.isValid()) {
        const auto data = index.data(kCategoryRowRole).value<CategoryRowData>();
        const CategoryRowLayout layout = categoryRowLayout(QRectF(visualRect(index)));
        const int slot = slotAt(help->pos());
        if (slot >= 0)
            key = categoryRowSlots(data.category)[std::size_t(slot)].tooltipKey;
        else if (layout.handle.contains(help->pos()))
            key = QStringLiteral("categories.dragReorder");
        else if (layout.name.contains(help->pos()) && data.category.isBuiltin)
            key = QStringLiteral("categories.builtin");
    }
    // An empty tooltip shows none.
    if (key.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), m_texts.string(key), viewport());
    return true;
}

bool CategoryTableView::dropRows(const QMimeData* data, const QPoint& viewportPoint)
{
    const auto rows = draggedRows(data, token(this));
    if (!rows || rows->empty()) return false;
    const QModelIndex hit = indexAt(viewportPoint);
    const int destination =
        categoryDropRow(hit.row(), visualRect(hit), viewportPoint.y(), model()->rowCount());
    Q_EMIT moveRequested(*rows, destination);
    return true;
}

void CategoryTableView::dropEvent(QDropEvent* event)
{
    if (!dropRows(event->mimeData(), event->position().toPoint())) {
        event->ignore();
        return;
    }
    // The move is made through the category list; the model removes no rows when the drag ends.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

// --- Tab ---

CategoriesTab::CategoriesTab(CategoriesTabDeps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    const Localizer& texts = m_deps.texts;
    auto L = [&texts](const char16_t* key) { return texts.string(QString::fromUtf16(key)); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTabSpacing);
    auto* title = new QLabel(L(u"categories.title"), this);
    title->setFont(bodyFont());
    layout->addWidget(title);
    auto* description = captionLabel(L(u"categories.desc"), this);
    description->setWordWrap(true);
    layout->addWidget(description);

    auto* table = new TableFrame(this);
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(1, 1, 1, 1);
    tableLayout->setSpacing(0);
    tableLayout->addWidget(new CategoryColumnsHeader(texts, table));
    auto* line = new QFrame(table);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    tableLayout->addWidget(line);
    m_view = new CategoryTableView(texts, table);
    CategoryEditing& editing = m_deps.model.categoryEditing();
    m_model = new CategoryTableModel(
        [&editing](const FilterCategory& category) { return editing.localizedName(category); }, m_view);
    m_view->setModel(m_model);
    m_view->setAccessibleName(L(u"categories.title"));
    tableLayout->addWidget(m_view, 1);
    layout->addWidget(table, 1);

    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(L(u"categories.add"), this);
    buttons->addWidget(m_add);
    buttons->addStretch();
    m_restore = new QPushButton(L(u"categories.restore"), this);
    m_restore->setToolTip(L(u"categories.restore.help"));
    buttons->addWidget(m_restore);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, [this] { openNewCategory(); });
    connect(m_restore, &QPushButton::clicked, this,
            [this] { m_deps.model.categoryEditing().restoreMissingBuiltins(); });
    connect(m_view, &CategoryTableView::actionRequested, this,
            [this](int row, int slot) { runRowAction(row, slot); });
    connect(m_view, &CategoryTableView::moveRequested, this,
            [this](const std::set<int>& rows, int destination) {
                // After the drag has ended, so the list is not rebuilt under the view's own drop handling.
                m_deps.mainQueue->async(m_lifetime, [this, rows, destination] {
                    m_deps.model.categoryEditing().moveCategories(rows, destination);
                });
            });
    connect(&m_deps.model, &ClipboardPanelViewModel::settingsChanged, this, [this] { reloadCategories(); });
    reloadCategories();
}

CategoriesTab::~CategoriesTab()
{
    if (m_editor) delete m_editor.data();
    if (m_deleteAlert) delete m_deleteAlert.data();
}

void CategoriesTab::reloadCategories()
{
    const std::vector<FilterCategory>& categories = m_deps.model.settings().categories;
    m_restore->setVisible(m_deps.model.categoryEditing().hasMissingBuiltins());
    if (categories == m_model->categories() && m_statsGeneration > 0) {
        // Display names may follow another language.
        m_view->viewport()->update();
        return;
    }
    // The current row follows its category through the change.
    const QModelIndex current = m_view->currentIndex();
    const QString currentID =
        current.isValid() ? m_model->categories()[std::size_t(current.row())].id : QString();
    m_model->setCategories(categories);
    for (std::size_t row = 0; row < categories.size(); ++row)
        if (!currentID.isEmpty() && categories[row].id == currentID)
            m_view->setCurrentIndex(m_model->index(int(row)));
    loadStats();
}

void CategoriesTab::loadStats()
{
    const std::uint64_t generation = ++m_statsGeneration;
    m_deps.model.cleanup().categoryCleanupStats(
        m_lifetime.bind([this, generation](std::vector<CategoryCleanupEntry> entries) {
            // A load overtaken by a newer one brings an older list's figures.
            if (generation != m_statsGeneration) return;
            std::map<QString, ClipStoreStats> stats;
            for (const CategoryCleanupEntry& entry : entries)
                stats[entry.category.id] = ClipStoreStats{entry.count, entry.byteSize};
            m_model->setStats(std::move(stats));
        }));
}

void CategoriesTab::runRowAction(int row, int slot)
{
    if (row < 0 || row >= int(m_model->categories().size())) return;
    const FilterCategory category = m_model->categories()[std::size_t(row)];
    switch (categoryRowAction(slot)) {
    case CategoryRowAction::toggleHidden:
        m_deps.model.categoryEditing().toggleCategoryHidden(category.id);
        break;
    case CategoryRowAction::edit: openEditor(category); break;
    case CategoryRowAction::remove:
        if (category.canDelete()) confirmDelete(category);
        break;
    }
}

void CategoriesTab::openNewCategory()
{
    openEditor(FilterCategory::newCustom(kNewCategoryName, FilterCategory::defaultCustomSymbol.toString(),
                                         std::nullopt, CategoryRule::matchAll()),
               true);
}

void CategoriesTab::openEditor(const FilterCategory& category, bool creating)
{
    closeEditor();
    CategoryEditorSheetDeps sheetDeps{
        .texts = m_deps.texts,
        .mainQueue = m_deps.mainQueue,
        .statsProvider =
            [this](const CategoryRule& rule, std::function<void(std::optional<ClipStoreStats>)> answer) {
                ruleStats(rule, std::move(answer));
            },
        .makeRuleEditor = m_deps.makeRuleEditor,
        .creating = creating,
    };
    m_editor = new CategoryEditorSheet(
        std::move(sheetDeps), category, [this](const FilterCategory& edited) { commit(edited); },
        [this] { closeEditor(); }, this);
    m_editor->open();
}

void CategoriesTab::commit(const FilterCategory& category)
{
    CategoryEditing& editing = m_deps.model.categoryEditing();
    const auto& categories = m_deps.model.settings().categories;
    const bool known =
        std::ranges::any_of(categories, [&](const FilterCategory& c) { return c.id == category.id; });
    // A category removed while its editor was open comes back at the end.
    if (known)
        editing.updateCategory(category);
    else
        editing.addCategory(category);
    closeEditor();
}

void CategoriesTab::closeEditor()
{
    if (!m_editor) return;
    CategoryEditorSheet* sheet = m_editor;
    m_editor = nullptr;
    sheet->hide();
    sheet->deleteLater();
}

void CategoriesTab::ruleStats(const CategoryRule& rule,
                              std::function<void(std::optional<ClipStoreStats>)> answer)
{
    const PanelServices& services = m_deps.model.services();
    if (!services.store || !services.executor || !services.mainQueue) {
        answer(std::nullopt);
        return;
    }
    runOffMain<std::optional<ClipStoreStats>>(
        services, m_lifetime,
        [rule](ClipStore& store) -> std::optional<ClipStoreStats> {
            auto stats = store.stats(rule);
            if (!stats) return std::nullopt;
            return *stats;
        },
        std::move(answer));
}

void CategoriesTab::confirmDelete(const FilterCategory& category)
{
    if (m_deleteAlert) m_deleteAlert->close();
    const Localizer& texts = m_deps.texts;
    QString messageKey = QStringLiteral("categories.delete.customMsg");
    if (category.isBuiltin)
        messageKey = QStringLiteral("categories.delete.builtinMsg");
    else if (category.isManual())
        messageKey = QStringLiteral("categories.delete.manualMsg");
    const QString name = m_deps.model.categoryEditing().localizedName(category);
    auto* alert = new QMessageBox(this);
    // A dialog is a window of its own and does not take the settings window's look by itself.
    alert->setPalette(window()->palette());
    alert->setWindowModality(Qt::WindowModal);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(texts.string(QStringLiteral("categories.deleteConfirm.title")));
    alert->setInformativeText(texts.text(messageKey, name));
    QPushButton* remove =
        alert->addButton(texts.string(QStringLiteral("common.delete")), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        alert->addButton(texts.string(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    const QString id = category.id;
    connect(alert, &QMessageBox::buttonClicked, this, [this, remove, id](QAbstractButton* clicked) {
        if (clicked == remove) m_deps.model.categoryEditing().deleteCategory(id);
    });
    m_deleteAlert = alert;
    m_confirmDelete = remove;
    alert->open();
}

} // namespace tulvo
