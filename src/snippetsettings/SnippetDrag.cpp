#include "snippetsettings/SnippetDrag.h"

#include <QMimeData>

#include <algorithm>
#include <limits>

namespace tulvo::SnippetDrag {

QByteArray encodeSnippetID(std::int64_t id)
{
    return QByteArray::number(static_cast<qlonglong>(id));
}

std::optional<std::int64_t> parseSnippetID(QByteArrayView utf8)
{
    if (utf8.isEmpty()) return std::nullopt;
    bool negative = false;
    qsizetype position = 0;
    if (utf8[0] == '+' || utf8[0] == '-') {
        negative = utf8[0] == '-';
        position = 1;
    }
    if (position == utf8.size()) return std::nullopt;
    // Gathered as a negative number, whose range reaches one further than the positive one.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; position < utf8.size(); ++position) {
        const char c = utf8[position];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    if (value == lowest) return std::nullopt;
    return -value;
}

std::vector<std::int64_t> snippetIDs(const QMimeData& data)
{
    const QString type = QString::fromLatin1(kSnippetMimeType);
    if (!data.hasFormat(type)) return {};
    if (const auto id = parseSnippetID(data.data(type))) return {*id};
    return {};
}

QMimeData* snippetMimeData(std::int64_t id)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kSnippetMimeType), encodeSnippetID(id));
    return data;
}

QMimeData* folderMimeData(const QString& folderID)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kFolderMimeType), folderID.toUtf8());
    return data;
}

bool isFolderDrag(const QMimeData& data)
{
    return data.hasFormat(QString::fromLatin1(kFolderMimeType));
}

std::vector<std::int64_t> idsToMove(const std::vector<std::int64_t>& dropped,
                                    const QSet<std::int64_t>& selection)
{
    const bool fromSelection =
        std::ranges::any_of(dropped, [&selection](std::int64_t id) { return selection.contains(id); });
    if (!fromSelection) return dropped;
    std::set<std::int64_t> all(dropped.begin(), dropped.end());
    all.insert(selection.begin(), selection.end());
    return {all.begin(), all.end()};
}

std::optional<std::pair<int, int>> folderReorder(const std::vector<SnippetFolder>& folders,
                                                 const QString& dragged, const QString& hovered)
{
    if (dragged == hovered) return std::nullopt;
    const auto indexOf = [&folders](const QString& id) -> std::optional<int> {
        const auto found = std::ranges::find(folders, id, &SnippetFolder::id);
        if (found == folders.end()) return std::nullopt;
        return static_cast<int>(found - folders.begin());
    };
    const auto from = indexOf(dragged);
    const auto to = indexOf(hovered);
    if (!from || !to) return std::nullopt;
    return std::pair{*from, *from < *to ? *to + 1 : *to};
}

} // namespace tulvo::SnippetDrag
