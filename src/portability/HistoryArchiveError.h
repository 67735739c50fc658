#pragma once

// Why an export or an import of the history archive failed. Carries no text: the caller words it.

namespace tulvo {

enum class HistoryArchiveError {
    // The archive file cannot be created (export) or opened (import) as a ZIP archive.
    archiveUnavailable,
    // The ZIP archive has no "manifest.json".
    missingManifest,
    // The manifest cannot be read, or the content is damaged.
    malformedManifest,
    // The manifest is larger than an import reads (HistoryImportLimits::maxManifestBytes).
    manifestTooLarge,
    // One value or one clip's record in the manifest is larger than an import reads.
    manifestItemTooLarge,
    // The manifest nests lists and objects deeper than an import reads.
    manifestTooDeep,
    // The manifest lists more clips than an import reads.
    tooManyItems,
    // The file is sealed and no password (or an empty one) was given.
    passwordRequired,
    // The password does not open the sealed file.
    wrongPassword,
};

} // namespace tulvo
