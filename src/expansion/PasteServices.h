#pragma once

// What the application builds at start-up to put clips back: the paste engine over the desktop's
// keyboard and windows, and text expansion of snippet abbreviations where the build offers it.
// Problems are told through a reporter; the application keeps running without what could not be
// started.
//
// Lives on the main thread after the history and the clipboard it uses, and goes before them.

#include "diagnostics/StartupFailure.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ApplicationControl;
class BackgroundExecutor;
class ClipStore;
class Clock;
class EventPosting;
class GeneralPasteboard;
class KeyEventMonitoring;
class Localizer;
class MainQueue;
class OwnPasteboardLedger;
class PasteEngine;
class PastePlatform;
class SecurityScopedFileAccess;
class SyntheticKeystroke;
class TextExpansionEngine;
struct TextExpansionSettings;

class PasteServices {
public:
    using Reporter = std::function<void(const QString&)>;

    // What the application made once and hands in.
    struct Deps {
        std::shared_ptr<const Localizer> texts;
        // Kept for as long as the engines and the services opened from it use them.
        std::shared_ptr<PastePlatform> platform;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<MainQueue> mainQueue;
        std::shared_ptr<BackgroundExecutor> executor;
        // Shared by every writer to the general clipboard and the clipboard monitor.
        std::shared_ptr<OwnPasteboardLedger> ownWrites;
        std::shared_ptr<const SecurityScopedFileAccess> fileAccess;
    };

    // The history and the clipboard that pastes and expansions go through.
    struct Clipboard {
        // Null without a history.
        std::shared_ptr<ClipStore> history;
        // Null without a display.
        std::shared_ptr<GeneralPasteboard> pasteboard;
        // Why there is no clipboard, as the user has been told already; none while there is one.
        std::optional<QString> failure;
    };

    // Opens the desktop's running applications (who is in front, activating one) through the
    // platform of `deps`. The paste engine comes with startPasteEngine(), text expansion with
    // startTextExpansion().
    PasteServices(Deps deps, Reporter report);
    // All of it at once: needs the history and the clipboard of `clipboard`; expands abbreviations as
    // `expansion` says. Starting is a launch step of its own ("startPaste").
    PasteServices(Deps deps, Reporter report, const Clipboard& clipboard, const TextExpansionSettings& expansion);
    ~PasteServices();

    // Builds the paste engine over the clipboard of `clipboard`; a desktop that cannot take posted
    // keys is reported. Nothing without a clipboard (its failure was told already) or when built
    // already. The failure, for the launch log.
    std::expected<void, StartupFailure> startPasteEngine(const Clipboard& clipboard);
    // Starts expanding abbreviations typed anywhere, as `expansion` says, where the build offers it;
    // needs the paste engine and the history of `clipboard`. Nothing when started already.
    void startTextExpansion(const Clipboard& clipboard, const TextExpansionSettings& expansion);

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
    Deps m_deps;
    Reporter m_report;
    // Why the running applications could not be opened; none when they are.
    std::optional<QString> m_applicationsFailure;
    std::optional<QString> m_engineFailure;
    // The clipboard the engines write to, kept for as long as they do.
    std::shared_ptr<GeneralPasteboard> m_pasteboard;
    std::unique_ptr<EventPosting> m_posting;
    std::unique_ptr<ApplicationControl> m_applications;
    std::unique_ptr<KeyEventMonitoring> m_keyMonitor;
    std::unique_ptr<SyntheticKeystroke> m_keystroke;
    std::unique_ptr<PasteEngine> m_pasteEngine;
    std::unique_ptr<TextExpansionEngine> m_textExpansion;
};

} // namespace tulvo
