#include "panelview/PreviewBottomBarRules.h"

#include "localization/LocalizedByteCount.h"
#include "panelview/ClipRowMenuModel.h"

#include "panel/PanelCategories.h"
#include "panel/PanelTexts.h"
#include "ui/SyncStatusBadges.h"

#include <QDateTime>
#include <QStringList>

namespace tulvo::PreviewBottomBarRules {

namespace {

// A space, a middle dot and a space.
const QString kSeparator = QStringLiteral(" \u00B7 ");
// The number of colour notations a colour clip offers.
constexpr int kColorFormats = 4;
constexpr double kPinRotationDegrees = 45;

bool editableKind(ClipKind kind)
{
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::color:
    case ClipKind::link: return true;
    default: return false;
    }
}

bool annotatable(const PreviewBarFacts& facts)
{
    return facts.kind == ClipKind::image ||
           (facts.kind == ClipKind::fileURL && facts.subkind == ClipSubkind::imageFile);
}

bool translatable(const PreviewBarFacts& facts)
{
    switch (facts.kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::html:
    case ClipKind::image:
    case ClipKind::link: return true;
    case ClipKind::fileURL: return facts.subkind == ClipSubkind::imageFile;
    default: return false;
    }
}

} // namespace

std::vector<PreviewBarButton> buttons(const PreviewBarFacts& facts)
{
    std::vector<PreviewBarButton> row;
    if (facts.pinningAvailable && facts.hasPinnedView && ClipRowMenuModel::canPin(facts.kind)) {
        PreviewBarButton pin;
        pin.role = PreviewBarButtonRole::pin;
        pin.symbol = QStringLiteral("pin");
        pin.rotationDegrees = kPinRotationDegrees;
        pin.enabled = facts.pinnableToDesktop;
        pin.tooltipKey = facts.pinnableToDesktop ? QStringLiteral("panel.pinToDesktop")
                                                 : QStringLiteral("preview.pin.unavailable");
        if (facts.pinnableToDesktop) pin.shortcut = facts.pinHotkeyName;
        row.push_back(std::move(pin));
    }
    if (editableKind(facts.kind)) {
        PreviewBarButton edit;
        edit.role = PreviewBarButtonRole::edit;
        edit.symbol = QStringLiteral("pencil.tip.crop.circle");
        edit.enabled = !facts.isEditingPreviewContent;
        edit.tooltipKey = QStringLiteral("preview.edit");
        edit.shortcut = QStringLiteral("Ctrl+E");
        row.push_back(std::move(edit));
    } else if (facts.annotationAvailable && annotatable(facts)) {
        PreviewBarButton annotate;
        annotate.role = PreviewBarButtonRole::annotate;
        annotate.symbol = QStringLiteral("pencil.tip.crop.circle");
        annotate.tooltipKey = QStringLiteral("preview.annotate");
        annotate.shortcut = QStringLiteral("Ctrl+E");
        row.push_back(std::move(annotate));
    }
    if (facts.translationAvailable && translatable(facts)) {
        PreviewBarButton translate;
        translate.role = PreviewBarButtonRole::translate;
        translate.symbol = QStringLiteral("translate");
        translate.selected = facts.translationShown;
        translate.tooltipKey = QStringLiteral("preview.translate");
        translate.shortcut = QStringLiteral("Ctrl+Shift+T");
        row.push_back(std::move(translate));
    }
    PreviewBarButton snippet;
    snippet.role = PreviewBarButtonRole::snippet;
    snippet.symbol = facts.isSnippet ? QStringLiteral("star.fill") : QStringLiteral("star");
    snippet.selected = facts.isSnippet;
    snippet.tooltipKey = facts.isSnippet ? QStringLiteral("preview.removeFromSnippets")
                                         : QStringLiteral("preview.addToSnippets");
    snippet.shortcut = QStringLiteral("Ctrl+S");
    row.push_back(std::move(snippet));
    return row;
}

std::optional<ClipSyncSituation> previewSituation(bool syncStatusEnabled, ClipKind kind,
                                                  std::optional<ClipSyncSituation> cached)
{
    if (!syncStatusEnabled) return std::nullopt;
    if (kind != ClipKind::image && kind != ClipKind::fileURL) return std::nullopt;
    return cached;
}

std::optional<PreviewSyncMark> syncMark(std::optional<double> inFlightProgress,
                                        std::optional<ClipSyncSituation> situation)
{
    if (inFlightProgress) {
        PreviewSyncMark ring;
        ring.form = PreviewSyncMark::Form::ring;
        ring.progress = *inFlightProgress;
        return ring;
    }
    if (!situation || *situation == ClipSyncSituation::originalUploaded) return std::nullopt;
    PreviewSyncMark mark;
    mark.situation = situation;
    switch (*situation) {
    case ClipSyncSituation::originalUploading:
        mark.form = PreviewSyncMark::Form::button;
        mark.action = PreviewSyncMark::Action::upload;
        mark.tooltipKey = QStringLiteral("sync.details.upload.help");
        break;
    case ClipSyncSituation::downloadable:
        mark.form = PreviewSyncMark::Form::button;
        mark.action = PreviewSyncMark::Action::download;
        mark.tooltipKey = QStringLiteral("sync.details.download.help");
        break;
    default:
        mark.form = PreviewSyncMark::Form::image;
        mark.tooltipKey = SyncStatusVisual::labelKey(*situation);
        break;
    }
    return mark;
}

std::optional<std::int64_t> displayByteSize(const ClipItem& clip, std::optional<std::int64_t> fileByteSize)
{
    if (clip.kind == ClipKind::fileURL) return fileByteSize;
    return clip.byteSize;
}

QString metaLine(const ClipItem& clip, std::optional<std::int64_t> displayByteSize, const Localizer* texts,
                 const QLocale& locale)
{
    QStringList parts;
    if (clip.showsColorTile())
        parts << panelText(texts, QStringLiteral("kind.color")) + kSeparator +
                     panelText(texts, QStringLiteral("meta.formats"), kColorFormats);
    else
        parts << panelText(texts, PanelCategories::clipKindLabelKey(clip.kind));
    if (clip.source && clip.source->name && !clip.source->name->isEmpty())
        parts << *clip.source->name;
    else
        parts << panelText(texts, QStringLiteral("panel.unknownApp"));
    const QDateTime lastUse = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(clip.lastUsedAt * 1000));
    parts << locale.toString(lastUse.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                 locale.toString(lastUse.time(), QLocale::ShortFormat);
    if (displayByteSize) parts << localizedByteCount(texts, *displayByteSize);
    return parts.join(kSeparator);
}

} // namespace tulvo::PreviewBottomBarRules
