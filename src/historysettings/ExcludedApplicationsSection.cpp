#include "historysettings/ExcludedApplicationsSection.h"

#include "history/ClipboardCaptureSettings.h"
#include "localization/Localizer.h"
#include "settings/SettingsService.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "ui/PanelTheme.h"
#include "ui/SourceAppIcon.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

namespace excluded_apps {

std::optional<std::vector<BlockedAppEntry>> adding(const std::vector<BlockedAppEntry>& list,
                                                   const BlockedAppEntry& entry)
{
    const bool listed = std::ranges::any_of(
        list, [&entry](const BlockedAppEntry& kept) { return kept.bundleID == entry.bundleID; });
    if (listed) return std::nullopt;
    std::vector<BlockedAppEntry> next = list;
    next.push_back(entry);
    return next;
}

std::vector<BlockedAppEntry> removing(const std::vector<BlockedAppEntry>& list, const BlockedAppEntry& entry)
{
    std::vector<BlockedAppEntry> next;
    for (const BlockedAppEntry& kept : list)
        if (kept.bundleID != entry.bundleID) next.push_back(kept);
    return next;
}

std::optional<QString> secondLine(const BlockedAppEntry& entry)
{
    if (!entry.name || entry.displayName() == entry.bundleID) return std::nullopt;
    return entry.bundleID;
}

QString tileLetter(const BlockedAppEntry& entry)
{
    const QString name = entry.displayName();
    if (name.isEmpty()) return {};
    // A letter outside the basic plane is two code units: keep them together.
    const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

} // namespace excluded_apps

struct ExcludedApplicationsSection::Model final : QAbstractListModel {
    std::vector<BlockedAppEntry> entries;

    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : int(entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(entries.size())) return {};
        const BlockedAppEntry& entry = entries[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return entry.displayName();
        case Qt::ToolTipRole: return entry.bundleID;
        default: return {};
        }
    }
    void reset(std::vector<BlockedAppEntry> next)
    {
        if (next == entries) return;
        beginResetModel();
        entries = std::move(next);
        endResetModel();
    }
};

struct ExcludedApplicationsSection::State {
    Subscription subscription;
    // The row whose remove button the pointer is over, and the one held down.
    int hoveredRemove = -1;
    int pressedRemove = -1;
};

namespace {

QRect removeRectIn(const QRect& row)
{
    constexpr int side = ExcludedApplicationsSection::kRemoveSide;
    return {row.right() - side - 4, row.center().y() - side / 2 + 1, side, side};
}

class BlockedAppDelegate final : public QStyledItemDelegate {
public:
    BlockedAppDelegate(const std::vector<BlockedAppEntry>& entries, SourceAppIcon* icons, const int& hovered,
                       const int& pressed, QObject* parent)
        : QStyledItemDelegate(parent), m_entries(entries), m_icons(icons), m_hovered(hovered),
          m_pressed(pressed)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {240, ExcludedApplicationsSection::kRowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.row() >= int(m_entries.size())) return;
        const BlockedAppEntry& entry = m_entries[std::size_t(index.row())];
        const auto* view = qobject_cast<const QWidget*>(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect;
        if (option.state & QStyle::State_Selected && view->hasFocus()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(accent(*view), 0.14));
            painter->drawRoundedRect(QRectF(row).adjusted(0, 1, 0, -1), 6, 6);
        }

        constexpr int side = ExcludedApplicationsSection::kIconSide;
        const QRectF icon(row.left() + 4, row.center().y() - side / 2.0, side, side);
        QPainterPath tile;
        tile.addRoundedRect(icon, 5, 5);
        const bool dark = view->palette().color(QPalette::Window).lightness() < 128;
        std::optional<QImage> image;
        if (m_icons)
            image = m_icons->cachedBitmap(entry.sourceApp(), side, dark, SourceAppIcon::fillTileZoom);
        if (image && !image->isNull()) {
            painter->save();
            painter->setClipPath(tile);
            painter->drawImage(icon, *image);
            painter->restore();
        } else {
            painter->fillPath(tile, withOpacity(secondary(*view), 0.55));
            QFont letter;
            letter.setPixelSize(12);
            letter.setWeight(QFont::Medium);
            painter->setFont(letter);
            painter->setPen(Qt::white);
            painter->drawText(icon, Qt::AlignCenter, excluded_apps::tileLetter(entry));
        }

        const QRect remove = removeRectIn(row);
        const QRectF text(icon.right() + 10, row.top() + 2, remove.left() - 8 - icon.right() - 10,
                          row.height() - 4);
        const std::optional<QString> second = excluded_apps::secondLine(entry);
        const QFontMetrics body(bodyFont());
        const QFontMetrics caption(captionFont());
        painter->setPen(primary(*view));
        painter->setFont(bodyFont());
        const double firstHeight = body.height();
        const double total = firstHeight + (second ? 2 + caption.height() : 0);
        const double top = text.center().y() - total / 2;
        painter->drawText(QRectF(text.left(), top, text.width(), firstHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          body.elidedText(entry.displayName(), Qt::ElideRight, int(text.width())));
        if (second) {
            painter->setPen(secondary(*view));
            painter->setFont(captionFont());
            painter->drawText(QRectF(text.left(), top + firstHeight + 2, text.width(), caption.height()),
                              Qt::AlignLeft | Qt::AlignVCenter,
                              caption.elidedText(*second, Qt::ElideMiddle, int(text.width())));
        }

        // The remove button: a minus in a filled circle over the hover tint.
        const double tint = m_pressed == index.row() ? 0.14 : (m_hovered == index.row() ? 0.07 : 0);
        if (tint > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(primary(*view), tint));
            painter->drawRoundedRect(QRectF(remove), 6, 6);
        }
        const QRectF disc = QRectF(remove).adjusted(4, 4, -4, -4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(secondary(*view));
        painter->drawEllipse(disc);
        painter->setPen(QPen(view->palette().color(QPalette::Base), 1.6, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(disc.left() + 4, disc.center().y()),
                          QPointF(disc.right() - 4, disc.center().y()));
        painter->restore();
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip && removeRectIn(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), m_removeTip, view);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    void setRemoveTip(const QString& tip) { m_removeTip = tip; }

private:
    const std::vector<BlockedAppEntry>& m_entries;
    SourceAppIcon* m_icons;
    const int& m_hovered;
    const int& m_pressed;
    QString m_removeTip;
};

} // namespace

ExcludedApplicationsSection::ExcludedApplicationsSection(ExcludedApplicationsDeps deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_state(std::make_unique<State>())
{
    const Localizer& texts = m_deps.texts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    m_mode = captionLabel({}, this);
    m_mode->setObjectName(QStringLiteral("excludedAppsMode"));
    layout->addWidget(m_mode);
    m_empty = captionLabel(texts.string(QStringLiteral("appfilter.empty")), this);
    m_empty->setObjectName(QStringLiteral("excludedAppsEmpty"));
    layout->addWidget(m_empty);

    m_model = new Model;
    m_model->setParent(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("excludedAppsList"));
    m_list->setModel(m_model);
    SourceAppIcon* icons = m_deps.requests.appIcons();
    auto* delegate = new BlockedAppDelegate(m_model->entries, icons, m_state->hoveredRemove,
                                            m_state->pressedRemove, m_list);
    delegate->setRemoveTip(texts.string(QStringLiteral("appfilter.remove")));
    m_list->setItemDelegate(delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setAccessibleName(texts.string(QStringLiteral("privacy.excludedApps")));
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    layout->addWidget(m_list);
    if (icons)
        connect(icons, &SourceAppIcon::bitmapReady, m_list->viewport(),
                [viewport = m_list->viewport()] { viewport->update(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kSpacing);
    auto* add = new QPushButton(texts.string(QStringLiteral("appfilter.addApp")), this);
    add->setObjectName(QStringLiteral("excludedAppsAdd"));
    connect(add, &QPushButton::clicked, this, &ExcludedApplicationsSection::addFromPicker);
    add->setVisible(m_deps.requests.offers(HistorySettingsPart::applicationPicker));
    m_add = add;
    auto* frontmost = new QPushButton(texts.string(QStringLiteral("appfilter.addFrontmost")), this);
    frontmost->setObjectName(QStringLiteral("excludedAppsAddFrontmost"));
    connect(frontmost, &QPushButton::clicked, this, &ExcludedApplicationsSection::addFrontmost);
    frontmost->setVisible(offersFrontmost());
    m_addFrontmost = frontmost;
    buttons->addWidget(add);
    buttons->addWidget(frontmost);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_state->subscription = m_deps.settings.subscribe<ClipboardCaptureSettings>(
        [this](const ClipboardCaptureSettings&, const ClipboardCaptureSettings&) { refresh(); });
    refresh();
    refreshFrontmost();
}

ExcludedApplicationsSection::~ExcludedApplicationsSection() = default;

void ExcludedApplicationsSection::refresh()
{
    const ClipboardCaptureSettings& settings = m_deps.settings.current<ClipboardCaptureSettings>();
    // Shown as stored: the section offers no choice of mode and never rewrites it.
    m_mode->setText(m_deps.texts.string(settings.mode == CaptureConfig::Mode::whitelist
                                            ? QStringLiteral("appfilter.mode.whitelist.desc")
                                            : QStringLiteral("appfilter.mode.blacklist.desc")));
    m_model->reset(settings.blockedApps);
    const int rows = int(m_model->entries.size());
    m_empty->setVisible(rows == 0);
    m_list->setVisible(rows > 0);
    m_list->setFixedHeight(std::min(rows, kVisibleRows) * kRowHeight + 2);
    m_list->viewport()->update();
}

QRect ExcludedApplicationsSection::removeButtonRect(int row) const
{
    return removeRectIn(m_list->visualRect(m_model->index(row)));
}

void ExcludedApplicationsSection::write(std::vector<BlockedAppEntry> list)
{
    m_deps.settings.set(&ClipboardCaptureSettings::blockedApps, std::move(list));
}

void ExcludedApplicationsSection::insert(const BlockedAppEntry& entry)
{
    // A listed application is neither added twice nor moved.
    if (auto next =
            excluded_apps::adding(m_deps.settings.current<ClipboardCaptureSettings>().blockedApps, entry))
        write(std::move(*next));
}

void ExcludedApplicationsSection::remove(const BlockedAppEntry& entry)
{
    write(excluded_apps::removing(m_deps.settings.current<ClipboardCaptureSettings>().blockedApps, entry));
}

void ExcludedApplicationsSection::addFromPicker()
{
    if (!m_deps.requests.offers(HistorySettingsPart::applicationPicker)) return;
    const QPointer<ExcludedApplicationsSection> self(this);
    m_deps.requests.pickApplication(this, [self](std::optional<BlockedAppEntry> entry) {
        if (self && entry) self->insert(*entry);
    });
}

void ExcludedApplicationsSection::addFrontmost()
{
    if (!offersFrontmost()) return;
    if (auto entry = m_deps.requests.frontmostApp()) insert(*entry);
    refreshFrontmost();
}

void ExcludedApplicationsSection::refreshFrontmost()
{
    if (offersFrontmost()) m_addFrontmost->setEnabled(m_deps.requests.frontmostApp().has_value());
}

void ExcludedApplicationsSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshFrontmost();
}

bool ExcludedApplicationsSection::event(QEvent* event)
{
    // The application in front changes while the settings window is away; the window's activation
    // reaches every widget in it.
    if (event->type() == QEvent::WindowActivate) refreshFrontmost();
    return QWidget::event(event);
}

bool ExcludedApplicationsSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_list->currentIndex();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && current.isValid() &&
            current.row() < int(m_model->entries.size())) {
            const int row = current.row();
            const BlockedAppEntry entry = m_model->entries[std::size_t(row)];
            remove(entry);
            // The keyboard stays in the list, on the row that took the removed one's place.
            if (m_model->rowCount({}) > 0)
                m_list->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount({}) - 1)));
            else
                m_add->setFocus();
            return true;
        }
        return false;
    }
    if (watched != m_list->viewport()) return QWidget::eventFilter(watched, event);
    auto rowUnder = [this](const QPoint& point) {
        const QModelIndex index = m_list->indexAt(point);
        return index.isValid() && removeButtonRect(index.row()).contains(point) ? index.row() : -1;
    };
    switch (event->type()) {
    case QEvent::MouseMove: {
        const int row = rowUnder(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (row != m_state->hoveredRemove) {
            m_state->hoveredRemove = row;
            m_list->viewport()->update();
        }
        return false;
    }
    case QEvent::Leave:
        m_state->hoveredRemove = -1;
        m_list->viewport()->update();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = rowUnder(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || row < 0) return false;
        m_state->pressedRemove = row;
        m_list->viewport()->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int pressed = std::exchange(m_state->pressedRemove, -1);
        if (pressed < 0) return false;
        m_list->viewport()->update();
        // A press moved off the button before the release removes nothing.
        if (rowUnder(mouse->position().toPoint()) == pressed && pressed < int(m_model->entries.size())) {
            const BlockedAppEntry entry = m_model->entries[std::size_t(pressed)];
            remove(entry);
        }
        return true;
    }
    default: return false;
    }
}

} // namespace tulvo
