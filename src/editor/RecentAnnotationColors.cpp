#include "editor/RecentAnnotationColors.h"

// Stubs, replaced by the implementation.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace tulvo::editor {

RecentAnnotationColors::RecentAnnotationColors(UserDefaults& defaults, std::shared_ptr<MainQueue> mainQueue)
    : m_defaults(defaults), m_mainQueue(std::move(mainQueue))
{
}
void RecentAnnotationColors::noteUse(const annotation::RGBAColor& color) {}
void RecentAnnotationColors::commit(const annotation::RGBAColor& color) {}

} // namespace tulvo::editor
