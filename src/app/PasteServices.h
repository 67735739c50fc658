#pragma once

// What the application builds at start-up to put clips back: the paste engine over the desktop's
// keyboard and windows, and text expansion of snippet abbreviations where the build offers it.
// Problems are told through a reporter; the application keeps running without what could not be
// started.
//
// Lives on the main thread after the capture services it uses, and goes before them.

#include "app/StartupFailure.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace tulvo {

class ApplicationControl;
struct AppServices;
struct AppSettings;
class CaptureServices;
class Clock;
class EventPosting;
class KeyEventMonitoring;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteEngine;
class PlatformServices;
class SecurityScopedFileAccess;
class SyntheticKeystroke;
class TextExpansionEngine;
class X11Connection;

class PasteServices {
public:
    using Reporter = std::function<void(const QString&)>;

    // Needs the history and the clipboard of `capture`; posts keys and watches typing through the
    // platform of `services`; expands abbreviations as `settings` say. Starting is a launch step of
    // its own.
    PasteServices(CaptureServices& capture, const AppServices& services, Reporter report,
                  const AppSettings& settings);
    ~PasteServices();

    PasteServices(const PasteServices&) = delete;
    PasteServices& operator=(const PasteServices&) = delete;

    // Each is null when it could not be built.
    PasteEngine* pasteEngine() const { return m_pasteEngine.get(); }
    TextExpansionEngine* textExpansion() const { return m_textExpansion.get(); }
    ApplicationControl* applications() const { return m_applications.get(); }

private:
    std::expected<void, StartupFailure> start(CaptureServices& capture, const AppServices& services,
                                              const AppSettings& settings);

    // Kept for as long as the engines and the services opened from the platform use them.
    std::shared_ptr<PlatformServices> m_platform;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<OwnPasteboardLedger> m_ownWrites;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    std::unique_ptr<EventPosting> m_posting;
    std::unique_ptr<ApplicationControl> m_applications;
    std::unique_ptr<KeyEventMonitoring> m_keyMonitor;
    std::unique_ptr<SyntheticKeystroke> m_keystroke;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<TextExpansionEngine> m_textExpansion;
};

} // namespace tulvo
