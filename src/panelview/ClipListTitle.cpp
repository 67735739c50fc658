#include "panelview/ClipListTitle.h"

#include "core/RecordingClipTitle.h"
#include "core/TitleHeuristic.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"

namespace tulvo::ClipListTitle {

QString title(const ClipItem& item, const Localizer& texts)
{
    // A title of spaces is still the user's title: it stands alone, even though it shows empty.
    if (item.customTitle && !item.customTitle->isEmpty()) return TitleHeuristic::title(*item.customTitle);

    QString base = TitleHeuristic::title(item.preview);
    if (item.kind == ClipKind::image)
        base += QStringLiteral(" \u00B7 ") + localizedByteCount(texts, item.byteSize);
    switch (item.subkind) {
    case ClipSubkind::screenshot: return texts.text(QStringLiteral("clip.prefix.screenshot")) + u' ' + base;
    case ClipSubkind::recording:
        return RecordingClipTitle::title(TitleHeuristic::title(RecordingClipTitle::fileName(item.preview)),
                                         texts.text(QStringLiteral("clip.prefix.recording")));
    default: return base;
    }
}

} // namespace tulvo::ClipListTitle
