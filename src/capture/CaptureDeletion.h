#pragma once

// Moves capture files to the desktop's trash when the user asks, after a confirmation that the user
// can turn off once and for all (the setting CaptureFileSettings::deleteSkipsConfirmation). The
// capture card's delete action uses it for the card's file.
//
// The confirmation itself is a dialog of the view that asks (a sheet on its window when that is
// visible, else an application-modal dialog with the application brought to the front); this class
// gives it its texts and acts on its answer. Files are moved on the background executor, and every
// completion comes back on the main thread, unless the deletion is gone by then.

#include "core/Lifetime.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class Localizer;
class MainQueue;
class SecurityScopedFileAccess;
class SettingsService;
struct CaptureFileSettings;

class CaptureDeletion {
public:
    // The texts of the confirmation, from the localization table ("{appName}" filled).
    struct Confirmation {
        // "delete.confirm.title.one" with the file's name, or "delete.confirm.title.many" with the
        // number of files.
        QString message;
        // "delete.confirm.body"
        QString informativeText;
        // The first button, the default: "delete.confirm.trash".
        QString trashButton;
        // "common.cancel"
        QString cancelButton;
        // The check box that stops future confirmations: "delete.confirm.dontAsk".
        QString suppressionLabel;

        bool operator==(const Confirmation&) const = default;
    };

    // What the user answered.
    struct Reply {
        // The trash button was pressed (anything else cancels).
        bool trash = false;
        // The check box was ticked; it counts whichever button was pressed.
        bool suppressFutureConfirmations = false;

        bool operator==(const Reply&) const = default;
    };

    // Shows the confirmation and calls `answer` once with the reply, on the main thread.
    class Confirming {
    public:
        virtual ~Confirming() = default;
        virtual void confirm(const Confirmation& confirmation, std::function<void(Reply)> answer) = 0;

    protected:
        Confirming() = default;
        Confirming(const Confirming&) = default;
        Confirming& operator=(const Confirming&) = default;
    };

    // True when every file went to the trash; false for an empty list, a cancelled confirmation or
    // a move that failed (a file missing, no permission).
    using Completion = std::function<void(bool moved)>;

    // Files are opened through `fileAccess`, moved on `executor`; completions go through
    // `mainQueue`; texts come from `texts`. All must outlive the deletion.
    CaptureDeletion(const SecurityScopedFileAccess& fileAccess, BackgroundExecutor& executor,
                    MainQueue& mainQueue, const Localizer& texts);

    CaptureDeletion(const CaptureDeletion&) = delete;
    CaptureDeletion& operator=(const CaptureDeletion&) = delete;

    // Asks through `asker` unless `settings` say not to, then moves the files to the trash. An
    // empty list completes with false at once, without asking. A ticked check box is stored in
    // `settings` (which outlive the deletion) whichever button was pressed. Main thread.
    void trash(const std::vector<QUrl>& files, Confirming& asker, SettingsService& settings,
               Completion completion);
    // The same without asking.
    void trashWithoutAsking(const std::vector<QUrl>& files, Completion completion);

    // Whether the confirmation is turned off.
    static bool isConfirmationSuppressed(const CaptureFileSettings& settings);

    // The confirmation for these files.
    Confirmation confirmation(const std::vector<QUrl>& files) const;

private:
    void moveToTrash(const std::vector<QUrl>& files, Completion completion);

    const SecurityScopedFileAccess& m_fileAccess;
    BackgroundExecutor& m_executor;
    MainQueue& m_mainQueue;
    const Localizer& m_texts;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
