#pragma once

// What the element mode and edge snapping tests share: a display right of and below the desktop's
// origin (so that the overlay's coordinates and the detector's differ), windows of a few
// applications on it, their elements in a fake detector, and a desktop that records what the
// overlay asked of it.

#include "fakes/FakeElementDetector.h"
#include "fakes/ManualClock.h"
#include "fakes/ManualMainQueue.h"
#include "screenshotoverlay/OverlayElementSource.h"
#include "screenshotoverlay/OverlayServices.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::overlay_element_testing {

using namespace Qt::StringLiterals;

class RecordingDesktop final : public OverlayDesktop {
public:
    void beep() override { ++beeps; }
    bool copyText(const QString& text) override
    {
        if (!acceptsCopies) return false;
        copied.push_back(text);
        return true;
    }
    void showToast(const QString&) override {}
    void warpPointer(QPoint) override {}
    QPoint pointerPosition() const override { return {}; }

    int beeps = 0;
    QStringList copied;
    bool acceptsCopies = true;
};

// Restores TULVO_AX_DEBUG as it was.
class AXDebugVariable {
public:
    AXDebugVariable() : m_wasSet(qEnvironmentVariableIsSet(kName)), m_value(qgetenv(kName)) {}
    ~AXDebugVariable()
    {
        if (m_wasSet)
            qputenv(kName, m_value);
        else
            qunsetenv(kName);
    }
    AXDebugVariable(const AXDebugVariable&) = delete;
    AXDebugVariable& operator=(const AXDebugVariable&) = delete;

    static constexpr char kName[] = "TULVO_AX_DEBUG";

private:
    bool m_wasSet;
    QByteArray m_value;
};

// A 400 x 300 display at (1280, 100) on the desktop with these windows, front to back (local
// rectangles):
//   editor  (11, pid 4011) at (50, 40, 200, 100): a pane, a toolbar group in it, a Save button in
//           that and a 5-point icon in the button;
//   sidebar (12, pid 4012) at (0, 150, 120, 100): a list that reaches past the display's left edge;
//   browser (13, pid 4013) at (250, 150, 140, 140): only a web page element, small;
//   blank   (15, pid 4015) at (300, 10, 90, 80): no elements at all.
inline FakeElement element(QString role, QRectF frame, std::shared_ptr<const FakeElement> parent = nullptr,
                           std::optional<QString> name = std::nullopt)
{
    FakeElement made;
    made.role = std::move(role);
    made.frame = frame;
    made.parent = std::move(parent);
    made.name = std::move(name);
    return made;
}

struct ElementDesktop {
    static constexpr QPointF kOrigin{1280, 100};
    static constexpr qint64 kEditorPID = 4011;
    static constexpr qint64 kSidebarPID = 4012;
    static constexpr qint64 kBrowserPID = 4013;
    static constexpr qint64 kBlankPID = 4015;

    // Local points over each element.
    static constexpr QPointF kOnIcon{84, 74};
    static constexpr QPointF kOnPaneOnly{220, 120};
    static constexpr QPointF kOnList{20, 160};
    static constexpr QPointF kOnPage{270, 170};
    static constexpr QPointF kOnBlank{340, 40};
    static constexpr QPointF kOnNoWindow{5, 5};

    // The editor's levels as offered (the icon is too small), innermost first, local.
    static constexpr QRectF kButton{80, 70, 30, 20};
    static constexpr QRectF kToolbar{70, 60, 100, 40};
    static constexpr QRectF kPane{60, 50, 180, 80};

    ElementDesktop()
    {
        const auto root = [](QRectF local) { return local.translated(kOrigin); };
        auto pane = detector->add(kEditorPID, element(u"panel"_s, root(kPane)));
        auto toolbar = detector->add(kEditorPID, element(u"tool bar"_s, root(kToolbar), pane));
        button = detector->add(kEditorPID, element(u"push button"_s, root(kButton), toolbar, u"Save"_s));
        detector->add(kEditorPID, element(u"icon"_s, root(QRectF(82, 72, 5, 5)), button));
        detector->add(kSidebarPID, element(u"list"_s, root(QRectF(-10, 140, 60, 50))));
        page = detector->add(kBrowserPID, element(QString::fromUtf16(ElementDetecting::kWebDocumentRole),
                                                  root(QRectF(260, 160, 60, 60))));

        services.mainQueue = queue;
        services.desktop = desktop;
        services.elements = detector;
    }

    ~ElementDesktop() { clock->close(); }

    ElementDesktop(const ElementDesktop&) = delete;
    ElementDesktop& operator=(const ElementDesktop&) = delete;

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<FakeElementDetector> detector = std::make_shared<FakeElementDetector>(queue);
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    OverlayServices services;
    std::shared_ptr<const FakeElement> button;
    std::shared_ptr<const FakeElement> page;
    std::vector<PickableWindow> windows{
        {.id = 11, .pid = kEditorPID, .rect = QRectF(50, 40, 200, 100), .fullRect = QRectF(50, 40, 200, 100)},
        {.id = 12,
         .pid = kSidebarPID,
         .rect = QRectF(0, 150, 120, 100),
         .fullRect = QRectF(-30, 150, 150, 100)},
        {.id = 13,
         .pid = kBrowserPID,
         .rect = QRectF(250, 150, 140, 140),
         .fullRect = QRectF(250, 150, 140, 140)},
        {.id = 15, .pid = kBlankPID, .rect = QRectF(300, 10, 90, 80), .fullRect = QRectF(300, 10, 90, 80)},
    };
    OverlayElementSource source{detector, QRectF(kOrigin, QSizeF(400, 300))};
};

inline std::vector<QRectF> rects(const std::vector<OverlayElementLevel>& levels)
{
    std::vector<QRectF> result;
    for (const OverlayElementLevel& level : levels)
        result.push_back(level.rect);
    return result;
}

} // namespace tulvo::overlay_element_testing
