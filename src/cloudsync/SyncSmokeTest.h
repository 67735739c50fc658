#pragma once

// A launch-time check, apart from the sync engine and the history, that this build reaches the
// configured sync server and keeps sealed values there: it saves one record whose payload is sealed
// under the account's sync key, reads it back, opens it, deletes it, and answers one line starting
// with "OK:", "FAIL:" or "SKIP:". The application runs it when TULVO_SYNC_SMOKETEST is "1" and logs
// the line as "[TulvoSync] smoke test: <line>".
//
// Blocking; run it off the GUI thread. It keeps nothing locally; the history zone it saves the
// record in stays (the sync uses that zone too).

#include <QString>

#include <optional>

namespace tulvo {

class CloudDatabase;
class SyncKey;

namespace SyncSmokeTest {

inline constexpr auto kRecordName = u"stage0-smoke-test";
inline constexpr auto kRecordType = u"SmokeTest";
inline constexpr auto kPayloadField = u"payload";
inline constexpr auto kPayload = u"hello from Tulvo";
inline constexpr auto kMissingPayload = u"<missing>";
inline constexpr auto kEnvironmentVariable = "TULVO_SYNC_SMOKETEST";

// Whether the environment asks for the check at launch ("1" exactly).
bool requested();

// The check against `cloud` (none: no server is configured) with `key` (none: the keyring holds no
// usable sync key for that server).
QString run(CloudDatabase* cloud, const std::optional<SyncKey>& key);

} // namespace SyncSmokeTest

} // namespace tulvo
