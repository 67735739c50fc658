#include "settingswindow/SettingsSearch.h"

#include "localization/Localizer.h"

#include <QRegularExpression>

namespace tulvo {

QString searchFolded(const QString& text)
{
    // Lower-casing can produce decomposed sequences (and NFC can meet cased letters), so compose
    // on both sides of it.
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

SettingsSearchEntry SettingsSearchEntry::localized(const Localizer& texts, const QString& titleKey,
                                                   const QStringList& extraKeys, const QString& keywords,
                                                   SettingsTarget target)
{
    const QString title = texts.string(titleKey);
    QStringList extras;
    for (const QString& key : extraKeys)
        extras << texts.string(key);
    const QString haystack = title + u' ' + extras.join(u' ') + u' ' + keywords;
    return {title, searchFolded(haystack), std::move(target)};
}

SettingsSearchEntry SettingsSearchEntry::plain(const QString& title, const QString& keywords,
                                               SettingsTarget target)
{
    return {title, searchFolded(title + u' ' + keywords), std::move(target)};
}

QStringList searchTokens(const QString& query)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    return searchFolded(query).split(whitespace, Qt::SkipEmptyParts);
}

std::vector<SettingsSearchEntry> matchingEntries(const QString& query,
                                                 const std::vector<SettingsSearchEntry>& entries)
{
    const QStringList tokens = searchTokens(query);
    std::vector<SettingsSearchEntry> matches;
    if (tokens.isEmpty()) return matches;
    for (const SettingsSearchEntry& entry : entries) {
        // Entries made elsewhere may carry a haystack that is not folded yet.
        const QString haystack = searchFolded(entry.haystack);
        bool all = true;
        for (const QString& token : tokens) {
            if (!haystack.contains(token)) {
                all = false;
                break;
            }
        }
        if (all) matches.push_back(entry);
    }
    return matches;
}

QString breadcrumb(const SettingsTarget& target, const Localizer& texts)
{
    QStringList parts{texts.string(titleKey(target.section))};
    if (target.clipboardSubTab) parts << texts.string(titleKey(*target.clipboardSubTab));
    if (target.translationSubTab) parts << texts.string(titleKey(*target.translationSubTab));
    return parts.join(QStringLiteral(" \u203A "));
}

} // namespace tulvo
