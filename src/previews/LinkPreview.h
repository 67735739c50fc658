#pragma once

// The views of a web link: the open-in-browser control (BrowserOpenLink), the link preview of the
// pane with the site's icon, the page's title, the link's text and that control
// (LinkDetailPreview), and the square icon tile of a link's site with its small link badge
// (LinkPreviewIcon) for the clip cards.
//
// The title and the icon come from the link sources of the preview services; until they answer,
// and whenever they find nothing, the views show the host name and a placeholder tile: no loading
// indicator, no error text. Answers for an address the view no longer shows are dropped.
//
// Main thread only.

#include "previews/PreviewServices.h"
#include "ui/PanelTheme.h"

#include "core/Lifetime.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tulvo {

namespace LinkPreviewRules {

// The title line: the page title when it is set and not empty; else, when the URL has a host, the
// host with one leading lower-case "www." removed (the host unchanged if that leaves nothing);
// else the display text.
QString displayTitle(const std::optional<QString>& title, const QString& host, const QString& displayText);

// The side of a tile's link badge: 0.34 of the tile, at most 22 points.
double badgeSide(double tileSize);

} // namespace LinkPreviewRules

struct BrowserOpenLinkInput {
    QUrl url;
    bool operator==(const BrowserOpenLinkInput&) const = default;
};

// "Open in Browser" with the browser glyph, in the accent colour; hovered, underlined and dimmed
// to 0.85. A click (or Return/Space while focused) hands the URL to the desktop's default handler
// for its scheme; a refusal is not reported.
class BrowserOpenLink final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kFontSize = 13;
    static constexpr double kSpacing = 5;
    static constexpr double kHoveredOpacity = 0.85;

    explicit BrowserOpenLink(PreviewServices& services, QWidget* parent = nullptr);

    void update(const BrowserOpenLinkInput& input);
    void setTheme(const PanelTheme& theme);
    // What opens the URL; the desktop's default handler (QDesktopServices) unless set.
    void setOpener(std::function<void(const QUrl&)> opener);

    const QUrl& url() const { return m_input.url; }
    bool isHovered() const { return m_hovered; }
    QString text() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open();
    QFont font() const;

    PreviewServices& m_services;
    BrowserOpenLinkInput m_input;
    PanelTheme m_theme;
    std::function<void(const QUrl&)> m_opener;
    bool m_hovered = false;
};

struct LinkDetailPreviewInput {
    QUrl url;
    QString displayText;
    bool operator==(const LinkDetailPreviewInput&) const = default;
};

// The site's icon (at most 132 points, rounded, with a soft shadow; else the link tile), the title
// line, the link's text and BrowserOpenLink, centred. When the URL changes the title and the icon
// are asked for at once; the title is shown first, the icon only once the title has been stored.
// The previous title and icon stay until the new answers arrive.
class LinkDetailPreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kIconMaxSide = 132;
    static constexpr double kPlaceholderSide = 84;
    static constexpr double kCornerRadius = 20;
    static constexpr double kSpacing = 14;
    static constexpr double kHorizontalPadding = 24;
    static constexpr int kTitleMaxLines = 3;
    static constexpr int kTextMaxLines = 4;

    explicit LinkDetailPreview(PreviewServices& services, QWidget* parent = nullptr);
    ~LinkDetailPreview() override;

    void update(const LinkDetailPreviewInput& input);
    void setTheme(const PanelTheme& theme);
    void setOpener(std::function<void(const QUrl&)> opener);

    const std::optional<QString>& title() const { return m_title; }
    const std::optional<QImage>& image() const { return m_image; }
    // The title line as shown (before it is shortened to its lines).
    QString shownTitle() const;
    BrowserOpenLink* openLink() const { return m_openLink; }
    QRectF iconRect() const { return m_iconRect; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    void relayout();
    void applyTheme();

    PreviewServices& m_services;
    LinkDetailPreviewInput m_input;
    bool m_hasInput = false;
    PanelTheme m_theme;
    std::optional<QString> m_title;
    std::optional<QImage> m_image;
    // The answers of the current load: the icon waits for the title.
    bool m_titleStored = false;
    std::optional<std::optional<QImage>> m_pendingIcon;
    quint64 m_generation = 0;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    BrowserOpenLink* m_openLink = nullptr;
    QRectF m_iconRect;
    Lifetime m_lifetime;
};

struct LinkPreviewIconInput {
    QUrl url;
    double size = 40;
    bool operator==(const LinkPreviewIconInput&) const = default;
};

// The site's icon in a `size` square with rounded corners and the link badge standing out of its
// top-trailing corner; without an icon, the link tile (no badge). Once it holds an icon it keeps
// it, also when the URL changes.
class LinkPreviewIcon final : public QWidget {
    Q_OBJECT

public:
    explicit LinkPreviewIcon(PreviewServices& services, QWidget* parent = nullptr);
    ~LinkPreviewIcon() override;

    void update(const LinkPreviewIconInput& input);
    void setTheme(const PanelTheme& theme);

    const std::optional<QImage>& image() const { return m_image; }
    // The tile's square and its badge's circle, in the widget.
    QRectF tileRect() const;
    QRectF badgeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewServices& m_services;
    LinkPreviewIconInput m_input;
    bool m_hasInput = false;
    PanelTheme m_theme;
    std::optional<QImage> m_image;
    QString m_requestedKey;
    Lifetime m_lifetime;
};

} // namespace tulvo
