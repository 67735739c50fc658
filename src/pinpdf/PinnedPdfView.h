#pragma once

// The pages of a PDF pin: one column of pages to scroll, as wide as the view, on a clear background.
// The file is opened once, off the main thread; pages are drawn off the main thread too, at the
// view's width in device pixels, and only those near the visible part are kept (PinnedPdfPageCache:
// the visible part widened by one view height above and below). Until its drawing arrives a page
// shows blank (or its older drawing, scaled). A page that cannot be drawn says so; a file that
// cannot be read, or is no PDF that can be shown (damaged, locked with a password), shows a message
// instead of pages.
//
// The view is a scroll area, so the browse container's sticker state hands it the wheel; in browse
// mode it takes the keyboard (arrow keys, Page Up and Page Down). Main thread.

#include "core/Lifetime.h"
#include "pinpdf/PinnedPdfDocument.h"
#include "pinpdf/PinnedPdfPageCache.h"
#include "pinpdf/PinnedPdfPageLayout.h"

#include <QAbstractScrollArea>

#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class DesktopAppearance;
class Localizer;
class MainQueue;
class SecurityScopedFileAccess;

struct PinnedPdfViewServices {
    BackgroundExecutor& executor;
    std::shared_ptr<MainQueue> mainQueue;
    const Localizer& texts;
    // The file access to open the path through; none: the path is read as it stands.
    const SecurityScopedFileAccess* fileAccess = nullptr;
    // Whether the desktop looks dark, which the messages follow; none: light.
    const DesktopAppearance* appearance = nullptr;
};

class PinnedPdfView final : public QAbstractScrollArea {
public:
    enum class State { opening, shown, unreadable, notShowable };

    PinnedPdfView(const QString& path, PinnedPdfViewServices services, QWidget* parent = nullptr);
    ~PinnedPdfView() override;

    State state() const { return m_state; }
    // The message shown instead of the pages; empty while there are pages (or none yet).
    QString message() const;
    const PinnedPdfPageLayout& layout() const { return m_layout; }
    const PinnedPdfPageCache& cache() const { return m_cache; }
    // The pages wanted now: those meeting the visible part widened by one view height each way.
    const std::vector<int>& wantedPages() const { return m_wanted; }

    static constexpr const char* unreadableKey = "sticker.pdf.unreadable";
    static constexpr const char* notShowableKey = "sticker.pdf.notShowable";
    static constexpr const char* pageFailedKey = "sticker.pdf.pageFailed";

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void opened(PinnedPdfDocument::Opened result);
    void relayout();
    void requestPages();
    int cacheWidth() const;
    bool isDark() const;

    PinnedPdfViewServices m_services;
    State m_state = State::opening;
    std::shared_ptr<PinnedPdfDocument> m_document;
    PinnedPdfPageLayout m_layout;
    PinnedPdfPageCache m_cache;
    std::vector<int> m_wanted;
    // Drawings under way, each with the flag that calls it off before it starts.
    std::map<int, std::shared_ptr<std::atomic_bool>> m_drawing;
    // Ends first: the hops back from the background are bound to it.
    Lifetime m_lifetime;
};

} // namespace tulvo
