#include "syncsettings/SyncDetailsSheet.h"

#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"
#include "panel/PanelCategories.h"
#include "settingswindow/SettingsKit.h"
#include "syncsettings/SyncSettingsRequests.h"
#include "ui/SyncStatusBadges.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace tulvo {

namespace syncdetails {

namespace {

QString detailKindLabel(ClipKind kind, const Localizer& texts)
{
    return texts.string(PanelCategories::clipKindLabelKey(kind));
}

} // namespace

QString summaryText(const std::vector<SyncStatusItem>& items, const Localizer& texts)
{
    const auto synced = std::ranges::count(items, SyncStatusItem::Record::synced, &SyncStatusItem::record);
    QString text =
        texts.text(QStringLiteral("sync.details.summary.synced"), qint64(synced), qint64(items.size()));
    const auto carrying = std::ranges::count_if(items, [](const auto& item) { return item.carriesAsset; });
    if (carrying > 0) {
        const auto uploaded = std::ranges::count_if(
            items, [](const auto& item) { return item.carriesAsset && item.assetUploaded; });
        text += QString::fromUtf16(kSeparator) + texts.text(QStringLiteral("sync.details.summary.originals"),
                                                            qint64(uploaded), qint64(carrying));
    }
    return text;
}

QString subtitle(const SyncStatusItem& item, std::optional<std::int64_t> diskSize, const Localizer& texts)
{
    QStringList parts{detailKindLabel(item.kind, texts)};
    if (item.isLocalOrigin)
        parts << texts.string(QStringLiteral("sync.details.origin.local"));
    else if (item.originName)
        parts << *item.originName;
    else
        parts << texts.string(QStringLiteral("sync.details.origin.remote"));
    std::optional<std::int64_t> size;
    if (item.carriesAsset && item.byteSize && *item.byteSize > 0)
        size = item.byteSize;
    else
        size = diskSize;
    if (size) parts << localizedByteCount(texts, *size);
    return parts.join(QString::fromUtf16(kSeparator));
}

QString title(const SyncStatusItem& item, const Localizer& texts)
{
    return item.title.isEmpty() ? detailKindLabel(item.kind, texts) : item.title;
}

QString percentText(double progress)
{
    const double fraction = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    return QString::number(std::lround(fraction * 100)) + u'%';
}

QString kindSymbol(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text: return QStringLiteral("text.alignleft");
    case ClipKind::richText:
    case ClipKind::html: return QStringLiteral("doc.richtext");
    case ClipKind::image: return QStringLiteral("photo");
    case ClipKind::fileURL: return QStringLiteral("doc");
    case ClipKind::color: return QStringLiteral("paintpalette");
    case ClipKind::link: return QStringLiteral("link");
    case ClipKind::other: return QStringLiteral("square.on.square");
    }
    return QStringLiteral("square.on.square");
}

bool needsDiskSize(const SyncStatusItem& item)
{
    const bool hasUsableSize = item.carriesAsset && item.byteSize && *item.byteSize >= 1;
    return item.kind == ClipKind::fileURL && item.hasLocalContent && !hasUsableSize;
}

} // namespace syncdetails

namespace {

constexpr int kDetailRowInsetX = 16;
constexpr int kDetailRowInsetY = 9;
constexpr int kDetailRowSpacing = 10;
constexpr int kDetailIconBoxWidth = 22;
constexpr int kDetailIconPoints = 14;
constexpr int kDetailDividerInset = 44;
constexpr int kDetailRingSide = 13;

QFrame* detailHairline(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The row's parts the sheet reads back.
constexpr auto kDetailTitleName = "syncRowTitle";
constexpr auto kDetailSubtitleName = "syncRowSubtitle";
constexpr auto kDetailActionName = "syncRowAction";
constexpr auto kDetailPercentName = "syncRowPercent";

} // namespace

SyncDetailsSheet::SyncDetailsSheet(SyncDetailsSheetDeps deps, QWidget* parent)
    : SettingsSheet(deps.texts.string(QStringLiteral("sync.details.title")), parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("syncDetailsSheet"));
    setFixedSize(kWidth, kHeight);
    const Localizer& texts = m_deps.texts;
    // The bars and the list reach the sheet's edges; each keeps its own insets.
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    contentLayout()->setSpacing(0);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("syncDetailsSummary"));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The title stands in the sheet's own header, so the summary closes the filter bar under it.
    auto* filterBar = new QHBoxLayout;
    filterBar->setContentsMargins(20, 10, 20, 10);
    filterBar->setSpacing(8);
    m_picker = settingskit::popUpPicker(texts.string(QStringLiteral("sync.details.filter")), this);
    m_picker->setObjectName(QStringLiteral("syncDetailsFilter"));
    m_picker->addItem(texts.string(QStringLiteral("sync.details.filter.all")), QVariant());
    for (ClipKind kind : syncdetails::kFilterKinds)
        m_picker->addItem(texts.string(PanelCategories::clipKindLabelKey(kind)), QVariant(int(kind)));
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_picker->itemData(index);
        setKindFilter(data.isValid() ? std::optional(ClipKind(data.toInt())) : std::nullopt);
    });
    filterBar->addWidget(m_picker);
    filterBar->addStretch(1);
    filterBar->addWidget(m_summary);
    contentLayout()->addLayout(filterBar);
    contentLayout()->addWidget(detailHairline(this));

    m_content = new QStackedWidget(this);
    auto* indicator = new QWidget(m_content);
    auto* indicatorLayout = new QVBoxLayout(indicator);
    auto* busy = new QProgressBar(indicator);
    busy->setObjectName(QStringLiteral("syncDetailsLoading"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    indicatorLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_content->addWidget(indicator);
    m_scroll = new QScrollArea(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 2, 0, 2);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SyncDetailsSheet::buildMoreRowsIfNear);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &SyncDetailsSheet::buildMoreRowsIfNear);
    m_content->addWidget(m_scroll);
    m_empty = new QLabel(texts.string(QStringLiteral("sync.details.empty")), m_content);
    m_empty->setObjectName(QStringLiteral("syncDetailsEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_content->addWidget(m_empty);
    contentLayout()->addWidget(m_content, 1);

    // Above the footer's own divider, only while the list is cut.
    m_truncated = settingskit::captionLabel(
        texts.text(QStringLiteral("sync.details.truncated"), qint64(SyncSettingsRequests::kStatusRowLimit)),
        this);
    m_truncated->setObjectName(QStringLiteral("syncDetailsTruncated"));
    m_truncated->setContentsMargins(20, 8, 20, 8);
    contentLayout()->addWidget(m_truncated);

    QPushButton* done = addFooterButton(texts.string(QStringLiteral("common.done")), true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    m_transfers = m_deps.requests.observeTransfers(m_lifetime.bind([this] {
        reloadIfKeyChanged();
        // The progress of the rows is read anew.
        rebuildRows();
    }));
    showContent();
    reloadIfKeyChanged();
}

SyncDetailsSheet::~SyncDetailsSheet()
{
    m_transfers.cancel();
    m_lifetime.end();
}

void SyncDetailsSheet::setKindFilter(std::optional<ClipKind> kind)
{
    m_kindFilter = kind;
    const int index = kind ? m_picker->findData(int(*kind)) : 0;
    m_picker->setCurrentIndex(index);
    reloadIfKeyChanged();
}

int SyncDetailsSheet::shownContent() const
{
    return m_content->currentIndex();
}

void SyncDetailsSheet::reloadIfKeyChanged()
{
    const ReloadKey key{m_kindFilter, m_deps.requests.syncStatusToken()};
    if (m_runningKey == key) return;
    m_runningKey = key;
    // A newer load outdates every answer still to come.
    const int generation = ++m_generation;
    const std::optional<ClipKind> kind = m_kindFilter;
    if (!m_hasLoaded || m_loadedKind != kind) {
        m_items.clear();
        m_loading = true;
        rebuildRows();
        showContent();
    }
    m_deps.requests.loadSyncStatus(
        kind, m_lifetime.bind([this, generation, kind](std::vector<SyncStatusItem> items) {
            if (generation != m_generation) return;
            const bool changed = items != m_items;
            if (changed) m_items = std::move(items);
            m_loadedKind = kind;
            m_hasLoaded = true;
            m_loading = false;
            if (changed) rebuildRows();
            showContent();
        }));
}

void SyncDetailsSheet::showContent()
{
    m_summary->setText(syncdetails::summaryText(m_items, m_deps.texts));
    m_truncated->setVisible(m_items.size() >= SyncSettingsRequests::kStatusRowLimit);
    m_content->setCurrentIndex(m_loading ? 0 : m_items.empty() ? 2 : 1);
}

void SyncDetailsSheet::rebuildRows()
{
    // As many rows as were built before stay built, so a refresh does not jump the scroll position.
    const std::size_t keep = std::max(m_rows.size(), kRowBatch);
    m_list->setUpdatesEnabled(false);
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) delete widget;
        delete item;
    }
    m_rows.clear();
    m_listLayout->addStretch(1);
    buildRows(std::min(keep, m_items.size()));
    m_list->setUpdatesEnabled(true);
}

void SyncDetailsSheet::buildRows(std::size_t count)
{
    // The stretch stays last.
    const int stretch = m_listLayout->count() - 1;
    QLayoutItem* last = m_listLayout->takeAt(stretch);
    while (m_rows.size() < count) {
        const std::size_t i = m_rows.size();
        if (i > 0) {
            auto* divider = new QWidget(m_list);
            auto* dividerLayout = new QHBoxLayout(divider);
            dividerLayout->setContentsMargins(kDetailDividerInset, 0, 0, 0);
            dividerLayout->addWidget(detailHairline(divider));
            m_listLayout->addWidget(divider);
        }
        QWidget* row = makeRow(m_items[i], int(i));
        m_rows.push_back(row);
        m_listLayout->addWidget(row);
        lookUpDiskSize(m_items[i]);
    }
    if (last) m_listLayout->addItem(last);
}

void SyncDetailsSheet::buildMoreRowsIfNear()
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    if (m_rows.size() >= m_items.size()) return;
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height()) return;
    buildRows(std::min(m_items.size(), m_rows.size() + kRowBatch));
}

void SyncDetailsSheet::lookUpDiskSize(const SyncStatusItem& item)
{
    if (!syncdetails::needsDiskSize(item) || m_diskSizes.contains(item.id)) return;
    m_diskSizes.emplace(item.id, std::nullopt);
    m_deps.requests.resolveFileDiskSize(
        item.id, m_lifetime.bind([this, id = item.id](std::optional<std::int64_t> size) {
            m_diskSizes[id] = size;
            if (!size) return;
            for (std::size_t i = 0; i < m_items.size(); ++i) {
                if (m_items[i].id != id) continue;
                if (auto* label = m_rows[i]->findChild<QLabel*>(QString::fromLatin1(kDetailSubtitleName)))
                    label->setText(syncdetails::subtitle(m_items[i], size, m_deps.texts));
            }
        }));
}

QWidget* SyncDetailsSheet::makeRow(const SyncStatusItem& item, int index)
{
    const Localizer& texts = m_deps.texts;
    SyncSettingsRequests& requests = m_deps.requests;
    auto* row = new QWidget(m_list);
    row->setObjectName(QStringLiteral("syncDetailRow%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kDetailRowInsetX, kDetailRowInsetY, kDetailRowInsetX, kDetailRowInsetY);
    layout->setSpacing(kDetailRowSpacing);
    auto* icon = new SettingsSymbol(syncdetails::kindSymbol(item.kind), kDetailIconPoints, row);
    icon->setFixedWidth(kDetailIconBoxWidth);
    layout->addWidget(icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* title = new QLabel(row);
    title->setObjectName(QString::fromLatin1(kDetailTitleName));
    title->setFont(settingskit::bodyFont());
    const QString titleText = syncdetails::title(item, texts);
    // One line, cut in the middle.
    title->setText(title->fontMetrics().elidedText(titleText, Qt::ElideMiddle, 340));
    title->setToolTip(titleText);
    column->addWidget(title);
    const auto disk = m_diskSizes.find(item.id);
    auto* subtitle = settingskit::captionLabel(
        syncdetails::subtitle(item, disk == m_diskSizes.end() ? std::nullopt : disk->second, texts), row);
    subtitle->setObjectName(QString::fromLatin1(kDetailSubtitleName));
    column->addWidget(subtitle);
    layout->addLayout(column, 1);
    layout->addSpacing(8);

    const SyncStatusVisual visual = SyncStatusVisual::of(item.situation(), texts);
    if (const std::optional<double> progress = requests.inFlightProgress(item.id)) {
        auto* transfer = new QWidget(row);
        auto* transferLayout = new QHBoxLayout(transfer);
        transferLayout->setContentsMargins(0, 0, 0, 0);
        transferLayout->setSpacing(6);
        auto* ring = new CircularSyncProgress(std::isfinite(*progress) ? *progress : 0,
                                              SyncStatusVisual::secondaryColor(), transfer);
        ring->setFixedSize(kDetailRingSide, kDetailRingSide);
        transferLayout->addWidget(ring);
        auto* percent = settingskit::captionLabel(syncdetails::percentText(*progress), transfer);
        percent->setObjectName(QString::fromLatin1(kDetailPercentName));
        transferLayout->addWidget(percent);
        transfer->setToolTip(requests.progressLabel(item.id).value_or(QString()));
        layout->addWidget(transfer);
        return row;
    }
    const auto situation = item.situation();
    if (situation == ClipSyncSituation::originalUploading || situation == ClipSyncSituation::downloadable) {
        const bool upload = situation == ClipSyncSituation::originalUploading;
        auto* button = new QPushButton(row);
        button->setObjectName(QString::fromLatin1(kDetailActionName));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setToolTip(texts.string(upload ? QStringLiteral("sync.details.upload.help")
                                               : QStringLiteral("sync.details.download.help")));
        button->setAccessibleName(button->toolTip());
        auto* badge = new SyncStatusBadge(visual, true, button);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setFixedSize(badge->sizeHint());
        connect(button, &QPushButton::clicked, this, [&requests, upload, id = item.id] {
            if (upload)
                requests.uploadOriginal(id);
            else
                requests.downloadRemoteOriginal(id);
        });
        layout->addWidget(button);
        return row;
    }
    layout->addWidget(new SyncStatusBadge(visual, false, row));
    return row;
}

QString SyncDetailsSheet::rowTitle(int row) const
{
    if (row < 0 || row >= int(m_rows.size())) return {};
    auto* label = m_rows[std::size_t(row)]->findChild<QLabel*>(QString::fromLatin1(kDetailTitleName));
    return label ? label->toolTip() : QString();
}

QString SyncDetailsSheet::rowSubtitle(int row) const
{
    if (row < 0 || row >= int(m_rows.size())) return {};
    auto* label = m_rows[std::size_t(row)]->findChild<QLabel*>(QString::fromLatin1(kDetailSubtitleName));
    return label ? label->text() : QString();
}

QAbstractButton* SyncDetailsSheet::rowAction(int row) const
{
    if (row < 0 || row >= int(m_rows.size())) return nullptr;
    return m_rows[std::size_t(row)]->findChild<QAbstractButton*>(QString::fromLatin1(kDetailActionName));
}

QString SyncDetailsSheet::rowProgressText(int row) const
{
    if (row < 0 || row >= int(m_rows.size())) return {};
    auto* label = m_rows[std::size_t(row)]->findChild<QLabel*>(QString::fromLatin1(kDetailPercentName));
    return label ? label->text() : QString();
}

} // namespace tulvo
