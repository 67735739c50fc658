#pragma once

// The sheet that shows, clip by clip, where the history stands in sync: whether each record is
// synced, waiting or excluded, and for images and files whether the original is uploaded or can be
// downloaded. Its rows come from the application (narrowed to one kind by the filter), and are
// loaded again when the filter or the status token changes: a filter change shows the indicator
// until its rows arrive, a token change replaces the shown rows only when they differ. Only the
// newest load's answer is kept. A row offers uploading its original now or downloading one only
// the cloud holds; a transfer under way shows its progress instead.
//
// Main thread.

#include "core/ClipKind.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"
#include "sync/SyncStatusItem.h"

#include "settingswindow/SettingsSheet.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace tulvo {

class Localizer;
class SyncSettingsRequests;

namespace syncdetails {

// The kinds the filter offers after "all", in menu order.
inline constexpr std::array<ClipKind, 8> kFilterKinds{ClipKind::text,  ClipKind::richText, ClipKind::html,
                                                      ClipKind::image, ClipKind::fileURL,  ClipKind::link,
                                                      ClipKind::color, ClipKind::other};
// The separator of the summary's and the subtitle's parts: space, middle dot, space.
inline constexpr auto kSeparator = u" \u00B7 ";

// "n of m synced", and, when some clips carry an original, "k of j originals".
QString summaryText(const std::vector<SyncStatusItem>& items, const Localizer& texts);
// Kind, origin and the size when one is known.
QString subtitle(const SyncStatusItem& item, std::optional<std::int64_t> diskSize, const Localizer& texts);
// The title, or the kind's label when it is empty.
QString title(const SyncStatusItem& item, const Localizer& texts);
// A fraction as a whole percentage, rounded half away from zero ("13%" for 0.125); a value that is
// no number shows as 0 %, one beyond the ends as the end.
QString percentText(double progress);
QString kindSymbol(ClipKind kind);
// Whether the row looks up its file's size on disk.
bool needsDiskSize(const SyncStatusItem& item);

} // namespace syncdetails

struct SyncDetailsSheetDeps {
    const Localizer& texts;
    SyncSettingsRequests& requests;
};

class SyncDetailsSheet : public SettingsSheet {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 620;
    // Rows are built as they scroll into view, this many at a time.
    static constexpr std::size_t kRowBatch = 60;

    // The identity of a load: a new one starts whenever it changes.
    struct ReloadKey {
        std::optional<ClipKind> kind;
        int token = 0;
        bool operator==(const ReloadKey&) const = default;
    };

    explicit SyncDetailsSheet(SyncDetailsSheetDeps deps, QWidget* parent = nullptr);
    ~SyncDetailsSheet() override;

    const std::vector<SyncStatusItem>& items() const { return m_items; }
    bool isLoading() const { return m_loading; }
    std::optional<ClipKind> kindFilter() const { return m_kindFilter; }
    void setKindFilter(std::optional<ClipKind> kind);
    QComboBox* kindPicker() const { return m_picker; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* truncatedLabel() const { return m_truncated; }
    QLabel* emptyLabel() const { return m_empty; }
    // 0 the indicator, 1 the list, 2 the empty text.
    int shownContent() const;
    // The row widgets built so far, in order; a row's subtitle and trailing element.
    const std::vector<QWidget*>& rows() const { return m_rows; }
    QString rowTitle(int row) const;
    QString rowSubtitle(int row) const;
    // The action button of a row (upload or download), null when the row has none.
    QAbstractButton* rowAction(int row) const;
    // The percentage shown by a row's transfer, empty when none runs.
    QString rowProgressText(int row) const;

private:
    void reloadIfKeyChanged();
    void rebuildRows();
    void buildRows(std::size_t count);
    void buildMoreRowsIfNear();
    void showContent();
    QWidget* makeRow(const SyncStatusItem& item, int index);
    void lookUpDiskSize(const SyncStatusItem& item);

    SyncDetailsSheetDeps m_deps;
    std::vector<SyncStatusItem> m_items;
    std::optional<ClipKind> m_kindFilter;
    bool m_loading = true;
    std::optional<ClipKind> m_loadedKind;
    bool m_hasLoaded = false;
    std::optional<ReloadKey> m_runningKey;
    int m_generation = 0;
    // Sizes looked up on disk, by clip; absent: not looked up yet.
    std::map<std::int64_t, std::optional<std::int64_t>> m_diskSizes;

    QLabel* m_summary = nullptr;
    QComboBox* m_picker = nullptr;
    QStackedWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_truncated = nullptr;
    std::vector<QWidget*> m_rows;
    Subscription m_transfers;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
