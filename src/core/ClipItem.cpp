#include "ClipItem.h"

#include "ClipColor.h"
#include "TextRules.h"

namespace tulvo {

namespace {

// An optional text trimmed of white space and line breaks; blank or absent gives none.
std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    QString trimmed = text::trimmedWhitespaceAndNewlines(*text);
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

} // namespace

bool ClipItem::showsColorTile() const
{
    return kind == ClipKind::color || subkind == ClipSubkind::color;
}

std::optional<ClipColor> ClipItem::parsedColor() const
{
    if (plainText) {
        if (std::optional<ClipColor> color = ClipColor::parse(*plainText)) return color;
    }
    return ClipColor::parse(preview);
}

std::optional<QUrl> ClipItem::navigableURL() const
{
    if (kind != ClipKind::link && subkind != ClipSubkind::link) return std::nullopt;
    if (std::optional<QUrl> url = linkURL(plainText)) return url;
    return linkURL(preview);
}

std::optional<QString> ClipItem::resolvedTitle() const
{
    if (customTitle && !customTitle->isEmpty()) return customTitle;
    return std::nullopt;
}

ClipItem ClipItem::withPreview(const QString& newPreview) const
{
    ClipItem copy = *this;
    copy.preview = newPreview;
    return copy;
}

ClipItem ClipItem::withSnippet(bool newIsSnippet) const
{
    ClipItem copy = *this;
    copy.isSnippet = newIsSnippet;
    return copy;
}

ClipItem ClipItem::withCustomTitle(const std::optional<QString>& title) const
{
    ClipItem copy = *this;
    copy.customTitle = trimmedOrNone(title);
    return copy;
}

ClipItem ClipItem::withTextExpansion(const std::optional<QString>& abbreviation, bool enabled) const
{
    ClipItem copy = *this;
    copy.snippetAbbreviation = trimmedOrNone(abbreviation);
    copy.snippetExpansionEnabled = enabled && copy.snippetAbbreviation.has_value();
    return copy;
}

ClipItem ClipItem::withManualCategory(const std::optional<QString>& categoryID) const
{
    ClipItem copy = *this;
    copy.manualCategoryID = categoryID;
    return copy;
}

ClipItem ClipItem::withSnippetFolder(const std::optional<QString>& folderID) const
{
    ClipItem copy = *this;
    copy.snippetFolderID = folderID;
    return copy;
}

} // namespace tulvo
