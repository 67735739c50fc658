#include "syncdata/SyncContentPolicy.h"

#include <array>

namespace tulvo::SyncContentPolicy {

bool packsReps(QStringView kindRawValue)
{
    static constexpr std::array<QStringView, 5> kInlineKinds{u"text", u"richText", u"html", u"link",
                                                             u"color"};
    for (QStringView kind : kInlineKinds)
        if (kind == kindRawValue) return true;
    return false;
}

} // namespace tulvo::SyncContentPolicy
