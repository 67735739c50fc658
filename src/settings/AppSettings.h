#pragma once

// The one record of every user setting: panel behaviour and geometry, history limits, capture pause,
// appearance and language, every global shortcut, the screenshot, recording, audio, presentation and
// translation options, text expansion, the application filter, the category tabs and the sync limits.
//
// A plain value: copying copies every field and two records are equal when every field is equal.
// Changes are made on a copy and saved whole through the settings store. `defaults()` is the record
// of defaults and the only source of them; a value-initialised record is a blank whose fields the
// caller fills (it leaves the panel and pin shortcuts off and launch-at-login false).

#include "core/CaptureConfig.h"
#include "core/FilterCategory.h"
#include "core/RetentionPolicy.h"
#include "localization/AppLanguage.h"
#include "product/BuildTarget.h"
#include "settings/Appearance.h"
#include "settings/BlockedAppEntry.h"
#include "settings/SettingsChoices.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

struct AppSettings {
    // A closed range of points, both ends included.
    struct ClosedRange {
        double lower;
        double upper;
    };
    static constexpr ClosedRange windowWidthRange{200, 1280};
    static constexpr ClosedRange windowHeightRange{300, 900};
    static constexpr ClosedRange barHeightRange{240, 560};

    // The default shortcuts (key code, modifiers).
    static constexpr GlobalHotkeyBinding kDefaultOpenPanelHotkey{9, GlobalHotkeyBinding::kCommand |
                                                                        GlobalHotkeyBinding::kShift}; // V
    static constexpr GlobalHotkeyBinding kDefaultPinFirstItemHotkey{35, GlobalHotkeyBinding::kCommand |
                                                                            GlobalHotkeyBinding::kShift}; // P
    static constexpr GlobalHotkeyBinding kDefaultScreenshotHotkey{19, GlobalHotkeyBinding::kCommand |
                                                                          GlobalHotkeyBinding::kShift}; // 2
    static constexpr GlobalHotkeyBinding kDefaultRecordingHotkey{19, GlobalHotkeyBinding::kShift |
                                                                         GlobalHotkeyBinding::kControl};
    static constexpr GlobalHotkeyBinding kDefaultTranslateRegionHotkey{19, GlobalHotkeyBinding::kShift |
                                                                               GlobalHotkeyBinding::kOption};

    PanelDisplayMode panelDisplayMode = PanelDisplayMode::window;
    // Height of the panel in bar mode; meaningful within the bar-height range.
    double barHeight = 340;
    OpenWindowPosition openWindowPosition = OpenWindowPosition::activeScreenCenter;
    // Remembered origin of the panel window.
    std::optional<double> windowOriginX;
    std::optional<double> windowOriginY;
    // The list scrolls back to the newest clip after a paste.
    bool returnToTopAfterPaste = true;
    // Size of the panel window; meaningful within the window ranges.
    double windowWidth = 960;
    double windowHeight = 640;
    // Width of the clip list beside the preview pane.
    double listWidth = 340;
    // Global shortcuts; absent means off.
    std::optional<GlobalHotkeyBinding> openPanelHotkey;
    std::optional<GlobalHotkeyBinding> pinFirstItemHotkey;
    std::optional<GlobalHotkeyBinding> screenshotHotkey = kDefaultScreenshotHotkey;
    std::optional<GlobalHotkeyBinding> captureTextHotkey;
    std::optional<GlobalHotkeyBinding> scrollCaptureHotkey;
    std::optional<GlobalHotkeyBinding> delayedScreenshotHotkey;
    std::int64_t screenshotDelaySeconds = 5;
    // The capture card is shown after a capture, in this corner, for this many seconds.
    bool captureCardEnabled = true;
    CaptureCardCorner captureCardCorner = CaptureCardCorner::bottomRight;
    std::int64_t captureCardDismissSeconds = 10;
    // Limit of the capture library; 0 means unlimited.
    std::int64_t captureLibraryLimit = 0;
    // Captures are left to the sibling product.
    bool captureHandledBySiblingApp = false;
    // The selection overlay snaps to interface elements.
    bool screenshotElementSnap = true;
    // Finished screenshots get a drop shadow.
    bool screenshotDropShadow = false;
    // The capture windows (card, toasts, toolbars) may show in other programs' captures.
    bool captureProcessVisibleToOtherApps = false;
    bool scrollCaptureAutoScroll = false;
    // Scrolling capture always moves the pointer into the region before it scrolls (no page sets it).
    bool scrollCaptureForcePointerWarp = false;
    std::optional<GlobalHotkeyBinding> recordingHotkey = kDefaultRecordingHotkey;
    std::int64_t recordingFPS = 30;
    std::int64_t recordingGIFFPS = 10;
    // Pixel scale factor of recordings.
    std::int64_t recordingScale = 2;
    bool recordingShowsCursor = true;
    // Seconds before a recording starts.
    std::int64_t recordingCountdown = 3;
    bool recordingCaptureSystemAudio = false;
    bool recordingCaptureMic = false;
    // The camera bubble during recordings.
    bool recordingCameraEnabled = false;
    // Absent means the default camera.
    std::optional<QString> recordingCameraDeviceID;
    // 0 means the automatic size; a stored size is never below 72.
    std::int64_t recordingCameraSize = 0;
    RecordingCameraShape recordingCameraShape = RecordingCameraShape::circle;
    bool recordingCameraMirrored = false;
    RecordingCameraBackground recordingCameraBackground = RecordingCameraBackground::none;
    RecordingCameraQuality recordingCameraQuality = RecordingCameraQuality::hd720;
    std::optional<GlobalHotkeyBinding> recordingPauseHotkey;
    // The screen-recording format last chosen, as stored ("mp4" or "gif"); none: never chosen. The
    // recording area reads it (any other text means a movie).
    std::optional<QString> recordingFormat;
    std::optional<GlobalHotkeyBinding> audioRecordingHotkey;
    std::optional<GlobalHotkeyBinding> audioRecordingPauseHotkey;
    // Absent means the default input.
    std::optional<QString> audioRecordingInputDeviceID;
    // 0 means no limit.
    std::int64_t audioRecordingMaxMinutes = 0;
    AudioRecordingQuality audioRecordingQuality = AudioRecordingQuality::standard;
    bool audioRecordingCapturesSystemAudio = false;
    // Modifier held to draw on the screen during a recording; off means none.
    DoubleTapModifier annotationDrawModifier = DoubleTapModifier::control;
    std::optional<GlobalHotkeyBinding> presentationHotkey;
    std::optional<GlobalHotkeyBinding> presentationAnnotateHotkey;
    std::optional<GlobalHotkeyBinding> pasteQueueHotkey;
    // The paste queue keeps its list after the last item was pasted.
    bool pasteQueueKeepsListWhenDone = false;
    std::optional<GlobalHotkeyBinding> translateRegionHotkey = kDefaultTranslateRegionHotkey;
    // Copied text is translated automatically, through the cloud providers only when allowed.
    bool autoTranslateClipboard = false;
    bool autoTranslateAllowsCloud = false;
    // Modifier held to draw on the screen in presentation mode; off means none.
    DoubleTapModifier presentationDrawModifier = DoubleTapModifier::control;
    // Modifier whose double tap opens the panel, and the one whose double tap pins the newest clip.
    DoubleTapModifier doubleTapModifier = DoubleTapModifier::off;
    DoubleTapModifier pinFirstItemDoubleTapModifier = DoubleTapModifier::off;
    // Snippet abbreviations expand as the user types.
    bool textSnippetExpansionEnabled = true;
    // Typed before an abbreviation; never empty after a load or save.
    QString textExpansionPrefix = QStringLiteral(";");
    bool textExpansionCaseSensitive = false;
    // Plain text up to this many characters is typed; longer or richer content is pasted.
    std::int64_t textExpansionDirectTextLimit = 512;
    // The category tabs of the panel, in tab order.
    std::vector<FilterCategory> categories = FilterCategory::builtinDefaults();
    // The preview pane is shown beside the list.
    bool previewVisible = true;
    // The search text is cleared when the panel hides.
    bool resetSearchOnPanelHide = true;
    bool syncEnabled = false;
    // Sync limits, in megabytes.
    std::int64_t syncImageAssetLimitMB = 20;
    std::int64_t syncAssetPrefetchMB = 10;
    std::int64_t syncFileContentMB = 0;
    // The sync server: a host name (or a socket folder, starting with "/"), its port, the database
    // and the account's user. Empty: no server set. Its password is in the secret service.
    QString syncServerHost;
    std::int64_t syncServerPort = 5432;
    QString syncServerDatabase;
    QString syncServerUser;
    // The selection overlay's loupe zoom as last set; none: the overlay's first zoom.
    std::optional<double> screenshotLoupeZoom;
    // The last region taken on the overlay, in global coordinates as its region text; none: none yet.
    std::optional<QString> screenshotLastRegionGlobal;
    // The overlay's hint panel stays hidden.
    bool screenshotHintPanelHidden = false;
    // The annotation editor's style memory and its recent colours, each in the encoded form the
    // editor reads and writes (JSON); none: nothing remembered yet.
    std::optional<QByteArray> annotationStyleDefaults;
    std::optional<QByteArray> annotationRecentColors;
    // The chosen capture save folder as bookmark data; none: the default folder.
    std::optional<QByteArray> captureSaveFolderBookmark;
    // The plain path of the save folder an older version kept, turned into a bookmark on first use.
    std::optional<QString> captureSaveFolderLegacyPath;
    // Moving a capture file to the trash no longer asks first.
    bool captureDeleteSkipsConfirmation = false;
    // Sync's ledger of the categories it published, in the encoded form sync reads and writes
    // (JSON); none: nothing published yet.
    std::optional<QByteArray> syncPublishedCategories;
    // Presentation mode's choices, each in the form it is stored in (the presentation area reads
    // them with their defaults and clamps): the presented displays ("allScreens" or else the current
    // screen), the magnifier and its zoom, the spotlight radius, whether a start draws at once, the
    // backdrop, the last tool (a case name) and colour (an index into the live palette), the
    // effects' colour and switches, how long ink stays (seconds), and the toolbar's floating
    // position (fractions) and dock (edge and fraction along it). None: never stored.
    std::optional<QString> presentationScope;
    bool presentationMagnifier = false;
    std::optional<double> presentationMagnifierZoom;
    std::optional<double> presentationSpotlightRadius;
    bool presentationStartsAnnotating = true;
    std::optional<QString> presentationBackdrop;
    std::optional<QString> presentationLastTool;
    std::int64_t presentationLastColor = 0;
    std::optional<QString> presentationEffectColor;
    bool presentationEffectCursor = false;
    bool presentationEffectSpotlight = false;
    bool presentationEffectRipple = false;
    bool presentationEffectKeyDisplay = false;
    std::int64_t presentationInkLifetime = 0;
    std::optional<double> presentationToolbarRelX;
    std::optional<double> presentationToolbarRelY;
    std::optional<QString> presentationToolbarDock;
    std::optional<double> presentationToolbarDockAlong;
    // Screen recording's own choices, each in the form it is stored in (the recording areas read them
    // with their defaults): the GIF pin, the effect switches and colour, the camera bubble's position
    // (fractions, origin bottom left), border, shadow and automatic framing. None: never stored.
    bool recordingPinAfterGIF = false;
    std::optional<bool> recordingEffectSpotlight;
    std::optional<bool> recordingEffectRipple;
    std::optional<bool> recordingEffectKeyDisplay;
    std::optional<bool> recordingEffectDimSpotlight;
    std::optional<QString> recordingEffectColor;
    std::optional<double> recordingCameraRelativeX;
    std::optional<double> recordingCameraRelativeY;
    std::optional<QString> recordingCameraBorder;
    bool recordingCameraShadow = true;
    bool recordingCameraCenterStage = false;
    // The camera bubble's zoom and pan per camera, by camera id ("systemDefault" for the default
    // camera), kept under "recording.camera.framing.<camera>.zoom", ".panX" and ".panY".
    std::map<QString, RecordingCameraStoredFraming> recordingCameraFramings;
    // Translation's own values, each in the form it is stored in (the translation area reads them
    // with its defaults and bounds): the engine list (JSON), the target and second languages, the
    // history switch and retention (days), the card's layout, size and font size, the language
    // hint's counters, the panel pane's height and whether the older selection was moved into the
    // list. None: never stored.
    std::optional<QByteArray> translationProviders;
    std::optional<QString> translationTargetLanguage;
    std::optional<QString> translationSecondaryLanguage;
    bool translationHistoryEnabled = true;
    std::int64_t translationHistoryDays = 30;
    std::optional<QString> translationCardLayout;
    std::optional<double> translationCardWidth;
    std::optional<double> translationCardHeight;
    std::optional<double> translationCardFontSize;
    bool translationLanguageHintDismissed = false;
    std::int64_t translationLanguageHintShown = 0;
    std::optional<double> translationClipPaneHeight;
    bool translationProviderOrderMigrated = false;
    // The single-engine choices of older versions, read to build the engine list until one is
    // stored; the older selection is removed once the list has taken it over.
    std::optional<QString> translationLegacyEngine;
    std::optional<QString> translationLegacyCloudPreset;
    bool translationLegacyDeepLFree = true;
    std::optional<QString> translationLegacyCloudEndpoint;
    std::optional<QString> translationLegacyCloudModel;
    std::optional<QString> translationLegacySelectedProvider;
    // Whether an engine account has an API key in the secret service, by account, kept under
    // "translation.hasKey.<account>" so that the answer needs no secret-service call.
    std::map<QString, bool> translationKeyFlags;

    bool operator==(const AppSettings&) const = default;

    // The record of defaults for this build, made once per process.
    static const AppSettings& defaults();
    // The record of defaults for another build target.
    static AppSettings defaults(const BuildTarget& target);

    struct WindowSize {
        double width = 0;
        double height = 0;
        bool operator==(const WindowSize&) const = default;
    };

    // Bar height within barHeightRange.
    static double clampedBarHeight(double height);
    // Width within windowWidthRange, height within windowHeightRange.
    static WindowSize clampedWindowSize(double width, double height);
    // The double-tap modifiers in effect: always off in the App Store channel.
    DoubleTapModifier effectiveDoubleTapModifier(const BuildTarget& target = BuildTarget::current()) const;
    DoubleTapModifier
    effectivePinFirstItemDoubleTapModifier(const BuildTarget& target = BuildTarget::current()) const;
};

} // namespace tulvo
