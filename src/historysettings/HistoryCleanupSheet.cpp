#include "historysettings/HistoryCleanupSheet.h"

#include "historysettings/CleanupHoverPreview.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "panel/ClipboardPanelViewModel.h"
#include "panel/PanelCategories.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

namespace cleanup_sheet {

constexpr int kSpacing = 14;
constexpr int kTabsWidth = 200;
constexpr int kRowSpacing = 10;
constexpr int kCategoryRowPadding = 8;
constexpr int kCategorySymbolWidth = 20;
constexpr int kSizeRowPadding = 7;
constexpr int kMarkSize = 16;
constexpr int kKindIconWidth = 18;
constexpr int kPinLeading = 12;
constexpr int kPinTrailing = 6;
constexpr int kPinSize = 16;
constexpr int kRowLeading = 6;
constexpr int kTitlePixelSize = 13;
constexpr int kDatePixelSize = 10;
constexpr double kPinRotation = 45;

QString kindSymbol(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
    case ClipKind::other: return QStringLiteral("doc.text");
    case ClipKind::richText:
    case ClipKind::html: return QStringLiteral("doc.richtext");
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return QStringLiteral("doc");
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    }
    return QStringLiteral("doc");
}

// Colours and other clips that cannot become a window on the desktop have no pin button, nor has
// anything the application's pins cannot show (or a build without pins).
bool canPin(const ClipItem& clip, const PinRequesting* pinning)
{
    return clip.kind != ClipKind::color && clip.kind != ClipKind::other && pinning &&
           pinning->hasPinnedView(clip);
}

QString createdText(TimePoint createdAt)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(createdAt * 1000.0));
    const QLocale locale;
    // Hours and minutes in the locale's order and clock, without the seconds some locales add.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(QRegularExpression(QStringLiteral("[:.]ss")));
    return locale.toString(when.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ") +
           locale.toString(when.time(), time);
}

// The row's selection mark: a ring, or a filled accent disc with a tick.
void paintMark(QPainter& painter, const QRect& rect, bool selected, const QWidget& widget)
{
    const QRectF disc = QRectF(rect).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!selected) {
        painter.setPen(QPen(secondary(widget), 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(disc);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent(widget));
    painter.drawEllipse(disc);
    QPainterPath tick;
    tick.moveTo(disc.left() + disc.width() * 0.28, disc.top() + disc.height() * 0.52);
    tick.lineTo(disc.left() + disc.width() * 0.44, disc.top() + disc.height() * 0.68);
    tick.lineTo(disc.left() + disc.width() * 0.73, disc.top() + disc.height() * 0.35);
    painter.setPen(QPen(widget.palette().color(QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
    painter.restore();
}

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QColor tertiary(const QWidget& widget)
{
    QColor color = secondary(widget);
    color.setAlphaF(color.alphaF() * 0.7f);
    return color;
}

QLabel* symbolLabel(const QString& symbol, const QColor& color, int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedWidth(width);
    label->setAlignment(Qt::AlignCenter);
    const QImage image = Symbols::image(symbol, 16, parent->devicePixelRatioF(), color);
    if (!image.isNull()) label->setPixmap(QPixmap::fromImage(image));
    return label;
}

// The red label of a destructive button; a disabled one keeps the look of every disabled button.
// A destructive button: its label in a red that reads on the button's own face, a deep red on a
// light button and a light one on a dark button (both at least 4.5:1 against it). The face follows
// the window's look, so the red is picked again whenever the palette changes.
class DestructiveButton final : public QPushButton {
public:
    DestructiveButton(const QString& text, QWidget* parent) : QPushButton(text, parent) { pickInk(); }

protected:
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) pickInk();
    }

private:
    void pickInk()
    {
        QPalette palette = this->palette();
        bool changed = false;
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const bool lightFace = palette.color(group, QPalette::Button).lightnessF() > 0.5;
            const QColor ink = lightFace ? QColor(0xB4, 0x23, 0x18) : QColor(0xFF, 0xB4, 0xAE);
            if (palette.color(group, QPalette::ButtonText) == ink) continue;
            palette.setColor(group, QPalette::ButtonText, ink);
            changed = true;
        }
        // Setting it changes the palette again; the second pass finds the ink in place.
        if (changed) setPalette(palette);
    }
};

// Where the parts of a size row lie.
struct SizeRowGeometry {
    QRect mark;
    QRect kind;
    QRect text;
    QRect size;
    std::optional<QRect> pin;

    SizeRowGeometry(const QRect& row, const QString& sizeText, bool pinnable)
    {
        const int middle = row.center().y();
        int x = row.left() + kRowLeading;
        mark = QRect(x, middle - kMarkSize / 2, kMarkSize, kMarkSize);
        x += kMarkSize + kRowSpacing;
        kind = QRect(x, middle - kMarkSize / 2, kKindIconWidth, kMarkSize);
        x += kKindIconWidth + kRowSpacing;
        int right = row.right() - kRowLeading;
        if (pinnable) {
            right -= kPinTrailing;
            pin = QRect(right - kPinSize, middle - kPinSize / 2, kPinSize, kPinSize);
            right -= kPinSize + kPinLeading;
        }
        QFont font = pixelFont(kCaptionPixelSize);
        const int sizeWidth = QFontMetrics(font).horizontalAdvance(sizeText);
        size = QRect(right - sizeWidth, row.top(), sizeWidth, row.height());
        right -= sizeWidth + kRowSpacing;
        text =
            QRect(x, row.top() + kSizeRowPadding, std::max(0, right - x), row.height() - 2 * kSizeRowPadding);
    }
};

} // namespace cleanup_sheet

// MARK: selection

void CleanupSelection::tap(std::int64_t id, bool shift, const std::vector<std::int64_t>& rows)
{
    if (shift && anchor) {
        const auto from = std::ranges::find(rows, *anchor);
        const auto to = std::ranges::find(rows, id);
        if (from != rows.end() && to != rows.end()) {
            const auto [low, high] = std::minmax(from, to);
            selected.insert(low, high + 1);
            return;
        }
    }
    if (!selected.erase(id)) selected.insert(id);
    anchor = id;
}

std::int64_t CleanupSelection::byteSize(const std::vector<LargeClipEntry>& rows) const
{
    std::int64_t total = 0;
    for (const LargeClipEntry& row : rows)
        if (selected.contains(row.item.id)) total += row.item.byteSize;
    return total;
}

// MARK: the size list

// The largest clips as rows of one list; drawn by SizeRowDelegate.
class LargeClipListModel : public QAbstractListModel {
public:
    LargeClipListModel(const std::vector<LargeClipEntry>& rows, const CleanupSelection& selection,
                       QObject* parent)
        : QAbstractListModel(parent), m_rows(rows), m_selection(selection)
    {
    }

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        const LargeClipEntry& row = m_rows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return row.title;
        return {};
    }
    const LargeClipEntry* entry(const QModelIndex& index) const
    {
        if (!index.isValid() || index.row() >= rowCount({})) return nullptr;
        return &m_rows[static_cast<std::size_t>(index.row())];
    }
    bool isSelected(std::int64_t id) const { return m_selection.selected.contains(id); }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    void selectionChanged()
    {
        if (!m_rows.empty()) Q_EMIT dataChanged(index(0), index(rowCount({}) - 1));
    }

private:
    const std::vector<LargeClipEntry>& m_rows;
    const CleanupSelection& m_selection;
};

namespace cleanup_sheet {

class SizeRowDelegate : public QStyledItemDelegate {
public:
    SizeRowDelegate(const LargeClipListModel& model, const Localizer& texts, QListView& view,
                    std::function<void(const LargeClipEntry&, bool)> tapped,
                    std::function<void(const LargeClipEntry&)> pinned, const PinRequesting* pinning)
        : QStyledItemDelegate(&view), m_model(model), m_texts(texts), m_view(view),
          m_tapped(std::move(tapped)), m_pinned(std::move(pinned)), m_pinning(pinning)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const int lines = QFontMetrics(pixelFont(kTitlePixelSize)).height() + 1 +
                          QFontMetrics(pixelFont(kDatePixelSize)).height();
        return {0, lines + 2 * kSizeRowPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const LargeClipEntry* entry = m_model.entry(index);
        if (!entry) return;
        const ClipItem& clip = entry->item;
        const QWidget& widget = m_view;
        const QString sizeText = localizedByteCount(m_texts, clip.byteSize);
        const SizeRowGeometry geometry(option.rect, sizeText, canPin(clip, m_pinning));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (m_view.hasFocus() && m_view.currentIndex() == index) {
            QColor focus = accent(widget);
            focus.setAlphaF(0.12f);
            painter->fillRect(option.rect, focus);
        }
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = primary(widget);
            hover.setAlphaF(0.05f);
            painter->fillRect(option.rect, hover);
        }
        paintMark(*painter, geometry.mark, m_model.isSelected(clip.id), widget);
        Symbols::paint(*painter, geometry.kind, kindSymbol(clip.kind), secondary(widget));

        const QFont titleFont = pixelFont(kTitlePixelSize);
        const QFont dateFont = pixelFont(kDatePixelSize);
        const int titleHeight = QFontMetrics(titleFont).height();
        QRect titleLine(geometry.text.left(), geometry.text.top(), geometry.text.width(), titleHeight);
        if (clip.isSnippet) {
            const QRect star(titleLine.left(), titleLine.top() + (titleHeight - 11) / 2, 11, 11);
            Symbols::paint(*painter, star, QStringLiteral("star.fill"), QColor(0xF5, 0xC2, 0x11));
            titleLine.setLeft(star.right() + 1 + 5);
        }
        painter->setFont(titleFont);
        painter->setPen(primary(widget));
        painter->drawText(
            titleLine, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(entry->title, Qt::ElideRight, titleLine.width()));
        painter->setFont(dateFont);
        painter->setPen(tertiary(widget));
        painter->drawText(QRect(geometry.text.left(), titleLine.bottom() + 2, geometry.text.width(),
                                QFontMetrics(dateFont).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, createdText(clip.createdAt));
        const QFont sizeFont = pixelFont(kCaptionPixelSize);
        painter->setFont(sizeFont);
        painter->setPen(secondary(widget));
        painter->drawText(geometry.size, Qt::AlignRight | Qt::AlignVCenter, sizeText);
        if (geometry.pin)
            Symbols::paint(*painter, *geometry.pin, QStringLiteral("pin"), secondary(widget), kPinRotation);
        // The separator below every row but the last.
        if (index.row() + 1 < m_model.rowCount({})) {
            QColor line = primary(widget);
            line.setAlphaF(0.1f);
            painter->setPen(QPen(line, 1));
            painter->drawLine(QPointF(option.rect.left() + 0.5, option.rect.bottom() + 0.5),
                              QPointF(option.rect.right() + 0.5, option.rect.bottom() + 0.5));
        }
        painter->restore();
    }

    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() != QEvent::MouseButtonRelease) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const LargeClipEntry* entry = m_model.entry(index);
        if (!entry) return false;
        const SizeRowGeometry geometry(option.rect, localizedByteCount(m_texts, entry->item.byteSize),
                                       canPin(entry->item, m_pinning));
        // Copies: the call may reload the rows the entry lives in.
        const LargeClipEntry row = *entry;
        if (geometry.pin && geometry.pin->adjusted(-4, -4, 4, 4).contains(mouse->position().toPoint()))
            m_pinned(row);
        else
            m_tapped(row, mouse->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        const LargeClipEntry* entry = m_model.entry(index);
        if (!entry || event->type() != QEvent::ToolTip) return false;
        const SizeRowGeometry geometry(option.rect, localizedByteCount(m_texts, entry->item.byteSize),
                                       canPin(entry->item, m_pinning));
        if (geometry.pin && geometry.pin->contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_texts.string(QStringLiteral("historyCleanup.size.pin")),
                               view);
            return true;
        }
        QToolTip::hideText();
        return true;
    }

private:
    const LargeClipListModel& m_model;
    const Localizer& m_texts;
    QListView& m_view;
    std::function<void(const LargeClipEntry&, bool)> m_tapped;
    std::function<void(const LargeClipEntry&)> m_pinned;
    const PinRequesting* m_pinning;
};

// The list's hover, for the preview, and Space for a tap from the keyboard.
class SizeListWatcher : public QObject {
public:
    SizeListWatcher(QListView& view, const LargeClipListModel& model,
                    std::function<void(const LargeClipEntry&, QRect)> entered, std::function<void()> left,
                    std::function<void(const LargeClipEntry&, bool)> tapped)
        : QObject(&view), m_view(view), m_model(model), m_entered(std::move(entered)),
          m_left(std::move(left)), m_tapped(std::move(tapped))
    {
        view.viewport()->installEventFilter(this);
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_view && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Space) return false;
            if (const LargeClipEntry* entry = m_model.entry(m_view.currentIndex())) {
                const LargeClipEntry row = *entry;
                m_tapped(row, key->modifiers().testFlag(Qt::ShiftModifier));
            }
            return true;
        }
        if (watched != m_view.viewport()) return false;
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QModelIndex index = m_view.indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (index == m_hovered) break;
            if (m_hovered.isValid()) m_left();
            m_hovered = index;
            if (const LargeClipEntry* entry = m_model.entry(index)) {
                const QRect rect = m_view.visualRect(index);
                m_entered(*entry, QRect(m_view.viewport()->mapToGlobal(rect.topLeft()), rect.size()));
            }
            break;
        }
        case QEvent::Leave:
            if (m_hovered.isValid()) m_left();
            m_hovered = QPersistentModelIndex();
            break;
        default: break;
        }
        return false;
    }

private:
    QListView& m_view;
    const LargeClipListModel& m_model;
    std::function<void(const LargeClipEntry&, QRect)> m_entered;
    std::function<void()> m_left;
    std::function<void(const LargeClipEntry&, bool)> m_tapped;
    QPersistentModelIndex m_hovered;
};

QWidget* loadingFiller(QWidget* parent)
{
    auto* filler = new QWidget(parent);
    auto* layout = new QVBoxLayout(filler);
    layout->addStretch();
    layout->addWidget(new CleanupLoadingIndicator(filler), 0, Qt::AlignHCenter);
    layout->addStretch();
    return filler;
}

} // namespace cleanup_sheet

// MARK: the sheet

HistoryCleanupSheet::HistoryCleanupSheet(HistoryCleanupDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("historyCleanup.title")), parent), m_model(deps.model),
      m_texts(deps.texts), m_preview(deps.preview),
      m_sizeCategoryID(FilterCategory::BuiltinID::all.toString())
{
    setFixedSize(kWidth, kHeight);
    contentLayout()->setSpacing(cleanup_sheet::kSpacing);

    m_tabs = new SettingsSegmentedTabs({text(QStringLiteral("historyCleanup.tab.category")),
                                        text(QStringLiteral("historyCleanup.tab.size"))},
                                       this);
    m_tabs->setFixedWidth(cleanup_sheet::kTabsWidth);
    m_tabs->setSelection(0);
    connect(m_tabs, &SettingsSegmentedTabs::picked, this,
            [this](int index) { setTab(index == 1 ? Tab::size : Tab::category); });
    contentLayout()->addWidget(m_tabs, 0, Qt::AlignHCenter);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeCategoryTab());
    m_pages->addWidget(makeSizeTab());
    contentLayout()->addWidget(m_pages, 1);

    QPushButton* done = addFooterButton(text(QStringLiteral("common.done")), true);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);

    connect(&m_model, &ClipboardPanelViewModel::settingsChanged, this, [this] { fillSizeFilter(); });
    loadActiveTab();
}

HistoryCleanupSheet::~HistoryCleanupSheet()
{
    m_lifetime.end();
    // Its callbacks reach into this sheet: it goes before the list's last events do.
    delete m_sizeWatcher;
    m_preview.cancel();
}

QString HistoryCleanupSheet::text(const QString& key) const
{
    return m_texts.string(key);
}

std::optional<CategoryRule> HistoryCleanupSheet::sizeRule(const QString& categoryID,
                                                          const std::vector<FilterCategory>& categories)
{
    if (categoryID == FilterCategory::BuiltinID::all) return std::nullopt;
    for (const FilterCategory& category : categories)
        if (category.id == categoryID) return category.rule;
    return std::nullopt;
}

QString HistoryCleanupSheet::confirmMessage(const CategoryCleanupEntry& entry, bool keepSnippets,
                                            const Localizer& texts)
{
    const QString bytes = localizedByteCount(texts, entry.byteSize);
    if (entry.category.id == FilterCategory::BuiltinID::snippets)
        return texts.text(QStringLiteral("historyCleanup.confirm.snippets"), entry.count);
    if (entry.category.id == FilterCategory::BuiltinID::all)
        return texts.text(keepSnippets ? QStringLiteral("historyCleanup.confirm.allKeep")
                                       : QStringLiteral("historyCleanup.confirm.all"),
                          entry.count, bytes);
    return texts.text(QStringLiteral("historyCleanup.confirm.category"),
                      PanelCategories::localizedName(entry.category, &texts), entry.count, bytes);
}

QWidget* HistoryCleanupSheet::makeCategoryTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cleanup_sheet::kSpacing);
    auto* subtitle = captionLabel(text(QStringLiteral("historyCleanup.subtitle")), page);
    subtitle->setFont(bodyFont());
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    m_categoryStack = new QStackedWidget(page);
    m_categoryStack->addWidget(cleanup_sheet::loadingFiller(m_categoryStack));
    auto* listed = new QWidget(m_categoryStack);
    auto* listedLayout = new QVBoxLayout(listed);
    listedLayout->setContentsMargins(0, 0, 0, 0);
    listedLayout->setSpacing(6);
    m_categoryScroll = new QScrollArea(listed);
    m_categoryScroll->setWidgetResizable(true);
    m_categoryScroll->setFrameShape(QFrame::NoFrame);
    m_categoryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_categoryScroll->setWidget(new QWidget(m_categoryScroll));
    listedLayout->addWidget(m_categoryScroll, 1);
    auto* note = captionLabel(text(QStringLiteral("historyCleanup.overlapNote")), listed);
    note->setWordWrap(true);
    QPalette faint = note->palette();
    faint.setColor(QPalette::WindowText, cleanup_sheet::tertiary(*note));
    note->setPalette(faint);
    listedLayout->addWidget(note);
    m_categoryStack->addWidget(listed);
    layout->addWidget(m_categoryStack, 1);

    m_keepSnippets = new QCheckBox(text(QStringLiteral("historyCleanup.keepSnippets")), page);
    m_keepSnippets->setChecked(true);
    layout->addWidget(m_keepSnippets);
    return page;
}

QWidget* HistoryCleanupSheet::makeSizeTab()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(cleanup_sheet::kSpacing);
    auto* subtitle = captionLabel(text(QStringLiteral("historyCleanup.size.subtitle")), page);
    subtitle->setFont(bodyFont());
    subtitle->setWordWrap(true);
    layout->addWidget(subtitle);

    auto* filterRow = new QHBoxLayout;
    m_sizeFilter = new QComboBox(page);
    m_sizeFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fillSizeFilter();
    connect(m_sizeFilter, &QComboBox::activated, this,
            [this](int index) { setSizeCategoryID(m_sizeFilter->itemData(index).toString()); });
    filterRow->addWidget(m_sizeFilter);
    filterRow->addStretch();
    layout->addLayout(filterRow);

    m_sizeStack = new QStackedWidget(page);
    m_sizeStack->addWidget(cleanup_sheet::loadingFiller(m_sizeStack));
    auto* empty = new QLabel(text(QStringLiteral("historyCleanup.size.empty")), m_sizeStack);
    empty->setAlignment(Qt::AlignCenter);
    QPalette faint = empty->palette();
    faint.setColor(QPalette::WindowText, secondary(*empty));
    empty->setPalette(faint);
    m_sizeStack->addWidget(empty);
    m_sizeList = new QListView(m_sizeStack);
    m_sizeModel = new LargeClipListModel(m_largeClips, m_selection, m_sizeList);
    m_sizeList->setModel(m_sizeModel);
    m_sizeList->setUniformItemSizes(true);
    m_sizeList->setSelectionMode(QAbstractItemView::NoSelection);
    m_sizeList->setMouseTracking(true);
    m_sizeList->setFrameShape(QFrame::NoFrame);
    m_sizeList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_sizeList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sizeList->setAutoFillBackground(false);
    m_sizeList->viewport()->setAutoFillBackground(false);
    const auto tapped = [this](const LargeClipEntry& row, bool shift) { handleTap(row.item.id, shift); };
    m_sizeList->setItemDelegate(new cleanup_sheet::SizeRowDelegate(
        *m_sizeModel, m_texts, *m_sizeList, tapped, [this](const LargeClipEntry& row) { pin(row.item); },
        m_model.requests().pinning));
    m_sizeWatcher = new cleanup_sheet::SizeListWatcher(
        *m_sizeList, *m_sizeModel,
        [this](const LargeClipEntry& row, QRect anchor) {
            m_preview.requestShow(row.item, anchor, palette());
        },
        [this] { m_preview.requestHide(); }, tapped);
    m_sizeStack->addWidget(m_sizeList);
    layout->addWidget(m_sizeStack, 1);

    auto* footer = new QHBoxLayout;
    m_selectedSummary = captionLabel(QString(), page);
    m_selectedSummary->setFont(bodyFont());
    footer->addWidget(m_selectedSummary);
    footer->addStretch();
    m_deleteSelected = new cleanup_sheet::DestructiveButton(
        text(QStringLiteral("historyCleanup.size.deleteSelected")), page);
    m_deleteSelected->setAutoDefault(false);
    connect(m_deleteSelected, &QPushButton::clicked, this, [this] { requestBulkDelete(); });
    footer->addWidget(m_deleteSelected);
    layout->addLayout(footer);
    showSelection();
    return page;
}

void HistoryCleanupSheet::fillSizeFilter()
{
    const QSignalBlocker blocker(m_sizeFilter);
    m_sizeFilter->clear();
    for (const FilterCategory& category : m_model.settings().categories)
        m_sizeFilter->addItem(PanelCategories::localizedName(category, &m_texts), category.id);
    m_sizeFilter->setCurrentIndex(m_sizeFilter->findData(m_sizeCategoryID));
}

bool HistoryCleanupSheet::keepSnippets() const
{
    return m_keepSnippets->isChecked();
}

void HistoryCleanupSheet::setKeepSnippets(bool keep)
{
    m_keepSnippets->setChecked(keep);
}

void HistoryCleanupSheet::setTab(Tab tab)
{
    m_tabs->setSelection(tab == Tab::size ? 1 : 0);
    if (tab == m_tab) return;
    m_tab = tab;
    m_preview.cancel();
    m_pages->setCurrentIndex(tab == Tab::size ? 1 : 0);
    loadActiveTab();
}

void HistoryCleanupSheet::setSizeCategoryID(const QString& id)
{
    m_sizeCategoryID = id;
    {
        const QSignalBlocker blocker(m_sizeFilter);
        m_sizeFilter->setCurrentIndex(m_sizeFilter->findData(id));
    }
    reloadSize();
}

bool HistoryCleanupSheet::showsLoading() const
{
    return (m_tab == Tab::category ? m_categoryStack : m_sizeStack)->currentIndex() == 0;
}

bool HistoryCleanupSheet::showsEmptySizeList() const
{
    return m_tab == Tab::size && m_sizeStack->currentIndex() == 1;
}

void HistoryCleanupSheet::loadActiveTab()
{
    if (m_tab == Tab::size) {
        if (!m_largeLoaded) reloadSize();
    } else if (!m_loaded) {
        reloadCategories();
    }
}

void HistoryCleanupSheet::reloadCategories()
{
    const int generation = ++m_categoryGeneration;
    showCategoryRows();
    m_model.cleanup().categoryCleanupStats(
        m_lifetime.bind([this, generation](std::vector<CategoryCleanupEntry> entries) {
            if (generation != m_categoryGeneration) return;
            m_entries = std::move(entries);
            m_loaded = true;
            showCategoryRows();
        }));
}

void HistoryCleanupSheet::reloadSize()
{
    const int generation = ++m_sizeGeneration;
    showSizeRows();
    m_model.cleanup().largestClips(kSizeLimit, sizeRule(m_sizeCategoryID, m_model.settings().categories),
                                   m_lifetime.bind([this, generation](std::vector<LargeClipEntry> rows) {
                                       // Filter changes in quick succession: the newest one lists.
                                       if (generation != m_sizeGeneration) return;
                                       m_preview.cancel();
                                       m_largeClips = std::move(rows);
                                       m_selection = {};
                                       m_largeLoaded = true;
                                       m_sizeModel->reset();
                                       showSizeRows();
                                       showSelection();
                                   }));
}

void HistoryCleanupSheet::historyChanged()
{
    // Answers still on their way count what was there before.
    ++m_categoryGeneration;
    ++m_sizeGeneration;
    m_loaded = false;
    m_largeLoaded = false;
    showCategoryRows();
    showSizeRows();
    loadActiveTab();
}

void HistoryCleanupSheet::showCategoryRows()
{
    m_categoryStack->setCurrentIndex(m_loaded ? 1 : 0);
    if (!m_loaded) return;
    // Built apart and then put in place whole, so that the scroll area lays out every row.
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const CategoryCleanupEntry& entry = m_entries[i];
        auto* row = new QWidget(rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, cleanup_sheet::kCategoryRowPadding, 4,
                                 cleanup_sheet::kCategoryRowPadding);
        line->setSpacing(cleanup_sheet::kRowSpacing);
        QColor tint = primary(*this);
        if (entry.category.tint)
            if (const auto parsed = colorFromHexString(*entry.category.tint)) tint = *parsed;
        line->addWidget(cleanup_sheet::symbolLabel(entry.category.symbol, tint,
                                                   cleanup_sheet::kCategorySymbolWidth, row));
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        auto* name = new QLabel(PanelCategories::localizedName(entry.category, &m_texts), row);
        QFont nameFont = bodyFont();
        if (entry.category.id == FilterCategory::BuiltinID::all) nameFont.setWeight(QFont::DemiBold);
        name->setFont(nameFont);
        names->addWidget(name);
        names->addWidget(captionLabel(m_texts.text(QStringLiteral("historyCleanup.rowMeta"), entry.count,
                                                   localizedByteCount(m_texts, entry.byteSize)),
                                      row));
        line->addLayout(names, 1);
        auto* clear = new cleanup_sheet::DestructiveButton(text(QStringLiteral("historyCleanup.clear")), row);
        clear->setObjectName(QStringLiteral("clear:") + entry.category.id);
        clear->setAutoDefault(false);
        clear->setEnabled(entry.count > 0);
        connect(clear, &QPushButton::clicked, this, [this, entry] { requestClear(entry); });
        line->addWidget(clear);
        // Rows keep their height: the list scrolls instead of squeezing them.
        row->setFixedHeight(row->sizeHint().height());
        rowsLayout->addWidget(row);
        if (i + 1 < m_entries.size()) rowsLayout->addWidget(new SettingsRowDivider(rows));
    }
    rowsLayout->addStretch();
    m_categoryScroll->setWidget(rows);
}

void HistoryCleanupSheet::showSizeRows()
{
    m_sizeStack->setCurrentIndex(!m_largeLoaded ? 0 : m_largeClips.empty() ? 1 : 2);
}

void HistoryCleanupSheet::showSelection()
{
    m_selectedSummary->setText(m_texts.text(QStringLiteral("historyCleanup.size.selected"),
                                            static_cast<std::int64_t>(m_selection.selected.size()),
                                            localizedByteCount(m_texts, selectedByteSize())));
    m_deleteSelected->setEnabled(!m_selection.selected.empty());
    m_sizeModel->selectionChanged();
}

QAbstractButton* HistoryCleanupSheet::clearButton(const QString& categoryID) const
{
    return m_categoryScroll->widget()->findChild<QAbstractButton*>(QStringLiteral("clear:") + categoryID);
}

void HistoryCleanupSheet::handleTap(std::int64_t id, bool shift)
{
    std::vector<std::int64_t> rows;
    rows.reserve(m_largeClips.size());
    for (const LargeClipEntry& row : m_largeClips)
        rows.push_back(row.item.id);
    m_selection.tap(id, shift, rows);
    showSelection();
}

void HistoryCleanupSheet::requestClear(const CategoryCleanupEntry& entry)
{
    m_pendingClear = entry;
    openConfirmation(
        text(QStringLiteral("historyCleanup.confirm.title")), confirmMessage(entry, keepSnippets(), m_texts),
        [this] {
            if (m_pendingClear) clear(*m_pendingClear);
        },
        [this] { m_pendingClear.reset(); });
}

void HistoryCleanupSheet::requestBulkDelete()
{
    if (m_selection.selected.empty()) return;
    openConfirmation(
        text(QStringLiteral("historyCleanup.size.confirm.title")),
        m_texts.text(QStringLiteral("historyCleanup.size.confirm.message"),
                     static_cast<std::int64_t>(m_selection.selected.size()),
                     localizedByteCount(m_texts, selectedByteSize())),
        [this] { bulkDelete(); }, [] {});
}

void HistoryCleanupSheet::openConfirmation(const QString& title, const QString& message,
                                           std::function<void()> confirmed, std::function<void()> dismissed)
{
    if (m_confirmation) m_confirmation->close();
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, this);
    box->setInformativeText(message);
    // A window of its own: it takes the sheet's look explicitly.
    box->setPalette(palette());
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Wide enough for its title beside the window manager's buttons, and for the message to wrap in
    // lines of a readable length.
    // (The box sizes itself to its labels when shown, whatever its layout holds.)
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setMinimumWidth(kConfirmationMinimumWidth);
    auto* confirm = new cleanup_sheet::DestructiveButton(text(QStringLiteral("historyCleanup.clear")), box);
    box->addButton(confirm, QMessageBox::DestructiveRole);
    QAbstractButton* cancel = box->addButton(text(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
    box->setDefaultButton(static_cast<QPushButton*>(cancel));
    box->setEscapeButton(cancel);
    // Whichever way it closes, the pending request goes; only the destructive button carries it out.
    connect(box, &QMessageBox::finished, this,
            [this, box, confirm, confirmed = std::move(confirmed), dismissed = std::move(dismissed)] {
                const bool confirmedByUser = box->clickedButton() == confirm;
                // Deleted later, but closed now.
                if (m_confirmation == box) m_confirmation = nullptr;
                if (confirmedByUser) confirmed();
                dismissed();
            });
    m_confirmButton = confirm;
    m_cancelButton = cancel;
    m_confirmation = box;
    box->open();
}

QAbstractButton* HistoryCleanupSheet::confirmButton() const
{
    return m_confirmation ? m_confirmButton : nullptr;
}

QAbstractButton* HistoryCleanupSheet::cancelButton() const
{
    return m_confirmation ? m_cancelButton : nullptr;
}

void HistoryCleanupSheet::clear(CategoryCleanupEntry entry)
{
    // The snippets category is cleared whole, whatever the checkbox says.
    const bool keep = entry.category.id == FilterCategory::BuiltinID::snippets ? false : keepSnippets();
    m_pendingClear.reset();
    m_model.cleanup().clearCategory(entry.category, keep, m_lifetime.bind([this] { historyChanged(); }));
}

void HistoryCleanupSheet::bulkDelete()
{
    std::vector<std::int64_t> ids(m_selection.selected.begin(), m_selection.selected.end());
    m_model.hardDeleteClips(std::move(ids), m_lifetime.bind([this] { historyChanged(); }));
}

void HistoryCleanupSheet::pin(const ClipItem& clip)
{
    if (!cleanup_sheet::canPin(clip, m_model.requests().pinning)) return;
    m_preview.cancel();
    m_model.pinClip(clip);
}

void HistoryCleanupSheet::hideEvent(QHideEvent* event)
{
    m_preview.cancel();
    SettingsSheet::hideEvent(event);
}

} // namespace tulvo
