#pragma once

// The decisions behind the strip at the foot of the preview, free of drawing: which action buttons
// a clip gets and how each looks, the line of facts under the title (kind, source, last use, size),
// and the sync mark in front of the title (a progress ring, a plain symbol, or a symbol that starts
// an upload or a download).
//
// Shortcut texts are shown in the tooltips only; the strip binds no keys. Ctrl stands where the
// keyboard of the other platform has Command.

#include "core/ClipItem.h"
#include "core/ClipSyncSituation.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

enum class PreviewBarButtonRole { pin, edit, annotate, snippet, translate };

// One action button of the strip.
struct PreviewBarButton {
    PreviewBarButtonRole role = PreviewBarButtonRole::snippet;
    QString symbol;
    double rotationDegrees = 0;
    bool selected = false;
    bool enabled = true;
    QString tooltipKey;
    std::optional<QString> shortcut;

    bool operator==(const PreviewBarButton&) const = default;
};

// What the buttons depend on.
struct PreviewBarFacts {
    // The pin and annotate commands of the panel ("panel.pin", "panel.annotate") are registered and
    // enabled: the build pins content on the desktop, and has the annotation editor.
    bool pinningAvailable = false;
    bool annotationAvailable = false;
    // The application's pins have a view for the clip's content: only then is the pin shown.
    bool hasPinnedView = false;
    ClipKind kind = ClipKind::other;
    ClipSubkind subkind = ClipSubkind::none;
    bool isSnippet = false;
    // The panel answered that the clip can be pinned as a floating window; false until it has.
    bool pinnableToDesktop = false;
    // The preview's text editor is open.
    bool isEditingPreviewContent = false;
    // Translation is offered (the program has it and an engine can be used); the translate button is
    // shown only then, for the kinds that can be translated.
    bool translationAvailable = false;
    // The panel's clip translation belongs to this clip (the button shows selected).
    bool translationShown = false;
    // The pin-first-clip hotkey as it is shown ("Ctrl+Shift+P"); none when none is set.
    std::optional<QString> pinHotkeyName;

    bool operator==(const PreviewBarFacts&) const = default;
};

// The mark in front of the title.
struct PreviewSyncMark {
    enum class Form { ring, image, button };
    enum class Action { none, upload, download };

    Form form = Form::image;
    // The ring's progress, 0 to 1.
    double progress = 0;
    // The situation whose symbol an image or button shows.
    std::optional<ClipSyncSituation> situation;
    Action action = Action::none;
    // The tooltip's text key; none for the ring, whose tooltip is the transfer's own label.
    std::optional<QString> tooltipKey;

    bool operator==(const PreviewSyncMark&) const = default;
};

namespace PreviewBottomBarRules {

// Geometry, in points.
inline constexpr double kPaddingH = 16;
inline constexpr double kPaddingV = 6;
inline constexpr double kSpacing = 10;
inline constexpr double kLineSpacing = 4;
inline constexpr double kTitleSpacing = 6;
inline constexpr double kTitleFontSize = 14;
inline constexpr double kMetaFontSize = 12;
inline constexpr double kButtonFontSize = 13;
inline constexpr double kButtonFrame = 26;
inline constexpr double kButtonCornerRadius = 7;
inline constexpr double kSyncMarkSide = 13;
inline constexpr double kSyncSymbolPoints = 12;
// The wait after a clip change before its sync situation is asked for again.
inline constexpr double kSyncRefreshDelaySeconds = 0.25;

// The action buttons, left to right (the more-menu follows them).
std::vector<PreviewBarButton> buttons(const PreviewBarFacts& facts);

// The situation the strip shows: only for image and file clips, and only while sync status is on.
std::optional<ClipSyncSituation> previewSituation(bool syncStatusEnabled, ClipKind kind,
                                                  std::optional<ClipSyncSituation> cached);

// A transfer in flight shows its ring whatever the kind; otherwise the situation's mark, none for
// no situation and for an original that is already up.
std::optional<PreviewSyncMark> syncMark(std::optional<double> inFlightProgress,
                                        std::optional<ClipSyncSituation> situation);

// The size the strip shows: the files' size on disk for a file clip (none until it is known, or when
// none of them exists), the stored size for every other kind.
std::optional<std::int64_t> displayByteSize(const ClipItem& clip, std::optional<std::int64_t> fileByteSize);

// The kind's label (for a colour, "Color · 4 formats"), the source application or the unknown-app
// text, the last use (short date and time of `locale`) and the size when there is one, joined by
// " · ".
QString metaLine(const ClipItem& clip, std::optional<std::int64_t> displayByteSize, const Localizer* texts,
                 const QLocale& locale = QLocale());

} // namespace PreviewBottomBarRules

} // namespace tulvo
