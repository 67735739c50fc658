#pragma once

// Copied files and folders, one row per path: the file's icon, its path as a breadcrumb of folders,
// a one-line description and buttons to copy the path, show the item in the file manager and open it.
// The breadcrumb is one line of text (its beginning cut off when narrow) until the pointer rests on
// it; then it becomes a track of buttons, one per folder: a folder's opens that folder, the last one
// shows the item itself.
//
// Two styles: `list`, the main content of the preview pane (with exactly one path, the file's
// thumbnail stands above its row), and `inlined`, the compact footer under other previews. Rows are
// painted by one widget; their icons and descriptions are loaded away from the GUI thread, and an
// answer for a path a row no longer shows is dropped. GUI thread.

#include "core/Lifetime.h"
#include "previews/FilePathBreadcrumb.h"
#include "previews/LoadedFileInfo.h"
#include "previews/PreviewServices.h"
#include "ui/MotionValue.h"
#include "ui/PanelTheme.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tulvo {

class FileContentThumbnail;

// `inlined` stands for the compact inline style (`inline` is a keyword).
enum class LocalFilePathsStyle { list, inlined };

struct LocalFilePathsPreviewInput {
    // Shown in this order, one row each.
    std::vector<QString> paths;
    LocalFilePathsStyle style = LocalFilePathsStyle::list;
    // A row's copy button: called with its path.
    std::function<void(const QString& path)> onCopyPath;
    // Called after the file manager or the default application was asked to show or open something.
    std::function<void()> onNavigate;
};

// The painted rows of a LocalFilePathsPreview.
class FilePathRowsView final : public QWidget {
    Q_OBJECT

public:
    enum class Button { copy, reveal, open };

    FilePathRowsView(const PreviewServices& services, QWidget* parent = nullptr);
    ~FilePathRowsView() override;

    // Rows whose path stays keep their loaded icon and description.
    void setRows(const std::vector<QString>& paths, LocalFilePathsStyle style, const QMargins& padding,
                 double spacing);
    void setTheme(const PanelTheme& theme);

    std::function<void(const QString& path)> onCopyPath;
    std::function<void()> onNavigate;
    // Whether enclosing folders may be opened; read on every use (FinderReveal's answer by default).
    std::function<bool()> canOpenAncestors;

    // Geometry, as laid out for the current width (empty when absent), for the pointer and for tests.
    int rowCount() const { return int(m_rows.size()); }
    QRectF rowRect(int row) const;
    QRectF breadcrumbRect(int row) const;
    QRectF buttonRect(int row, Button button) const;
    // A segment's button in the expanded track; only while the pointer is over the breadcrumb.
    QRectF segmentRect(int row, int segment) const;
    // The loaded info of a row, none until loaded.
    const std::optional<LoadedFileInfo>& info(int row) const;
    // Whether the row's breadcrumb is expanded into buttons.
    bool isExpanded(int row) const { return m_hover.row == row && m_hover.overPath; }
    // How far the row's breadcrumb is drawn expanded (0 collapsed ... 1 expanded); it follows
    // isExpanded over 0.15 s.
    double drawnExpansion(int row) const
    {
        return std::size_t(row) < m_expansion.size() ? m_expansion[std::size_t(row)].value() : 0;
    }
    // The tooltip of what is under the point, none for nothing with one.
    std::optional<QString> helpAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A row's icon and description arrived.
    void infoLoaded(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void advanceExpansion(double seconds);
    struct Row {
        QString path;
        std::vector<PathSegment> segments;
        std::optional<LoadedFileInfo> info;
        std::uint64_t loadToken = 0;
        // How far the expanded track is scrolled to the left.
        double trackOffset = 0;
    };
    // What the pointer is over.
    struct Target {
        int row = -1;
        bool overPath = false;
        int segment = -1;
        std::optional<Button> button;
        bool operator==(const Target&) const = default;
    };
    struct RowLayout {
        QRectF row;
        QRectF icon;
        QRectF breadcrumb;
        QRectF meta;
        std::vector<std::pair<Button, QRectF>> buttons;
    };

    bool isList() const { return m_style == LocalFilePathsStyle::list; }
    double rowHeight(const Row& row) const;
    double contentHeight() const;
    RowLayout layoutRow(int index) const;
    // The segment buttons of a row's expanded track, in widget coordinates (not clipped).
    std::vector<QRectF> trackRects(int index) const;
    double trackWidth(int index) const;
    Target targetAt(const QPointF& point) const;
    bool segmentHoverable(const PathSegment& segment) const;
    bool ancestorsOpen() const;
    void setHover(const Target& target);
    void activate(const Target& target);
    void loadInfo(int index);

    void paintRow(QPainter& painter, int index) const;
    void paintCollapsed(QPainter& painter, const Row& row, const QRectF& rect) const;
    void paintTrack(QPainter& painter, int index, const QRectF& rect) const;
    void paintButton(QPainter& painter, Button button, const QRectF& rect, bool hovered) const;

    PreviewServices m_services;
    PanelTheme m_theme;
    LocalFilePathsStyle m_style = LocalFilePathsStyle::list;
    QMargins m_padding;
    double m_spacing = 0;
    std::vector<Row> m_rows;
    // How far each row's breadcrumb has turned from the collapsed line (0) into the track (1).
    static constexpr EaseOutCurve kBreadcrumbCurve{0.15};
    std::vector<MotionValue> m_expansion;
    MotionTicker m_expansionTicker;
    std::uint64_t m_nextToken = 0;
    Target m_hover;
    Target m_pressed;
    Lifetime m_lifetime;
};

class LocalFilePathsPreview final : public QWidget {
    Q_OBJECT

public:
    using Style = LocalFilePathsStyle;

    LocalFilePathsPreview(const PreviewServices& services, QWidget* parent = nullptr);
    ~LocalFilePathsPreview() override;

    void update(const LocalFilePathsPreviewInput& input);
    using QWidget::update;
    void setTheme(const PanelTheme& theme);

    FilePathRowsView* rows() const { return m_rows; }
    // The thumbnail above a single path in the list style; null otherwise.
    FileContentThumbnail* thumbnail() const;
    // The scroll view around the rows in the list style without exactly one path; null otherwise.
    QScrollArea* scrollArea() const;

private:
    void arrange();

    PreviewServices m_services;
    PanelTheme m_theme;
    LocalFilePathsPreviewInput m_input;
    bool m_arranged = false;
    QVBoxLayout* m_layout = nullptr;
    FileContentThumbnail* m_thumbnail = nullptr;
    QScrollArea* m_scroll = nullptr;
    FilePathRowsView* m_rows = nullptr;
};

} // namespace tulvo
