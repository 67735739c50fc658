#include "core/RecordingClipTitle.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace tulvo::RecordingClipTitle {

namespace {

// The word the program's recording files are named with, whatever the interface language.
constexpr char kRecordingFileWord[] = "Recording";

bool says(const QString& name, const QString& word)
{
    return !word.isEmpty() &&
           QRegularExpression(
               QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
               QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption)
               .match(name)
               .hasMatch();
}

} // namespace

QString fileName(const QString& preview)
{
    return QFileInfo(preview).fileName();
}

QString title(const QString& name, const QString& prefix)
{
    if (says(name, prefix) || says(name, QString::fromLatin1(kRecordingFileWord))) return name;
    return prefix + u' ' + name;
}

} // namespace tulvo::RecordingClipTitle
