#pragma once

// Where one clip stands in cloud sync, as the panel's badges and the sync details show it.

namespace tulvo {

enum class ClipSyncSituation {
    excluded,          // kept out of sync
    recordPending,     // its record has not reached the cloud yet
    syncedNoAsset,     // synced, and it has no original to transfer
    originalUploaded,  // synced with its original, which is here too
    originalUploading, // its original is on its way up
    downloadable,      // its original is in the cloud and can be fetched
    onlyRemote,        // its original is on another device only
};

} // namespace tulvo
