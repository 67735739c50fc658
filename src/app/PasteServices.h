#pragma once

// What the application builds at start-up to put clips back: the paste engine over the desktop's
// keyboard and windows, and text expansion of snippet abbreviations where the build offers it.
// Problems are told through a reporter; the application keeps running without what could not be
// started.
//
// Lives on the main thread after the capture services it uses, and goes before them.

#include "diagnostics/StartupFailure.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ApplicationControl;
struct AppServices;
class BackgroundExecutor;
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

    // Opens the desktop's running applications (who is in front, activating one) through the
    // platform of `services`. The paste engine comes with startPasteEngine(), text expansion with
    // startTextExpansion().
    PasteServices(const AppServices& services, Reporter report);
    // All of it at once: needs the history and the clipboard of `capture`; posts keys and watches
    // typing through the platform of `services`; expands abbreviations as `settings` say. Starting
    // is a launch step of its own ("startPaste").
    PasteServices(CaptureServices& capture, const AppServices& services, Reporter report,
                  const AppSettings& settings);
    ~PasteServices();

    // Builds the paste engine over the clipboard of `capture`; a desktop that cannot take posted
    // keys is reported. Nothing without a clipboard (the capture services said why) or when built
    // already. The failure, for the launch log.
    std::expected<void, StartupFailure> startPasteEngine(CaptureServices& capture);
    // Starts expanding abbreviations typed anywhere, as `settings` say, where the build offers it;
    // needs the paste engine and the history of `capture`. Nothing when started already.
    void startTextExpansion(CaptureServices& capture, const AppSettings& settings);

    PasteServices(const PasteServices&) = delete;
    PasteServices& operator=(const PasteServices&) = delete;

    // Each is null when it could not be built.
    PasteEngine* pasteEngine() const { return m_pasteEngine.get(); }
    // Where the program's own key events go in; made with the paste engine.
    SyntheticKeystroke* keystroke() const { return m_keystroke.get(); }
    TextExpansionEngine* textExpansion() const { return m_textExpansion.get(); }
    ApplicationControl* applications() const { return m_applications.get(); }
    // Why the paste engine could not be built, as the user was told; none while it could be.
    const std::optional<QString>& engineFailure() const { return m_engineFailure; }

private:
    Reporter m_report;
    std::shared_ptr<const Localizer> m_texts;
    std::shared_ptr<BackgroundExecutor> m_executor;
    // Why the running applications could not be opened; none when they are.
    std::optional<QString> m_applicationsFailure;
    std::optional<QString> m_engineFailure;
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
