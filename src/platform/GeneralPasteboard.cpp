#include "platform/GeneralPasteboard.h"

namespace tulvo {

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
