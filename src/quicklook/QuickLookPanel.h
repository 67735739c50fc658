#pragma once

// The preview panel and the parties around it. The panel shows items that its data source lists and
// lets its delegate see key events first. Whoever presents the panel (the clip panel's window) takes
// control of it while it shows: it connects the controller as data source and delegate when control
// begins and lets the controller clean up when control ends.

#include <QUrl>

#include <memory>
#include <optional>

class QEvent;

namespace tulvo {

class QuickLookController;

// What the panel can show: a file, by URL, and the name it is shown by (empty: the file's name).
class QuickLookItem {
public:
    QuickLookItem() = delete;
    explicit QuickLookItem(QUrl url, QString title = {}) : url(std::move(url)), title(std::move(title)) {}

    QUrl previewItemURL() const { return url; }

    bool operator==(const QuickLookItem&) const = default;

    QUrl url;
    QString title;
};

class QuickLookPreviewDataSource {
public:
    virtual ~QuickLookPreviewDataSource() = default;
    virtual qsizetype numberOfPreviewItems() const = 0;
    // Nothing for an index outside the list.
    virtual std::optional<QuickLookItem> previewItemAt(qsizetype index) const = 0;
};

class QuickLookPreviewDelegate {
public:
    virtual ~QuickLookPreviewDelegate() = default;
    // Whether the event was handled; an unhandled event is left to the panel.
    virtual bool handlePreviewPanelEvent(const QEvent& event) = 0;
};

// The preview panel as the controller drives it.
class QuickLookPanel {
public:
    virtual ~QuickLookPanel() = default;

    virtual bool isPanelVisible() const = 0;
    // Hides the panel; the presenter's control ends with it.
    virtual void orderOut() = 0;
    // Shows the panel in front, as the active window of the application; the presenter's control
    // begins with it.
    virtual void makeKeyAndOrderFront() = 0;
    // Asks the data source again for what to show.
    virtual void reloadData() = 0;

    virtual void setDataSource(std::weak_ptr<QuickLookPreviewDataSource> dataSource) = 0;
    virtual void setDelegate(std::weak_ptr<QuickLookPreviewDelegate> delegate) = 0;
};

// The window that presents the panel. It holds the controller weakly and accepts control exactly
// while it holds one.
class QuickLookPresenter {
public:
    void setController(std::weak_ptr<QuickLookController> controller) { m_controller = std::move(controller); }

    bool acceptsPreviewPanelControl() const { return !m_controller.expired(); }
    // Makes the controller the panel's data source and delegate.
    void beginPreviewPanelControl(QuickLookPanel& panel);
    // The panel closed: the controller cleans up.
    void endPreviewPanelControl(QuickLookPanel& panel);

private:
    std::weak_ptr<QuickLookController> m_controller;
};

} // namespace tulvo
