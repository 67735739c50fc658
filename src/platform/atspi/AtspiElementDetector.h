#pragma once

// Interface elements of other applications over AT-SPI, the desktop's accessibility service.
//
// The element at a point: the application is found among the accessibility desktop's applications by
// its process id; the point is hit-tested in the application's window that contains it and then
// inward, child by child, down to the innermost element there; the chain walks its parents with their
// screen extents (buildElementChain). Each call to the application may take at most
// kRequestTimeoutMilliseconds.
//
// Text, in order of preference: the text contents (the Text interface), the name, the description,
// the selected text. Password fields are never read: their text is nothing, whatever they hold.
//
// Switching an application's elements on: AT-SPI has no switch per application. Toolkits that only
// expose their elements on request (Qt among them) watch the session's accessibility switch, the
// IsEnabled property of org.a11y.Status on the session bus, so enableAccessibility() turns that on.
//
// Threads: every AT-SPI call runs on the AtspiThread given (see there). The direct connections the
// library opens to applications that offer one (GTK 3's) start on GLib's default context and are
// moved back after each request; a reply the main thread takes in between is the one remaining gap.
// Answers come back on the main thread through the main queue.
//
// Available: the build offers element detection (the direct channel) and the accessibility bus
// answers (SystemPermissionPlatform::isTrustedAccessibilityClient).

#include "platform/ElementDetecting.h"
#include "product/BuildTarget.h"

#include <QDBusConnection>

#include <atomic>
#include <memory>

namespace tulvo {

class AtspiThread;
class MainQueue;
class SystemPermissionPlatform;

class AtspiElementDetector final : public ElementDetecting {
public:
    // How long one call to an application may take while hovering: a busy application must not make
    // the overlay lag behind the pointer.
    static constexpr int kRequestTimeoutMilliseconds = 250;
    // How long the accessibility switch may take to answer.
    static constexpr int kSwitchTimeoutMilliseconds = 2000;

    // `thread` asks AT-SPI and must outlive the detector and the elements it hands out; `sessionBus`
    // carries the accessibility switch.
    AtspiElementDetector(AtspiThread& thread, BuildTarget target,
                         std::shared_ptr<SystemPermissionPlatform> permissions,
                         std::shared_ptr<MainQueue> mainQueue,
                         QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~AtspiElementDetector() override;

    AtspiElementDetector(const AtspiElementDetector&) = delete;
    AtspiElementDetector& operator=(const AtspiElementDetector&) = delete;

    bool isAvailable() override;
    void elementChain(QPointF point, qint64 pid, int maxDepth, const Lifetime& owner,
                      std::function<void(ElementChain)> done) override;
    void role(ElementHandle element, const Lifetime& owner,
              std::function<void(std::optional<QString>)> done) override;
    void text(ElementHandle element, const Lifetime& owner,
              std::function<void(std::optional<QString>)> done) override;
    void enableAccessibility(qint64 pid) override;

private:
    AtspiThread& m_thread;
    BuildTarget m_target;
    std::shared_ptr<SystemPermissionPlatform> m_permissions;
    std::shared_ptr<MainQueue> m_mainQueue;
    QDBusConnection m_sessionBus;
    // Moves with every chain request; a request answers only while it is the newest.
    std::shared_ptr<std::atomic<quint64>> m_chainGeneration;
};

} // namespace tulvo
