#pragma once

// Writing the snippets to a snippet export file and reading one back: the export collects every
// managed snippet with its whole text, title, abbreviation and folder name and offers the file in a
// save dialog; the import picks a file in an open dialog and adds its entries as snippets, filed in
// folders found (or made) by name, strictly in file order.
//
// An imported abbreviation becomes a live expansion trigger only when the file says it is switched
// on; an entry that does not say gets its abbreviation switched off, for the user to turn on. Files
// larger than kMaxImportFileBytes, or over the other caps of SnippetExportFile::ReadLimits, are
// refused having read at most the cap (SnippetFileImport), with a toast that says which cap.
//
// An import from a file reports its progress (entries handled of the file's total) and can be
// stopped: the entries stored until then stay.
//
// Main thread; the store calls, the file reads and the file writes run in the background, one after
// another.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "panel/PanelFileDialogs.h"
#include "panel/PanelRequests.h"
#include "panel/PanelState.h"
#include "panel/PanelTexts.h"
#include "panel/SnippetExportFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class ClipStore;
class HistoryList;
class Localizer;
class MainQueue;

struct SnippetTransferServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    const Localizer* texts = nullptr;
    ShowToast showToast;
    // The open and save dialogs; none: export and import do nothing.
    ShowFileDialog showDialog;
};

class SnippetTransfer {
public:
    static constexpr std::int64_t kMaxImportFileBytes = SnippetExportFile::ReadLimits{}.maxFileBytes;

    SnippetTransfer(PanelState& state, HistoryList& list, const PanelRequests& requests,
                    SnippetTransferServices services, const Lifetime& lifetime);
    SnippetTransfer(const SnippetTransfer&) = delete;
    SnippetTransfer& operator=(const SnippetTransfer&) = delete;

    // Builds the file from every snippet in the store and offers it in a save dialog.
    void exportSnippets();
    // Offers the encoded file in a save dialog and writes it atomically where the user chose.
    void presentSnippetExportPanel(const QByteArray& bytes);
    using ImportProgress = std::function<void(std::int64_t done, std::int64_t total)>;
    // Lets the user pick a snippet export file and imports its entries. Once a file is chosen,
    // `onProgress` gets (0, 0) while the file is checked, then the entries handled of its total;
    // `onEnded` runs once the import has ended, or the dialog was cancelled (after the toast).
    void importSnippets(ImportProgress onProgress = {}, std::function<void()> onEnded = {});
    // Asks the file import under way to stop at its next entry.
    void stopImport();
    // Adds the entries as snippets; `completion` runs on the main thread at the very end.
    void importSnippetEntries(std::vector<SnippetExportEntry> entries, std::function<void()> completion = {});

private:
    void toastKey(const QString& key) const;
    // After an import: the list and the expansion rules reload, then the toast with the count.
    void finishImport(std::int64_t imported, std::function<void()> completion);
    void runFileImport(const QString& path, ImportProgress onProgress, std::function<void()> onEnded);

    PanelState& m_state;
    HistoryList& m_list;
    const PanelRequests& m_requests;
    SnippetTransferServices m_services;
    const Lifetime& m_lifetime;
    // Stops the file import under way.
    std::stop_source m_importStop;
    // Last: drained before the rest goes.
    SerialQueue m_work;
};

} // namespace tulvo
