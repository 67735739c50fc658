#include "panelview/ClipListTitle.h"

#include "core/TitleHeuristic.h"
#include "localization/LocalizedByteCount.h"
#include "localization/Localizer.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tulvo::ClipListTitle {

namespace {

// The word the program's recording files are named with, whatever the interface language.
constexpr char kRecordingFileWord[] = "Recording";

} // namespace

QString title(const ClipItem& item, const Localizer& texts)
{
    // A title of spaces is still the user's title: it stands alone, even though it shows empty.
    if (item.customTitle && !item.customTitle->isEmpty()) return TitleHeuristic::title(*item.customTitle);

    QString base = TitleHeuristic::title(item.preview);
    if (item.kind == ClipKind::image)
        base += QStringLiteral(" \u00B7 ") + localizedByteCount(texts, item.byteSize);
    switch (item.subkind) {
    case ClipSubkind::screenshot: return texts.text(QStringLiteral("clip.prefix.screenshot")) + u' ' + base;
    case ClipSubkind::recording: {
        // By the movie's name (older clips have its path as their preview: the folders would hide it).
        const QString name = TitleHeuristic::title(QFileInfo(item.preview).fileName());
        const QString prefix = texts.text(QStringLiteral("clip.prefix.recording"));
        // A name that says so already, as the program's own recordings do in every language (their
        // file names carry the untranslated word), is not told it twice.
        const auto says = [&name](const QString& word) {
            return !word.isEmpty() &&
                   QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(word) +
                                          QStringLiteral("\\b"),
                                      QRegularExpression::CaseInsensitiveOption |
                                          QRegularExpression::UseUnicodePropertiesOption)
                       .match(name)
                       .hasMatch();
        };
        return says(prefix) || says(QString::fromLatin1(kRecordingFileWord)) ? name : prefix + u' ' + name;
    }
    default: return base;
    }
}

} // namespace tulvo::ClipListTitle
