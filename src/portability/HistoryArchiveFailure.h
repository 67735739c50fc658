#pragma once

// Everything an export or an import of the history archive can fail with. The archive's own cases
// (HistoryArchiveError) stand beside the failures of the layers below, which pass through unchanged
// so the caller can tell them apart: the clip store, the ZIP writer or reader, sealing, the file
// system, and a run the caller stopped. None of them carries clip content.

#include "core/ClipStore.h"
#include "portability/HistoryArchiveCrypto.h"
#include "portability/HistoryArchiveError.h"
#include "portability/ZipArchiveWriter.h"

#include <QString>

#include <variant>

namespace tulvo {

struct HistoryArchiveFailure {
    // The ZIP reader failed; its message.
    struct Zip {
        QString message;
        bool operator==(const Zip&) const = default;
    };
    // Creating, writing, renaming or removing a file failed.
    struct File {
        int code = 0; // errno
        bool operator==(const File&) const = default;
    };
    // The caller's stop token was triggered; the run stopped at the next clip.
    struct Cancelled {
        bool operator==(const Cancelled&) const = default;
    };

    std::variant<HistoryArchiveError, StoreFailure, HistoryArchiveCrypto::Error, ArchiveWriteError, Zip, File,
                 Cancelled>
        value;

    bool operator==(const HistoryArchiveFailure&) const = default;

    // The archive's own case, if that is what this is.
    std::optional<HistoryArchiveError> archiveError() const
    {
        if (const auto* error = std::get_if<HistoryArchiveError>(&value)) return *error;
        return std::nullopt;
    }
    bool isCancelled() const { return std::holds_alternative<Cancelled>(value); }
};

} // namespace tulvo
