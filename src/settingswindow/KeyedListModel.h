#pragma once

// A list model whose rows stand for things with ids. New content resets the model only when the ids
// change (others, more, fewer, or another order); the same ids in the same order repaint the rows in
// place, so a view keeps its selection, current row, scroll position and an open editor through a
// refresh that only changed what the rows show.

#include <QAbstractListModel>

#include <algorithm>
#include <concepts>
#include <functional>
#include <utility>
#include <vector>

namespace tulvo {

class KeyedListModel : public QAbstractListModel {
protected:
    using QAbstractListModel::QAbstractListModel;

    // Puts `next` in the place of `rows`, compared by `id`; `alongside` replaces, in the same step, the
    // rest of what the rows show (counts, a prefix), which a view must not read half changed.
    template <typename Row, typename Id, std::invocable Alongside>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next, Id id, Alongside&& alongside,
                     const QList<int>& roles = {})
    {
        const bool sameIDs = std::ranges::equal(next, rows, {}, id, id);
        if (!sameIDs) beginResetModel();
        rows = std::move(next);
        std::invoke(std::forward<Alongside>(alongside));
        if (!sameIDs) {
            endResetModel();
            return;
        }
        repaintRows(roles);
    }

    template <typename Row, typename Id>
    void replaceRows(std::vector<Row>& rows, std::vector<Row> next, Id id, const QList<int>& roles = {})
    {
        replaceRows(
            rows, std::move(next), id, [] {}, roles);
    }

    // What every row shows has changed; the rows are the same.
    void repaintRows(const QList<int>& roles = {})
    {
        if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), roles);
    }
};

} // namespace tulvo
