#pragma once

// One clip of the bar-mode panel's strip, painted: a header in the colour of the clip's source
// application (or of its kind) with the title, the age and the application's icon or the kind's
// symbol; a body that previews the content by kind; a footer with facts about the clip and the
// paste shortcut (or the clip's number in the multi-selection).
//
// Moving the pointer onto a card selects it without scrolling (a card that slides under a resting
// pointer waits until the pointer moves); a click pastes it; Ctrl- and Shift-clicks build the
// multi-selection; a right click opens the row's context menu; dragging carries the clip (or the
// multi-selection it belongs to) out of the panel. A click on the title renames the clip in place,
// one on the age shows the date and time instead (and back), one on the abbreviation chip edits the
// abbreviation. The card keeps no clip data: every change goes to the view model, and the card
// repaints from the model's state.
//
// The card loads what its body shows when it is given a clip (the text preview, the image, the
// file's thumbnail), again only when the clip's id, thumbnail or snippet flag change. Main thread.

#include "core/ClipItem.h"
#include "core/PlainText.h"
#include "core/Subscription.h"
#include "panelview/ClipCardRules.h"
#include "panelview/RowPointerActions.h"
#include "ui/PanelTheme.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;
class InlineRenameField;
class Localizer;

class ClipCardView : public QWidget {
    Q_OBJECT

public:
    explicit ClipCardView(ClipboardPanelViewModel& model, QWidget* parent = nullptr);
    ~ClipCardView() override;

    // What the strip gives every card. `shortcut` is the card's 1-based place in the strip.
    void setClip(const ClipItem& clip);
    void setShortcut(int shortcut);
    void setSelected(bool selected);
    void setMultiSelectionNumber(std::optional<int> number);
    // The card's width; its height is what the strip gives it.
    void setCardWidth(double width);
    void setTheme(const PanelTheme& theme);

    const ClipItem& clip() const { return m_clip; }
    bool isHovered() const { return m_hovered; }
    bool showsAbsoluteTime() const { return m_showsAbsoluteTime; }

    // Hooks, set by the strip (the same as the clip list's).
    // A right click on the card, after the clip was selected: open the row's menu at that point.
    std::function<void(const ClipItem& clip, const QPoint& globalPos)> onContextMenu;
    // A drag out of the panel begins with these clips; without it cards are not dragged out.
    std::function<void(const std::vector<ClipItem>& clips, QWidget* source)> onStartDrag;
    // The source application's icon at `points` for the appearance; none without one.
    std::function<std::optional<QImage>(const SourceApp& app, double points, bool dark)> appIcon;
    // A file's thumbnail of at most `maxPixel` pixels, handed to `done` (none when there is none);
    // `isFileIcon` when it is the file type's icon rather than a picture of the content.
    using FileThumbDone = std::function<void(std::optional<QImage> image, bool isFileIcon)>;
    std::function<void(const QString& path, int maxPixel, FileThumbDone done)> fileThumbnail;
    // The inline abbreviation editor over the chip while the clip's abbreviation is edited.
    std::function<QWidget*(const ClipItem& clip, double fontSize, QWidget* parent)> abbreviationField;
    // The site icon of a web link at `size` points, filling the body of a link card; without it the
    // card draws the link tile.
    std::function<QWidget*(const QUrl& url, double size, QWidget* parent)> linkIcon;
    // The interface language's code ("en", "de", "zh-Hant"...) and the current time (seconds since
    // 1970); English and the clock without them.
    std::function<QString()> languageCode;
    std::function<TimePoint()> now;

    // The header's pieces in card coordinates, as last laid out (empty when absent).
    struct HeaderFrames {
        QRectF title;
        QRectF time;
        QRectF chip;
        QRectF icon;
    };
    HeaderFrames headerFrames() const;
    // The texts shown, for the views around the card and for tests.
    QString headerTitleText() const;
    QString timeText() const;
    QString footerText() const;
    QColor headerColor() const;
    clipcard::Body bodyKind() const { return clipcard::body(m_clip, m_thumbnail.has_value()); }
    InlineRenameField* renameField() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Layout;
    Layout layout() const;
    const Localizer& texts() const;
    clipcard::Metrics metrics() const { return clipcard::metrics(m_cardWidth); }
    bool isRenaming() const;
    bool isEditingAbbreviation() const;
    std::optional<QString> chipText() const;
    bool hoverHighlight() const;
    void selectFromHover();
    RowPointerActions actions(std::function<void()> leftClick);
    void syncEditors();
    void loadContent();
    void applyShadow();

    void paintHeader(QPainter& painter, const Layout& layout) const;
    void paintFooter(QPainter& painter, const Layout& layout) const;
    void paintBody(QPainter& painter, const QRectF& rect) const;
    void paintTextBody(QPainter& painter, const QRectF& rect) const;
    void paintLinkBody(QPainter& painter, const QRectF& rect) const;
    void paintFileBody(QPainter& painter, const QRectF& rect) const;
    void paintColorBody(QPainter& painter, const QRectF& rect) const;
    void paintImageBody(QPainter& painter, const QRectF& rect) const;

    ClipboardPanelViewModel& m_model;
    PanelTheme m_theme;
    ClipItem m_clip;
    int m_shortcut = 0;
    bool m_selected = false;
    std::optional<int> m_multiSelectionNumber;
    double m_cardWidth = 240;

    bool m_hovered = false;
    // Where the pointer entered, until it first moves inside the card.
    std::optional<QPointF> m_enteredAt;
    bool m_showsAbsoluteTime = false;
    std::optional<PlainTextPreview> m_bodyPreview;
    std::optional<QImage> m_thumbnail;
    std::optional<QSizeF> m_imagePixelSize;
    struct FileThumb {
        QImage image;
        bool isFileIcon = false;
    };
    std::optional<FileThumb> m_fileThumb;

    QString m_loadKey;
    // Answers of an earlier load are dropped.
    std::shared_ptr<int> m_loadGeneration = std::make_shared<int>(0);
    Subscription m_textRead;
    RowPointerTracker m_pointer;
    QPointer<InlineRenameField> m_renameField;
    QPointer<QWidget> m_abbreviationField;
    QPointer<QWidget> m_linkIcon;
    QUrl m_linkIconURL;
    std::unique_ptr<Localizer> m_keysOnly;
};

} // namespace tulvo
