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
struct AppSettings;
class CaptureServices;
class Clock;
class EventPosting;
class KeyEventMonitoring;
class Localizer;
class MainQueue;
class PasteEngine;
class SyntheticKeystroke;
class TextExpansionEngine;
class X11Connection;

class PasteServices {
public:
    using Reporter = std::function<void(const QString&)>;

    // Needs the history and the clipboard of `capture`; expands abbreviations as `settings` say;
    // works on the display the capture services record from (none when it could not be opened);
    // reports are worded by `texts`. Starting is a launch step of its own.
    PasteServices(CaptureServices& capture, const Localizer& texts, Reporter report,
                  const AppSettings& settings, std::shared_ptr<X11Connection> display);
    ~PasteServices();

    PasteServices(const PasteServices&) = delete;
    PasteServices& operator=(const PasteServices&) = delete;

    // Each is null when it could not be built.
    PasteEngine* pasteEngine() const { return m_pasteEngine.get(); }
    TextExpansionEngine* textExpansion() const { return m_textExpansion.get(); }
    ApplicationControl* applications() const { return m_applications.get(); }

private:
    std::expected<void, StartupFailure> start(CaptureServices& capture, const Localizer& texts,
                                              const AppSettings& settings,
                                              const std::shared_ptr<X11Connection>& display);

    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<EventPosting> m_posting;
    std::unique_ptr<ApplicationControl> m_applications;
    std::unique_ptr<KeyEventMonitoring> m_keyMonitor;
    std::unique_ptr<SyntheticKeystroke> m_keystroke;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<TextExpansionEngine> m_textExpansion;
};

} // namespace tulvo
