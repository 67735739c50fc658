#include "storage/DatabaseRegion.h"

#include <algorithm>

namespace tulvo::db {

namespace {

std::string regionLowerName(std::string_view name)
{
    std::string out(name);
    std::ranges::transform(out, out.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return out;
}

} // namespace

Region::Columns& Region::entry(std::string_view table)
{
    auto key = regionLowerName(table);
    auto found = m_tables.find(key);
    if (found != m_tables.end()) return found->second;
    return m_tables.emplace(std::move(key), Columns{}).first->second;
}

void Region::addTable(std::string_view table)
{
    auto& columns = entry(table);
    columns.wholeTable = true;
    columns.names.clear();
}

void Region::addColumn(std::string_view table, std::string_view column)
{
    auto& columns = entry(table);
    if (!columns.wholeTable) columns.names.insert(regionLowerName(column));
}

bool Region::addTableFrom(const Region& other, std::string_view table)
{
    auto found = other.m_tables.find(regionLowerName(table));
    if (found == other.m_tables.end()) return false;
    auto& columns = entry(table);
    if (columns.wholeTable) return true;
    if (found->second.wholeTable) {
        columns.wholeTable = true;
        columns.names.clear();
    } else {
        columns.names.insert(found->second.names.begin(), found->second.names.end());
    }
    return true;
}

void Region::formUnion(const Region& other)
{
    for (const auto& [table, columns] : other.m_tables) {
        auto& mine = entry(table);
        if (mine.wholeTable) continue;
        if (columns.wholeTable) {
            mine.wholeTable = true;
            mine.names.clear();
        } else {
            mine.names.insert(columns.names.begin(), columns.names.end());
        }
    }
}

bool Region::containsTable(std::string_view table) const
{
    return m_tables.contains(regionLowerName(table));
}

bool Region::intersects(const Region& other) const
{
    const auto& smaller = m_tables.size() <= other.m_tables.size() ? m_tables : other.m_tables;
    const auto& larger = &smaller == &m_tables ? other.m_tables : m_tables;
    for (const auto& [table, columns] : smaller) {
        auto found = larger.find(table);
        if (found == larger.end()) continue;
        if (columns.wholeTable || found->second.wholeTable) return true;
        for (const auto& name : columns.names) {
            if (found->second.names.contains(name)) return true;
        }
    }
    return false;
}

} // namespace tulvo::db
