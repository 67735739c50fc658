#include "platform/GeneralPasteboard.h"

#include <utility>

namespace tulvo {

void PromisedData::ask()
{
    std::function<void()> first;
    {
        std::lock_guard guard(m_mutex);
        if (m_data) return;
        first = std::exchange(m_onFirstAsk, {});
    }
    if (first) first();
}

void PromisedData::whenMade(std::function<void(const QByteArray& data)> ready)
{
    std::unique_lock lock(m_mutex);
    if (!m_data) {
        m_waiting.push_back(std::move(ready));
        return;
    }
    const QByteArray data = *m_data;
    lock.unlock();
    ready(data);
}

void PromisedData::fulfil(const QByteArray& data)
{
    std::vector<std::function<void(const QByteArray&)>> waiting;
    {
        std::lock_guard guard(m_mutex);
        if (m_data) return;
        m_data = data;
        waiting.swap(m_waiting);
    }
    // Outside the lock: a waiting reader may ask made() or wait again.
    for (const auto& ready : waiting)
        ready(data);
}

std::optional<QByteArray> PromisedData::made() const
{
    std::lock_guard guard(m_mutex);
    return m_data;
}

std::optional<std::vector<GeneralPasteboard::Item>>
GeneralPasteboard::readItems(const std::vector<std::vector<QString>>& types, MissingData missing)
{
    std::vector<Item> items;
    items.reserve(types.size());
    for (std::size_t index = 0; index < types.size(); ++index) {
        auto& item = items.emplace_back();
        for (const QString& type : types[index]) {
            auto data = this->data(index, type);
            if (!data) {
                if (missing == MissingData::failRead) return std::nullopt;
                continue;
            }
            item.push_back(Representation{type, std::move(*data)});
        }
    }
    return items;
}

} // namespace tulvo
