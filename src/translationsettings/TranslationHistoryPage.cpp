#include "translationsettings/TranslationHistoryPage.h"

#include "core/MainQueue.h"
#include "localization/LanguageDisplayName.h"
#include "localization/Localization.h"
#include "settingswindow/SettingsKit.h"
#include "translationsettings/LineClampedLabel.h"
#include "ui/SymbolRegistry.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tulvo {

namespace history_page_detail {

constexpr int kRowHorizontalPadding = 12;
constexpr int kRowVerticalPadding = 9;
constexpr int kRowSpacing = 5;
constexpr int kPageSpacing = 10;
constexpr int kPagePadding = 20;
constexpr int kPlaceholderPoints = 26;
constexpr double kListRadius = 8;

QString text(const Localizer& texts, const char* key)
{
    return texts.string(QString::fromLatin1(key));
}

QFont sized(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = settingskit::bodyFont();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The row's texts can be selected by dragging, but their context menu and double click are the
// row's: the label offers no menu of its own (the request goes on to the row) and the row watches its
// double clicks.
void selectableInRow(QLabel& label, QObject& row)
{
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.setContextMenuPolicy(Qt::NoContextMenu);
    label.installEventFilter(&row);
}

SettingsHoverButton* iconButton(const QString& symbol, const QString& tooltip, QWidget* parent)
{
    auto* button = new SettingsHoverButton(parent, 5);
    button->setSymbol(symbol);
    button->setFixedSize(20, 18);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The list's card: the label colour at 4 % on a rounded rectangle.
class ListBackground final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = settingskit::primary(*this);
        fill.setAlphaF(0.04f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kListRadius, kListRadius);
    }
};

} // namespace history_page_detail

// ---- Row ----

TranslationHistoryRow::TranslationHistoryRow(TranslationHistoryEntry entry,
                                             TranslationHistoryRequests& requests,
                                             const LocalizationManager& localization,
                                             std::shared_ptr<MainQueue> mainQueue, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_requests(requests), m_localization(localization),
      m_mainQueue(std::move(mainQueue))
{
    using namespace history_page_detail;
    setAttribute(Qt::WA_Hover);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kRowHorizontalPadding, kRowVerticalPadding, kRowHorizontalPadding,
                               kRowVerticalPadding);
    column->setSpacing(kRowSpacing);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_source = new LineClampedLabel(m_entry.source, kMaximumLines, this);
    m_source->setFont(sized(12));
    selectableInRow(*m_source, *this);
    top->addWidget(m_source, 1, Qt::AlignTop);

    m_actions = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    m_open =
        iconButton(QStringLiteral("macwindow"), text(localization, "translate.history.openCard"), m_actions);
    m_copy = iconButton(QStringLiteral("doc.on.doc"), text(localization, "translate.card.copy"), m_actions);
    m_delete = iconButton(QStringLiteral("trash"), text(localization, "common.delete"), m_actions);
    actions->addWidget(m_open);
    actions->addWidget(m_copy);
    actions->addWidget(m_delete);
    top->addWidget(m_actions, 0, Qt::AlignTop);
    column->addLayout(top);

    m_translation = new LineClampedLabel(m_entry.translation, kMaximumLines, this);
    m_translation->setFont(sized(12));
    m_translation->setForegroundRole(QPalette::PlaceholderText);
    selectableInRow(*m_translation, *this);
    column->addWidget(m_translation);

    auto* metaLine = new QHBoxLayout;
    metaLine->setSpacing(6);
    if (m_entry.isWord) {
        m_wordSymbol = new QLabel(this);
        m_wordSymbol->setPixmap(QPixmap::fromImage(
            Symbols::image(QStringLiteral("book"), 9, devicePixelRatioF(), settingskit::secondary(*this))));
        metaLine->addWidget(m_wordSymbol);
    }
    m_meta = new QLabel(meta(m_entry, localization), this);
    m_meta->setFont(sized(10));
    m_meta->setForegroundRole(QPalette::PlaceholderText);
    metaLine->addWidget(m_meta);
    metaLine->addStretch();
    column->addLayout(metaLine);

    connect(m_open, &QAbstractButton::clicked, this, [this] { openCard(); });
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copy(m_entry.translation); });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (onDelete) onDelete();
    });
    refreshActions();
}

TranslationHistoryRow::~TranslationHistoryRow() = default;

QString TranslationHistoryRow::meta(const TranslationHistoryEntry& entry,
                                    const LocalizationManager& localization)
{
    const QLocale locale = LanguageDisplayName::uiLocale(localization);
    return LanguageDisplayName::pair(entry.sourceLanguage, entry.targetLanguage, locale) +
           QStringLiteral(" \u00B7 ") + entry.engine + QStringLiteral(" \u00B7 ") +
           TranslationHistoryModel::timestamp(entry.createdAt, locale);
}

void TranslationHistoryRow::openCard()
{
    m_requests.presentCard(m_entry.source, m_entry.translation,
                           TranslationLanguagePair{m_entry.sourceLanguage, m_entry.targetLanguage},
                           m_entry.engine);
}

void TranslationHistoryRow::copy(const QString& text)
{
    m_requests.copyText(text);
    m_copied = true;
    refreshActions();
    // Every copy clears the mark after its own wait: the first to end clears it.
    m_clears.push_back(m_mainQueue->after(kCopiedSeconds, m_lifetime, [this] {
        m_copied = false;
        refreshActions();
    }));
}

bool TranslationHistoryRow::showsActions() const
{
    return m_hovering || m_copied;
}

void TranslationHistoryRow::refreshActions()
{
    m_copy->setSymbol(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
    // Hidden buttons keep their room, so the texts do not move when the pointer comes.
    QSizePolicy policy = m_actions->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_actions->setSizePolicy(policy);
    m_actions->setVisible(showsActions());
    update();
}

QMenu* TranslationHistoryRow::makeContextMenu()
{
    using namespace history_page_detail;
    auto* menu = new QMenu(this);
    menu->addAction(text(m_localization, "translate.history.openCard"), this, [this] { openCard(); });
    menu->addSeparator();
    menu->addAction(text(m_localization, "translate.card.copySource"), this,
                    [this] { copy(m_entry.source); });
    menu->addAction(text(m_localization, "translate.card.copy"), this, [this] { copy(m_entry.translation); });
    menu->addSeparator();
    menu->addAction(text(m_localization, "common.delete"), this, [this] {
        if (onDelete) onDelete();
    });
    return menu;
}

bool TranslationHistoryRow::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on a text opens the card as it does elsewhere on the row, instead of selecting
    // a word.
    if ((watched == m_source || watched == m_translation) && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openCard();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TranslationHistoryRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    refreshActions();
    QWidget::enterEvent(event);
}

void TranslationHistoryRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    refreshActions();
    QWidget::leaveEvent(event);
}

void TranslationHistoryRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    openCard();
    QWidget::mouseDoubleClickEvent(event);
}

void TranslationHistoryRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TranslationHistoryRow::paintEvent(QPaintEvent*)
{
    if (!m_hovering) return;
    QPainter painter(this);
    QColor tint = settingskit::primary(*this);
    tint.setAlphaF(0.04f);
    painter.fillRect(rect(), tint);
}

// ---- Page ----

TranslationHistorySubPage::TranslationHistorySubPage(TranslationHistoryModel::Deps modelDeps,
                                                     TranslationHistoryRequests& requests,
                                                     const LocalizationManager& localization, QWidget* parent)
    : QWidget(parent), m_model(std::make_unique<TranslationHistoryModel>(modelDeps)), m_requests(requests),
      m_localization(localization), m_mainQueue(modelDeps.mainQueue)
{
    using namespace history_page_detail;
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
    page->setSpacing(kPageSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* title = new QLabel(text(localization, "translate.history.title"), this);
    title->setFont(settingskit::bodyFont());
    titles->addWidget(title);
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(settingskit::captionFont());
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(m_subtitle);
    header->addLayout(titles);
    header->addStretch();
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(text(localization, "settings.search.placeholder"));
    m_search->setAccessibleName(text(localization, "settings.search.placeholder"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(kSearchWidth);
    header->addWidget(m_search);
    m_clear = new SettingsHoverButton(this, 8);
    m_clear->setSymbol(QStringLiteral("trash"));
    m_clear->setText(text(localization, "translate.history.clear"));
    m_clear->setAccessibleName(text(localization, "translate.history.clear"));
    m_clear->setTextColorRole(true);
    m_clear->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(m_clear);
    page->addLayout(header);

    m_stack = new QStackedWidget(this);
    m_placeholder = new QWidget(m_stack);
    auto* placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setContentsMargins(0, 40, 0, 40);
    placeholder->setSpacing(8);
    placeholder->addStretch();
    m_placeholderSymbol = new QLabel(m_placeholder);
    m_placeholderSymbol->setAlignment(Qt::AlignCenter);
    placeholder->addWidget(m_placeholderSymbol);
    m_placeholderText = new QLabel(m_placeholder);
    m_placeholderText->setAlignment(Qt::AlignCenter);
    m_placeholderText->setWordWrap(true);
    m_placeholderText->setForegroundRole(QPalette::PlaceholderText);
    placeholder->addWidget(m_placeholderText);
    placeholder->addStretch();
    m_stack->addWidget(m_placeholder);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The card holds the rows only; the space under them stays clear.
    auto* holder = new QWidget;
    auto* holding = new QVBoxLayout(holder);
    holding->setContentsMargins(0, 0, 0, 0);
    m_list = new history_page_detail::ListBackground;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    holding->addWidget(m_list);
    holding->addStretch();
    m_scroll->setWidget(holder);
    m_stack->addWidget(m_scroll);
    page->addWidget(m_stack, 1);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& query) { m_model->setQuery(query); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { askToClear(); });
    connect(m_model.get(), &TranslationHistoryModel::changed, this, [this] { refresh(); });
    refresh();
    m_model->reload();
}

TranslationHistorySubPage::~TranslationHistorySubPage() = default;

QString TranslationHistorySubPage::placeholderText() const
{
    return m_stack->currentWidget() == m_placeholder ? m_placeholderText->text() : QString();
}

std::vector<TranslationHistoryRow*> TranslationHistorySubPage::rows() const
{
    return m_rows;
}

void TranslationHistorySubPage::askToClear()
{
    using namespace history_page_detail;
    m_model->setConfirmClear(true);
    auto* box =
        new QMessageBox(QMessageBox::NoIcon, text(m_localization, "translate.history.clear.confirm"),
                        text(m_localization, "translate.history.clear.confirm"), QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* clear =
        box->addButton(text(m_localization, "translate.history.clear"), QMessageBox::DestructiveRole);
    box->addButton(text(m_localization, "common.cancel"), QMessageBox::RejectRole);
    connect(box, &QMessageBox::finished, this, [this, box, clear] {
        const bool confirmed = box->clickedButton() == clear;
        m_confirmation = nullptr;
        if (confirmed)
            m_model->clearAll();
        else
            m_model->setConfirmClear(false);
    });
    m_confirmation = box;
    box->open();
}

void TranslationHistorySubPage::refresh()
{
    using namespace history_page_detail;
    const TranslationHistoryModel& model = *m_model;
    m_subtitle->setText(model.subtitle());
    const bool any = !model.all().empty();
    m_search->setVisible(any);
    m_clear->setVisible(any);
    if (m_search->text() != model.query()) m_search->setText(model.query());

    const std::vector<TranslationHistoryEntry> filtered = model.filtered();
    QString symbol;
    QString words;
    if (!any) {
        // Nothing is shown until the first read has answered.
        if (!model.isLoading()) {
            const bool recording = model.historyEnabled();
            symbol = recording ? QStringLiteral("clock") : QStringLiteral("eye.slash");
            words = text(m_localization, recording ? "translate.history.empty" : "translate.history.off");
        }
    } else if (filtered.empty()) {
        symbol = QStringLiteral("magnifyingglass");
        words = text(m_localization, "translate.history.noMatches");
    }
    if (!any || filtered.empty()) {
        m_placeholderSymbolName = symbol;
        m_placeholderSymbol->setPixmap(symbol.isEmpty() ? QPixmap()
                                                        : QPixmap::fromImage(Symbols::image(
                                                              symbol, kPlaceholderPoints, devicePixelRatioF(),
                                                              settingskit::secondary(*this))));
        m_placeholderText->setText(words);
        m_stack->setCurrentWidget(m_placeholder);
    } else {
        m_placeholderSymbolName.clear();
        m_stack->setCurrentWidget(m_scroll);
    }

    QStringList ids;
    for (const auto& entry : filtered)
        ids << entry.id;
    if (ids == m_shownIDs) return;
    m_shownIDs = ids;
    rebuildRows();
}

void TranslationHistorySubPage::rebuildRows()
{
    // The rows of a deleted entry may be inside their own click: delete them later.
    while (m_listLayout->count() > 0) {
        QLayoutItem* item = m_listLayout->takeAt(0);
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    const std::vector<TranslationHistoryEntry> filtered = m_model->filtered();
    for (std::size_t index = 0; index < filtered.size(); ++index) {
        auto* row =
            new TranslationHistoryRow(filtered[index], m_requests, m_localization, m_mainQueue, m_list);
        const QString id = filtered[index].id;
        row->onDelete = [this, id] { m_model->remove(id); };
        m_listLayout->addWidget(row);
        m_rows.push_back(row);
        if (index + 1 < filtered.size()) {
            auto* divider = new SettingsRowDivider(m_list);
            m_listLayout->addWidget(divider);
        }
    }
}

} // namespace tulvo
