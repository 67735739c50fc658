#pragma once

// Where the camera bubble shows: `arming`, a live preview above the selection overlay while the user
// picks the region, or `recording`, while the recording runs.

namespace tulvo {

enum class RecordingCameraStage { arming, recording };

} // namespace tulvo
