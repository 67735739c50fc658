#pragma once

// Part of the database layer's internals: the set of tables and columns that a read used or a
// write changed. A read wakes its observation when its region meets the region a commit changed.

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace tulvo::db {

class Region {
public:
    // The whole table: every column, and its rows as a set (an insert or a delete).
    void addTable(std::string_view table);
    void addColumn(std::string_view table, std::string_view column);
    // Adds the columns recorded for `table` in `other`; false when `other` holds nothing for it.
    bool addTableFrom(const Region& other, std::string_view table);
    void formUnion(const Region& other);
    void clear() { m_tables.clear(); }

    bool isEmpty() const { return m_tables.empty(); }
    bool containsTable(std::string_view table) const;
    // True when the two regions share a table of which either covers all of it, or share a column.
    bool intersects(const Region& other) const;

    bool operator==(const Region&) const = default;

private:
    struct Columns {
        bool wholeTable = false;
        std::set<std::string, std::less<>> names;
        bool operator==(const Columns&) const = default;
    };

    Columns& entry(std::string_view table);

    // Keys and column names are lower-cased: SQLite names are case-insensitive.
    std::map<std::string, Columns, std::less<>> m_tables;
};

} // namespace tulvo::db
