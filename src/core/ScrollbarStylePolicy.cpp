#include "ScrollbarStylePolicy.h"

namespace tulvo::ScrollbarStylePolicy {

std::optional<QString> Decision::valueToSet() const
{
    if (const auto* set = std::get_if<Set>(&value)) return set->value;
    return std::nullopt;
}

Decision decide(const std::optional<QString>& globalSetting)
{
    if (globalSetting && *globalSetting == QStringView(always)) return Decision::clear();
    return Decision::set(QString::fromUtf16(whenScrolling));
}

} // namespace tulvo::ScrollbarStylePolicy
