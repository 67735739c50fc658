#include "editor/AnnotationStyleStore.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

const AnnotationStyleStore& AnnotationStyleStore::defaults()
{
    static const AnnotationStyleStore none;
    return none;
}
AnnotationStyleStore AnnotationStyleStore::load(const UserDefaults& userDefaults)
{
    return defaults();
}
void AnnotationStyleStore::save(UserDefaults& userDefaults) const {}
QByteArray AnnotationStyleStore::encoded() const
{
    return {};
}
std::optional<AnnotationStyleStore> AnnotationStyleStore::decoded(const QByteArray& data)
{
    return {};
}

} // namespace tulvo::editor
