#include "settingswindow/SettingsRootView.h"

#include "localization/Localization.h"
#include "settingswindow/SettingsCloseButton.h"
#include "settingswindow/SettingsHeaderTitle.h"
#include "settingswindow/SettingsKit.h"
#include "settingswindow/SettingsNavigator.h"
#include "settingswindow/SettingsSearchIndex.h"
#include "settingswindow/SettingsWindowDeps.h"
#include "ui/PanelTheme.h"
#include "ui/SymbolRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tulvo {

using namespace settingskit;

namespace {

constexpr int kSectionRole = Qt::UserRole + 1;
constexpr int kTargetRole = Qt::UserRole + 2;
constexpr int kBreadcrumbRole = Qt::UserRole + 3;
// What the sidebar's search field needs around its placeholder: the column's margins, the field's
// frame and text margins, and the magnifying glass and clear button beside the text.
constexpr int kSearchFieldChrome = 16 + 8 + 2 * 22 + 4;
// The sidebar widens for a longer placeholder up to this, beyond which it elides.
constexpr int kSidebarMaxWidth = 240;

// Empty header space that moves the window when dragged.
class DragArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};

class SidebarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {160, 30}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QWidget*>(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const QRectF box = QRectF(option.rect).adjusted(0, 1, 0, -1);
        if (selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(accent(*view));
            painter->drawRoundedRect(box, 6, 6);
        } else if (option.state & QStyle::State_MouseOver) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(primary(*view), 0.07));
            painter->drawRoundedRect(box, 6, 6);
        }
        if ((option.state & QStyle::State_HasFocus) && view->hasFocus())
            paintFocusRing(*painter, box.adjusted(1, 1, -1, -1), 6,
                           selected ? QColor(Qt::white) : accent(*view));
        const QColor ink = selected ? QColor(Qt::white) : primary(*view);
        const auto section = SettingsSection(index.data(kSectionRole).toInt());
        Symbols::paint(*painter, QRectF(box.left() + 8, box.center().y() - 7, 18, 14), symbolName(section),
                       ink, symbolRotation(section));
        painter->setPen(ink);
        painter->setFont(bodyFont());
        painter->drawText(box.adjusted(8 + 18 + 9, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

class ResultDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {300, 46}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto* view = qobject_cast<const QWidget*>(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option.rect).adjusted(0, 1, 0, -1);
        double tint = 0;
        if (option.state & QStyle::State_MouseOver) tint = 0.07;
        if (option.state & QStyle::State_Selected) tint = 0.10;
        if (tint > 0) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(withOpacity(primary(*view), tint));
            painter->drawRoundedRect(box, 8, 8);
        }
        const auto section = SettingsSection(index.data(kSectionRole).toInt());
        Symbols::paint(*painter, QRectF(box.left() + 10, box.center().y() - 7, 20, 14), symbolName(section),
                       secondary(*view), symbolRotation(section));
        const QRectF text = box.adjusted(10 + 20 + 10, 6, -30, -6);
        painter->setPen(primary(*view));
        painter->setFont(bodyFont());
        painter->drawText(text, Qt::AlignTop | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        painter->setPen(secondary(*view));
        painter->setFont(captionFont());
        painter->drawText(text, Qt::AlignBottom | Qt::AlignLeft, index.data(kBreadcrumbRole).toString());
        Symbols::paint(*painter, QRectF(box.right() - 22, box.center().y() - 5, 10, 10),
                       QStringLiteral("chevron.right"), withOpacity(primary(*view), 0.35));
        painter->restore();
    }
};

} // namespace

SettingsRootView::SettingsRootView(SettingsWindowDeps& deps, QWidget* parent)
    : QWidget(parent), m_deps(deps), m_navigator(std::make_unique<SettingsNavigator>(deps.mainQueue))
{
    setObjectName(QStringLiteral("settingsRoot"));
    setFocusPolicy(Qt::ClickFocus);
    build();
    connect(m_navigator.get(), &SettingsNavigator::historyFlagsChanged, this, [this] { refreshHeader(); });
    // Every change of location goes into the history.
    auto locationChanged = [this] {
        m_navigator->recordHistory();
        refreshContent();
    };
    connect(m_navigator.get(), &SettingsNavigator::selectionChanged, this, locationChanged);
    connect(m_navigator.get(), &SettingsNavigator::clipboardSubTabChanged, this,
            [this] { m_navigator->recordHistory(); });
    connect(m_navigator.get(), &SettingsNavigator::translationSubTabChanged, this,
            [this] { m_navigator->recordHistory(); });
    connect(&m_deps.localization, &LocalizationManager::languageChanged, this, [this] { retranslate(); });
    m_navigator->recordHistory();
}

SettingsRootView::~SettingsRootView()
{
    // Pages hold the navigator; they go first.
    for (auto& [section, page] : m_pages)
        delete page.data();
}

void SettingsRootView::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: its own close button, back and forward over a drag area, and the title in the middle.
    auto* header = new QWidget(this);
    header->setFixedHeight(30 + 14 + 8);
    auto* headerRow = new QHBoxLayout(header);
    // 20 to the close button's disc, whose clickable square reaches 6 beyond it.
    headerRow->setContentsMargins(20 - SettingsCloseButton::kHitGrowth, 14, 20, 8);
    headerRow->setSpacing(12);
    m_close = new SettingsCloseButton(header);
    m_close->setObjectName(QStringLiteral("settingsClose"));
    connect(m_close, &QAbstractButton::clicked, this, &SettingsRootView::closeRequested);
    headerRow->addWidget(m_close);
    auto* history = new QHBoxLayout;
    history->setSpacing(2);
    m_back = new SettingsHoverButton(header, 6);
    m_back->setSymbol(QStringLiteral("chevron.left"));
    m_back->setFixedSize(24, 22);
    connect(m_back, &QAbstractButton::clicked, m_navigator.get(), &SettingsNavigator::goBack);
    m_forward = new SettingsHoverButton(header, 6);
    m_forward->setSymbol(QStringLiteral("chevron.right"));
    m_forward->setFixedSize(24, 22);
    connect(m_forward, &QAbstractButton::clicked, m_navigator.get(), &SettingsNavigator::goForward);
    history->addWidget(m_back);
    history->addWidget(m_forward);
    headerRow->addLayout(history);
    auto* dragLeft = new DragArea(header);
    headerRow->addWidget(dragLeft, 1);
    m_title = new SettingsHeaderTitle(m_deps.target.product, m_deps.settings, m_deps.localization,
                                      m_deps.clock, header);
    headerRow->addWidget(m_title);
    auto* dragRight = new DragArea(header);
    headerRow->addWidget(dragRight, 1);
    headerRow->addSpacing(50);
    outer->addWidget(header);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    outer->addWidget(line);

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    outer->addLayout(body, 1);

    // Sidebar.
    auto* sidebarColumn = new QWidget(this);
    sidebarColumn->setFixedWidth(kSidebarWidth);
    auto* sidebarLayout = new QVBoxLayout(sidebarColumn);
    sidebarLayout->setContentsMargins(8, 8, 8, 10);
    sidebarLayout->setSpacing(8);
    m_search = new QLineEdit(sidebarColumn);
    m_search->setClearButtonEnabled(true);
    m_search->setObjectName(QStringLiteral("settingsSearch"));
    m_search->addAction(
        QIcon(QPixmap::fromImage(Symbols::image(QStringLiteral("magnifyingglass"), 12, devicePixelRatioF(),
                                                palette().color(QPalette::PlaceholderText)))),
        QLineEdit::LeadingPosition);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        refreshSidebar();
        refreshContent();
    });
    // Escape in the field empties it and gives up the focus.
    m_search->installEventFilter(this);
    sidebarLayout->addWidget(m_search);

    m_sidebar = new QListWidget(sidebarColumn);
    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebar->setItemDelegate(new SidebarDelegate(m_sidebar));
    m_sidebar->setMouseTracking(true);
    m_sidebar->setSpacing(1);
    m_sidebar->viewport()->setAutoFillBackground(false);
    m_sidebar->setAutoFillBackground(false);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_refreshingSidebar || row < 0) return;
        const auto section = SettingsSection(m_sidebar->item(row)->data(kSectionRole).toInt());
        m_search->clear();
        m_navigator->setSelection(section);
    });
    // A click on the selected row while searching brings its page back.
    connect(m_sidebar, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (m_search->text().isEmpty()) return;
        m_search->clear();
        m_navigator->setSelection(SettingsSection(item->data(kSectionRole).toInt()));
    });
    sidebarLayout->addWidget(m_sidebar, 1);

    auto* footLine = new QFrame(sidebarColumn);
    footLine->setFrameShape(QFrame::HLine);
    footLine->setForegroundRole(QPalette::Mid);
    sidebarLayout->addWidget(footLine);
    m_quit = new SettingsHoverButton(sidebarColumn, 6);
    m_quit->setObjectName(QStringLiteral("settingsQuit"));
    m_quit->setTextColorRole(true);
    m_quit->setFont(bodyFont());
    connect(m_quit, &QAbstractButton::clicked, this, [this] { m_deps.requests.quitApplication(); });
    sidebarLayout->addWidget(m_quit, 0, Qt::AlignHCenter);
    body->addWidget(sidebarColumn);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setForegroundRole(QPalette::Mid);
    body->addWidget(divider);

    // Page area: the pages, or the search results.
    m_stack = new QStackedWidget(this);
    m_resultsPane = new QWidget(m_stack);
    auto* resultsLayout = new QVBoxLayout(m_resultsPane);
    resultsLayout->setContentsMargins(12, 12, 12, 12);
    m_results = new QListWidget(m_resultsPane);
    m_results->setObjectName(QStringLiteral("settingsSearchResults"));
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setItemDelegate(new ResultDelegate(m_results));
    m_results->setMouseTracking(true);
    m_results->viewport()->setAutoFillBackground(false);
    m_results->setAutoFillBackground(false);
    connect(m_results, &QListWidget::itemClicked, this, &SettingsRootView::openResultItem);
    connect(m_results, &QListWidget::itemActivated, this, &SettingsRootView::openResultItem);
    resultsLayout->addWidget(m_results);
    m_noResults = new QLabel(m_resultsPane);
    m_noResults->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_noResults->setContentsMargins(0, 60, 0, 0);
    m_noResults->setForegroundRole(QPalette::PlaceholderText);
    resultsLayout->addWidget(m_noResults, 1);
    m_stack->addWidget(m_resultsPane);
    body->addWidget(m_stack, 1);

    // Tab order: search, sections, then the page.
    setTabOrder(m_search, m_sidebar);
    retranslate();
}

void SettingsRootView::retranslate()
{
    const auto& texts = m_deps.localization;
    m_title->retranslate();
    m_close->setToolTip(texts.string(QStringLiteral("settings.close")));
    m_close->setAccessibleName(texts.string(QStringLiteral("settings.close")));
    m_back->setToolTip(texts.string(QStringLiteral("settings.back")));
    m_back->setAccessibleName(texts.string(QStringLiteral("settings.back")));
    m_forward->setToolTip(texts.string(QStringLiteral("settings.forward")));
    m_forward->setAccessibleName(texts.string(QStringLiteral("settings.forward")));
    m_search->setPlaceholderText(texts.string(QStringLiteral("settings.search.placeholder")));
    // A language whose placeholder is longer than the usual sidebar holds gets a wider sidebar.
    const int placeholderWidth = m_search->fontMetrics().horizontalAdvance(m_search->placeholderText());
    m_search->parentWidget()->setFixedWidth(
        std::clamp(placeholderWidth + kSearchFieldChrome, kSidebarWidth, kSidebarMaxWidth));
    m_search->setAccessibleName(texts.string(QStringLiteral("settings.search.placeholder")));
    // The field's own icon buttons: the clear button, and the magnifying glass.
    for (auto* button : m_search->findChildren<QToolButton*>()) {
        const bool clear =
            button->defaultAction() && button->defaultAction()->objectName().contains(u"clear");
        button->setAccessibleName(clear ? texts.string(QStringLiteral("settings.search.clear"))
                                        : texts.string(QStringLiteral("settings.search.placeholder")));
    }
    m_sidebar->setAccessibleName(texts.string(QStringLiteral("settings.sections")));
    m_results->setAccessibleName(texts.string(QStringLiteral("settings.search.results")));
    m_quit->setText(texts.string(QStringLiteral("general.quit")));
    m_quit->setToolTip(texts.string(QStringLiteral("general.quit.help")));
    m_quit->setAccessibleName(texts.string(QStringLiteral("general.quit")));
    m_noResults->setText(texts.string(QStringLiteral("settings.search.noResults")));
    // Pages are built with their texts: drop them, the shown one is built again at once.
    for (auto& [section, page] : m_pages) {
        if (page) {
            m_stack->removeWidget(page);
            page->deleteLater();
        }
    }
    m_pages.clear();
    refreshSidebar();
    refreshHeader();
    refreshContent();
}

void SettingsRootView::registerPage(SettingsSection section, PageBuilder builder)
{
    m_builders[section] = std::move(builder);
    refreshSidebar();
    refreshContent();
}

void SettingsRootView::addContribution(SettingsPageContribution contribution)
{
    if (contribution.page) registerPage(contribution.section, contribution.page);
    m_contributions.push_back(std::move(contribution));
}

std::vector<SettingsPageContribution::GroupBuilder>
SettingsRootView::contributedGroups(SettingsSection section) const
{
    std::vector<SettingsPageContribution::GroupBuilder> groups;
    for (const SettingsPageContribution& contribution : m_contributions) {
        if (contribution.section == section && contribution.group) groups.push_back(contribution.group);
    }
    return groups;
}

std::optional<SettingsPageContribution::SubPageBuilder>
SettingsRootView::contributedSubPage(ClipboardSubTab tab) const
{
    const auto found =
        std::ranges::find_if(m_contributions, [tab](const SettingsPageContribution& contribution) {
            return contribution.section == SettingsSection::clipboard &&
                   contribution.clipboardSubTab == tab && contribution.subPage;
        });
    if (found == m_contributions.end()) return std::nullopt;
    const SettingsTarget target{SettingsSection::clipboard, tab, std::nullopt, std::nullopt, std::nullopt};
    if (found->placeOffered && !found->placeOffered(target)) return std::nullopt;
    return found->subPage;
}

bool SettingsRootView::sectionShown(SettingsSection section) const
{
    // Privacy has no row but shows the about page.
    const SettingsSection page = section == SettingsSection::privacy ? SettingsSection::about : section;
    if (!m_builders.contains(page)) return false;
    const auto feature = requiredFeature(page);
    return !feature || m_deps.features.has(*feature);
}

std::vector<SettingsSection> SettingsRootView::sidebarSections() const
{
    std::vector<SettingsSection> sections;
    for (SettingsSection section : kMainSettingsSections) {
        if (sectionShown(section)) sections.push_back(section);
    }
    return sections;
}

void SettingsRootView::refreshSidebar()
{
    m_refreshingSidebar = true;
    const auto sections = sidebarSections();
    if (m_sidebar->count() != int(sections.size())) {
        m_sidebar->clear();
        for (SettingsSection section : sections) {
            auto* item = new QListWidgetItem(m_sidebar);
            item->setData(kSectionRole, int(section));
        }
    }
    int selectedRow = -1;
    for (int row = 0; row < m_sidebar->count(); ++row) {
        auto* item = m_sidebar->item(row);
        const auto section = SettingsSection(item->data(kSectionRole).toInt());
        const QString title = m_deps.localization.string(titleKey(section));
        item->setText(title);
        item->setData(Qt::AccessibleTextRole, title);
        if (section == m_navigator->selection()) selectedRow = row;
    }
    // While searching, and on the privacy page, no row is drawn as selected.
    if (!m_search->text().isEmpty()) selectedRow = -1;
    m_sidebar->setCurrentRow(selectedRow);
    if (selectedRow < 0) m_sidebar->clearSelection();
    m_refreshingSidebar = false;
}

void SettingsRootView::refreshHeader()
{
    m_back->setEnabled(m_navigator->canGoBack());
    m_forward->setEnabled(m_navigator->canGoForward());
}

QString SettingsRootView::searchQuery() const
{
    return m_search->text();
}

void SettingsRootView::setSearchQuery(const QString& query)
{
    m_search->setText(query);
}

std::vector<SettingsSearchEntry> SettingsRootView::searchEntries() const
{
    SettingsSearchScope scope;
    scope.target = m_deps.target;
    scope.features = m_deps.features;
    scope.commands = m_deps.commands;
    scope.sectionShown = [this](SettingsSection section) { return sectionShown(section); };
    scope.targetShown = [this](const SettingsTarget& target) {
        return std::ranges::all_of(m_contributions, [&target](const SettingsPageContribution& contribution) {
            return contribution.section != target.section || !contribution.placeOffered ||
                   contribution.placeOffered(target);
        });
    };
    return settingsSearchEntries(m_deps.localization, m_contributions, scope);
}

void SettingsRootView::openSearchResult(const SettingsTarget& target)
{
    m_search->clear();
    m_navigator->open(target);
}

void SettingsRootView::cycleSection(bool backward)
{
    const auto sections = sidebarSections();
    if (sections.empty()) return;
    const auto found = std::find(sections.begin(), sections.end(), m_navigator->selection());
    if (found == sections.end()) {
        m_navigator->setSelection(sections.front());
        return;
    }
    const auto n = std::ptrdiff_t(sections.size());
    const auto i = found - sections.begin();
    m_navigator->setSelection(sections[std::size_t(backward ? (i + n - 1) % n : (i + 1) % n)]);
}

QWidget* SettingsRootView::currentPage() const
{
    if (!m_search->text().isEmpty()) return nullptr;
    return m_stack->currentWidget() == m_resultsPane ? nullptr : m_stack->currentWidget();
}

void SettingsRootView::refreshResults()
{
    m_results->clear();
    const auto matches = matchingEntries(m_search->text(), searchEntries());
    for (std::size_t index = 0; index < matches.size(); ++index) {
        auto* item = new QListWidgetItem(matches[index].title, m_results);
        item->setData(kSectionRole, int(matches[index].target.section));
        item->setData(kTargetRole, int(index));
        const QString crumb = breadcrumb(matches[index].target, m_deps.localization);
        item->setData(kBreadcrumbRole, crumb);
        item->setData(Qt::AccessibleTextRole, matches[index].title + QStringLiteral(", ") + crumb);
    }
    m_results->setVisible(!matches.empty());
    m_noResults->setVisible(matches.empty());
}

void SettingsRootView::refreshContent()
{
    refreshSidebar();
    if (!m_search->text().isEmpty()) {
        refreshResults();
        m_stack->setCurrentWidget(m_resultsPane);
        return;
    }
    SettingsSection section = m_navigator->selection();
    const SettingsSection pageSection =
        section == SettingsSection::privacy ? SettingsSection::about : section;
    if (!sectionShown(pageSection)) {
        // An empty pane; the no-match line keeps its text for the next search.
        m_stack->setCurrentWidget(m_resultsPane);
        m_results->clear();
        m_results->hide();
        m_noResults->hide();
        return;
    }
    // Privacy and about share a builder but not a page: privacy leaves out the double-tap line.
    QPointer<QWidget>& page = m_pages[section];
    if (!page) {
        page = m_builders[pageSection](*this, section);
        m_stack->addWidget(page);
    }
    m_stack->setCurrentWidget(page);
    keepQuitAfter(page);
}

void SettingsRootView::keepQuitAfter(QWidget* page)
{
    // Tab goes from the sections through the page shown, and Quit is the stop after its last
    // control, whatever order the pages and their contents were made in.
    QWidget* last = nullptr;
    for (QWidget* next = m_sidebar->nextInFocusChain(); next != m_sidebar; next = next->nextInFocusChain())
        if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus)) last = next;
    if (last) setTabOrder(last, m_quit);
}

void SettingsRootView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT closeRequested();
        return;
    }
    // Ctrl+F from anywhere in the window that does not take it itself: the search, ready to type over.
    if (event->matches(QKeySequence::Find)) {
        m_search->setFocus(Qt::ShortcutFocusReason);
        m_search->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsRootView::openResultItem(QListWidgetItem* item)
{
    if (!item) return;
    const auto index = item->data(kTargetRole).toInt();
    const auto entries = matchingEntries(m_search->text(), searchEntries());
    if (index >= 0 && std::size_t(index) < entries.size())
        openSearchResult(entries[std::size_t(index)].target);
}

bool SettingsRootView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_search || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Escape:
        m_search->clear();
        setFocus();
        return true;
    // From the field the keyboard goes on into the results: Down steps in, Return opens the first.
    case Qt::Key_Down:
        if (m_search->text().isEmpty() || m_results->count() == 0) return false;
        m_results->setCurrentRow(0);
        m_results->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_search->text().isEmpty()) return false;
        openResultItem(m_results->item(0));
        return true;
    default: return false;
    }
}

void SettingsRootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the window comes up the keyboard starts at the sections, never on a control left
    // focused last time, where an arrow key would change a setting unseen. A search left typed keeps
    // it: the sections, with no row current then, would take their first row and end the search.
    if (m_search->text().isEmpty())
        m_sidebar->setFocus();
    else
        m_search->setFocus();
}

} // namespace tulvo
