#pragma once

// User-defaults keys of the capture files: the folder screenshots and recordings are saved in, and
// whether deleting a capture file asks first. They are read and written by the capture area, not
// kept in the settings record.

namespace tulvo::CaptureFileKeys {

// Bookmark data of the chosen save folder.
inline constexpr auto kSaveFolderBookmark = "capture.saveFolderBookmark";
// The older plain path of the save folder, possibly beginning with "~"; turned into a bookmark on
// the first read.
inline constexpr auto kSaveFolderLegacyPath = "capture.saveFolder";
// True: moving a capture file to the trash no longer asks for confirmation.
inline constexpr auto kDeleteSkipConfirmation = "capture.delete.skipConfirmation";

} // namespace tulvo::CaptureFileKeys
