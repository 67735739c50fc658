#include "panelsettings/ConditionEditors.h"

#include "localization/Localizer.h"
#include "settings/ExcludedApplications.h"
#include "settingswindow/MenuPill.h"
#include "settingswindow/SettingsKit.h"
#include "ui/PanelTheme.h"
#include "ui/SourceAppIcon.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tulvo {

// --- Chip flow

ChipFlow::ChipFlow(int spacing, QWidget* parent) : QLayout(parent), m_chipSpacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ChipFlow::~ChipFlow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

ChipArrangement ChipFlow::arrange(const std::vector<QSize>& sizes, int width, int spacing)
{
    ChipArrangement result;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    int widest = 0;
    for (const QSize& size : sizes) {
        // A chip that does not fit starts a new row, unless it is the row's first.
        if (x > 0 && x + size.width() > width) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        result.slots.emplace_back(x, y);
        rowHeight = std::max(rowHeight, size.height());
        widest = std::max(widest, x + size.width());
        x += size.width() + spacing;
    }
    result.size = QSize(widest, y + rowHeight);
    return result;
}

void ChipFlow::addItem(QLayoutItem* item)
{
    m_items.push_back(item);
}

QLayoutItem* ChipFlow::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ChipFlow::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

std::vector<QSize> ChipFlow::itemSizes() const
{
    std::vector<QSize> sizes;
    sizes.reserve(m_items.size());
    for (QLayoutItem* item : m_items)
        sizes.push_back(item->isEmpty() ? QSize(0, 0) : item->sizeHint());
    return sizes;
}

QSize ChipFlow::sizeHint() const
{
    return arrange(itemSizes(), std::numeric_limits<int>::max(), m_chipSpacing).size;
}

QSize ChipFlow::minimumSize() const
{
    // Never narrower than the widest chip, which sits on a row of its own at any width.
    QSize size;
    for (const QSize& item : itemSizes())
        size = size.expandedTo(item);
    return size;
}

int ChipFlow::heightForWidth(int width) const
{
    return arrange(itemSizes(), width, m_chipSpacing).size.height();
}

void ChipFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const ChipArrangement arrangement = arrange(itemSizes(), rect.width(), m_chipSpacing);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        QLayoutItem* item = m_items.at(i);
        item->setGeometry(
            QRect(rect.topLeft() + arrangement.slots[static_cast<std::size_t>(i)], item->sizeHint()));
    }
}

// --- Count stepper

namespace condition_editors_detail {

// A count no sentence holds by chance: where it lands in the formatted text splits prefix from suffix.
constexpr int kFormatProbe = 987654321;

} // namespace condition_editors_detail

using namespace condition_editors_detail;

CountStepper::CountStepper(const Localizer& texts, const QString& formatKey, int minimum, int maximum,
                           int step, QWidget* parent)
    : QSpinBox(parent)
{
    setRange(minimum, maximum);
    setSingleStep(step);
    // Typing reports once the count is complete (Return or leaving the field); the arrows at once.
    setKeyboardTracking(false);
    const QString sentence = texts.text(formatKey, kFormatProbe);
    const QString probe = QString::number(kFormatProbe);
    if (const qsizetype at = sentence.indexOf(probe); at >= 0) {
        setPrefix(sentence.left(at));
        setSuffix(sentence.mid(at + probe.size()));
    }
    setAccessibleName(texts.text(formatKey, minimum));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QSpinBox::valueChanged, this, &CountStepper::stepped);
}

void CountStepper::setCount(std::int64_t count)
{
    const QSignalBlocker quiet(this);
    setValue(static_cast<int>(std::clamp<std::int64_t>(count, minimum(), maximum())));
}

// --- Date range

DateRangeEditor::DateRangeEditor(const Localizer& texts, DateRangeRule range,
                                 std::function<void(const DateRangeRule&)> update, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_range(std::move(range)), m_update(std::move(update))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_pill = new MenuPill({}, std::nullopt, std::nullopt, this);
    m_menu = new QMenu(this);
    // A menu is a window of its own: it takes the settings window's look only when told to.
    m_menu->setAttribute(Qt::WA_WindowPropagation);
    m_pill->setMenu(m_menu);
    for (Mode mode : {Mode::today, Mode::lastDays, Mode::olderThanDays}) {
        QAction* action = m_menu->addAction(texts.string(labelKey(mode)));
        // Every choice is reported, the current mode's too.
        connect(action, &QAction::triggered, this, [this, mode] {
            if (m_update) m_update(choosing(mode, m_range));
        });
        m_modes.push_back(action);
    }
    m_stepper =
        new CountStepper(texts, QStringLiteral("editor.daysCount"), kMinimumDays, kMaximumDays, 1, this);
    connect(m_stepper, &CountStepper::stepped, this, &DateRangeEditor::stepTo);
    layout->addWidget(m_pill);
    layout->addWidget(m_stepper);
    layout->addStretch(1);
    sync();
}

void DateRangeEditor::setRange(const DateRangeRule& range)
{
    if (range == m_range) return;
    m_range = range;
    sync();
}

DateRangeEditor::Mode DateRangeEditor::modeOf(const DateRangeRule& range)
{
    if (std::holds_alternative<DateRangeRule::LastDays>(range.value)) return Mode::lastDays;
    if (std::holds_alternative<DateRangeRule::OlderThanDays>(range.value)) return Mode::olderThanDays;
    return Mode::today;
}

QString DateRangeEditor::labelKey(Mode mode)
{
    switch (mode) {
    case Mode::today: return QStringLiteral("daterange.today");
    case Mode::lastDays: return QStringLiteral("daterange.lastDays");
    case Mode::olderThanDays: return QStringLiteral("daterange.olderThanDays");
    }
    return {};
}

namespace condition_editors_detail {

std::int64_t dayCount(const DateRangeRule& range)
{
    if (const auto* last = std::get_if<DateRangeRule::LastDays>(&range.value)) return last->days;
    if (const auto* older = std::get_if<DateRangeRule::OlderThanDays>(&range.value)) return older->days;
    return DateRangeEditor::kStartingDays;
}

} // namespace condition_editors_detail

using namespace condition_editors_detail;

DateRangeRule DateRangeEditor::choosing(Mode mode, const DateRangeRule& current)
{
    switch (mode) {
    case Mode::today: return DateRangeRule::today();
    case Mode::lastDays: return DateRangeRule::lastDays(dayCount(current));
    case Mode::olderThanDays: return DateRangeRule::olderThanDays(dayCount(current));
    }
    return current;
}

QAction* DateRangeEditor::modeAction(Mode mode) const
{
    return m_modes.at(static_cast<std::size_t>(mode));
}

void DateRangeEditor::stepTo(int days)
{
    if (!m_update) return;
    switch (modeOf(m_range)) {
    case Mode::today: m_update(m_range); break;
    case Mode::lastDays: m_update(DateRangeRule::lastDays(days)); break;
    case Mode::olderThanDays: m_update(DateRangeRule::olderThanDays(days)); break;
    }
}

void DateRangeEditor::sync()
{
    const Mode mode = modeOf(m_range);
    m_pill->setTitle(m_texts.string(labelKey(mode)));
    m_stepper->setVisible(mode != Mode::today);
    m_stepper->setCount(dayCount(m_range));
}

// --- Application chips

namespace condition_editors_detail {

constexpr int kChipIconSide = 16;
constexpr int kChipRemoveSide = 14;

// The chip's remove button: a small bold cross on the hover tint.
class ChipRemoveButton final : public SettingsHoverButton {
public:
    explicit ChipRemoveButton(QWidget* parent) : SettingsHoverButton(parent, kChipRemoveSide / 2.0)
    {
        setFixedSize(kChipRemoveSide, kChipRemoveSide);
        setTextColorRole(true);
    }
    QSize sizeHint() const override { return {kChipRemoveSide, kChipRemoveSide}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(contentColor(), 1.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QRectF cross = QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5);
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
        paintTint(painter);
    }
};

// The application's icon, or a dashed placeholder when it has none.
class ChipIcon final : public QWidget {
public:
    ChipIcon(SourceAppIcon* icons, SourceApp app, QWidget* parent)
        : QWidget(parent), m_icons(icons), m_app(std::move(app))
    {
        setFixedSize(kChipIconSide, kChipIconSide);
        if (m_icons)
            QObject::connect(m_icons, &SourceAppIcon::bitmapReady, this, [this](const QString& bundleID) {
                if (m_app.bundleID == bundleID) update();
            });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame(rect());
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        std::optional<QImage> image;
        if (m_icons && m_app.bundleID) image = m_icons->cachedBitmap(m_app, kChipIconSide, dark, 1.0);
        if (image && !image->isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(frame, 3, 3);
            painter.setClipPath(clip);
            painter.drawImage(frame, *image);
            return;
        }
        QPen pen(settingskit::secondary(*this), 1.2, Qt::DashLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(frame.adjusted(1.5, 1.5, -1.5, -1.5), 3.5, 3.5);
    }

private:
    QPointer<SourceAppIcon> m_icons;
    SourceApp m_app;
};

class AppChip final : public QWidget {
public:
    AppChip(SourceAppIcon* icons, const AppRef& ref, const QString& removeTip, std::function<void()> remove,
            QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 3, 8, 3);
        layout->setSpacing(5);
        layout->addWidget(new ChipIcon(icons, SourceApp{ref.bundleID, ref.name}, this));
        m_name = new QLabel(ref.displayName(), this);
        m_name->setFont(settingskit::captionFont());
        layout->addWidget(m_name);
        m_remove = new ChipRemoveButton(this);
        m_remove->setToolTip(removeTip);
        m_remove->setAccessibleName(removeTip + QStringLiteral(" ") + ref.displayName());
        QObject::connect(m_remove, &QAbstractButton::clicked, this, std::move(remove));
        layout->addWidget(m_remove);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(settingskit::primary(*this), 0.08));
        const QRectF shape(rect());
        painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    }

private:
    QLabel* m_name = nullptr;
    QAbstractButton* m_remove = nullptr;
};

} // namespace condition_editors_detail

using namespace condition_editors_detail;

AppRefEditor::AppRefEditor(AppPickingDeps deps, std::vector<AppRef> refs,
                           std::function<void(const std::vector<AppRef>&)> update, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps)), m_refs(std::move(refs)), m_update(std::move(update))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_chipArea = new QWidget(this);
    m_flow = new ChipFlow(kChipSpacing, m_chipArea);
    layout->addWidget(m_chipArea);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    const Localizer& texts = m_deps.texts;
    if (m_deps.installed) {
        m_addApp = new QPushButton(texts.string(QStringLiteral("editor.addApp")), this);
        connect(m_addApp, &QPushButton::clicked, this, [this] {
            const QPointer<AppRefEditor> self(this);
            BlockedAppPicker::pickApplication(*m_deps.installed, m_deps.texts, this,
                                              [self](std::optional<BlockedAppEntry> entry) {
                                                  if (self) self->add(entry);
                                              });
        });
        buttons->addWidget(m_addApp);
    }
    if (m_deps.frontmostApp) {
        m_addFrontmost = new QPushButton(texts.string(QStringLiteral("editor.addFrontmost")), this);
        connect(m_addFrontmost, &QPushButton::clicked, this, [this] { add(m_deps.frontmostApp()); });
        buttons->addWidget(m_addFrontmost);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    rebuildChips();
    refreshFrontmost();
}

std::optional<std::vector<AppRef>> AppRefEditor::adding(const std::vector<AppRef>& refs,
                                                        const std::optional<BlockedAppEntry>& entry)
{
    if (!entry) return std::nullopt;
    // Only bundle identifiers are compared: a listed name alone does not stand for the application.
    const bool listed = std::any_of(refs.begin(), refs.end(), [&](const AppRef& ref) {
        return ref.bundleID && *ref.bundleID == entry->bundleID;
    });
    if (listed) return std::nullopt;
    std::vector<AppRef> result = refs;
    result.push_back(AppRef{entry->bundleID, entry->name});
    return result;
}

std::vector<AppRef> AppRefEditor::removing(const std::vector<AppRef>& refs, const AppRef& ref)
{
    std::vector<AppRef> result;
    const QString id = ref.id();
    std::copy_if(refs.begin(), refs.end(), std::back_inserter(result),
                 [&](const AppRef& other) { return other.id() != id; });
    return result;
}

void AppRefEditor::setRefs(const std::vector<AppRef>& refs)
{
    if (refs == m_refs) return;
    m_refs = refs;
    rebuildChips();
}

void AppRefEditor::add(const std::optional<BlockedAppEntry>& entry)
{
    if (auto next = adding(m_refs, entry); next && m_update) m_update(*next);
}

void AppRefEditor::rebuildChips()
{
    // A chip may be going away from inside its own remove button's click: it is deleted later.
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        if (QWidget* chip = item->widget()) {
            chip->hide();
            chip->deleteLater();
        }
        delete item;
    }
    const QString removeTip = m_deps.texts.string(QStringLiteral("editor.removeApp"));
    for (const AppRef& ref : m_refs) {
        auto* chip = new AppChip(
            m_deps.appIcons, ref, removeTip,
            [this, ref] {
                if (m_update) m_update(removing(m_refs, ref));
            },
            m_chipArea);
        m_flow->addWidget(chip);
        chip->show();
    }
    m_chipArea->setVisible(!m_refs.empty());
    m_flow->invalidate();
    updateGeometry();
}

QList<QWidget*> AppRefEditor::chips() const
{
    QList<QWidget*> result;
    for (int i = 0; i < m_flow->count(); ++i)
        if (QWidget* chip = m_flow->itemAt(i)->widget()) result.push_back(chip);
    return result;
}

QAbstractButton* AppRefEditor::addAppButton() const
{
    return m_addApp;
}

QAbstractButton* AppRefEditor::addFrontmostButton() const
{
    return m_addFrontmost;
}

void AppRefEditor::refreshFrontmost()
{
    if (m_addFrontmost) m_addFrontmost->setEnabled(m_deps.frontmostApp().has_value());
}

void AppRefEditor::showEvent(QShowEvent* event)
{
    refreshFrontmost();
    QWidget::showEvent(event);
}

void AppRefEditor::changeEvent(QEvent* event)
{
    // Another application may have come to the front while the window was in the background.
    if (event->type() == QEvent::ActivationChange) refreshFrontmost();
    QWidget::changeEvent(event);
}

} // namespace tulvo
