#include "platform/atspi/AtspiScrollProbe.h"

#include "platform/SystemPermissionPlatform.h"
#include "platform/atspi/AtspiHitTest.h"
#include "platform/atspi/AtspiThread.h"

// GLib's headers use names Qt defines as keywords.
#pragma push_macro("signals")
#pragma push_macro("slots")
#undef signals
#undef slots
#include <atspi/atspi.h>
#pragma pop_macro("slots")
#pragma pop_macro("signals")

namespace tulvo {

namespace atspi_scroll_probe {

// A GError that frees itself.
struct Failure {
    GError* error = nullptr;
    ~Failure()
    {
        if (error) g_error_free(error);
    }
    GError** out()
    {
        if (error) g_error_free(error);
        error = nullptr;
        return &error;
    }
    explicit operator bool() const { return error != nullptr; }
};

// Holds a reference of an accessible object; released on the AT-SPI thread.
class Element final : public AccessibleScrollElement {
public:
    // Takes over one reference; null when there is none.
    static std::shared_ptr<AccessibleScrollElement> adopt(AtspiAccessible* accessible)
    {
        return accessible ? std::make_shared<Element>(*AtspiThread::current(), accessible) : nullptr;
    }

    Element(AtspiThread& thread, AtspiAccessible* accessible) : m_thread(thread), m_accessible(accessible) {}
    ~Element() override
    {
        AtspiAccessible* accessible = m_accessible;
        m_thread.post([accessible] { g_object_unref(accessible); });
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    bool isScrollArea() override { return role() == ATSPI_ROLE_SCROLL_PANE; }

    std::shared_ptr<AccessibleScrollElement> parent() override
    {
        // Above the application is the desktop, which no window is in.
        if (role() == ATSPI_ROLE_APPLICATION) return nullptr;
        Failure failure;
        AtspiAccessible* parent = atspi_accessible_get_parent(m_accessible, failure.out());
        if (failure) {
            if (parent) g_object_unref(parent);
            return nullptr;
        }
        return adopt(parent);
    }

    std::shared_ptr<AccessibleScrollElement> verticalScrollBar() override
    {
        Failure failure;
        const gint count = atspi_accessible_get_child_count(m_accessible, failure.out());
        for (gint index = 0; index < count && !failure; ++index) {
            AtspiAccessible* child = atspi_accessible_get_child_at_index(m_accessible, index, failure.out());
            if (!child) continue;
            Failure roleFailure;
            const bool isBar = atspi_accessible_get_role(child, roleFailure.out()) == ATSPI_ROLE_SCROLL_BAR;
            if (isBar && !roleFailure && isVertical(child)) return adopt(child);
            g_object_unref(child);
        }
        return nullptr;
    }

    std::optional<double> fraction() override
    {
        AtspiThread::current()->setTimeout(AtspiScrollProbe::kScrollBarTimeoutMilliseconds);
        AtspiValue* value = atspi_accessible_get_value_iface(m_accessible);
        if (!value) return std::nullopt;
        Failure failure;
        const double current = atspi_value_get_current_value(value, failure.out());
        const double lowest = failure ? 0 : atspi_value_get_minimum_value(value, failure.out());
        const double highest = failure ? 0 : atspi_value_get_maximum_value(value, failure.out());
        g_object_unref(value);
        // A bar without a range (content that fits) has no position.
        if (failure || !(highest > lowest)) return std::nullopt;
        return (current - lowest) / (highest - lowest);
    }

private:
    // A bar says its orientation in its states where the toolkit sets them (GTK does); Qt sets
    // neither, and there a bar taller than wide is the vertical one.
    static bool isVertical(AtspiAccessible* bar)
    {
        AtspiStateSet* states = atspi_accessible_get_state_set(bar);
        const bool vertical = states && atspi_state_set_contains(states, ATSPI_STATE_VERTICAL);
        const bool horizontal = states && atspi_state_set_contains(states, ATSPI_STATE_HORIZONTAL);
        if (states) g_object_unref(states);
        if (vertical || horizontal) return vertical;
        AtspiComponent* component = atspi_accessible_get_component_iface(bar);
        if (!component) return false;
        Failure failure;
        AtspiRect* extents = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, failure.out());
        g_object_unref(component);
        const bool tall = extents && !failure && extents->height > extents->width;
        g_free(extents);
        return tall;
    }

    AtspiRole role()
    {
        Failure failure;
        const AtspiRole role = atspi_accessible_get_role(m_accessible, failure.out());
        return failure ? ATSPI_ROLE_INVALID : role;
    }

    AtspiThread& m_thread;
    AtspiAccessible* m_accessible;
};

} // namespace atspi_scroll_probe

AtspiScrollProbe::AtspiScrollProbe(AtspiThread& thread, std::shared_ptr<SystemPermissionPlatform> permissions)
    : m_thread(thread), m_permissions(std::move(permissions))
{
}

bool AtspiScrollProbe::isAvailable()
{
    return m_permissions && m_permissions->isTrustedAccessibilityClient();
}

void AtspiScrollProbe::post(std::function<void()> job)
{
    m_thread.post(std::move(job));
}

std::shared_ptr<AccessibleScrollElement> AtspiScrollProbe::elementAt(std::int32_t pid, QPoint point)
{
    AtspiThread* thread = AtspiThread::current();
    if (!thread || !thread->connect()) return nullptr;
    thread->setTimeout(kApplicationTimeoutMilliseconds);
    int errorCode = 0;
    AtspiAccessible* application = atspi_detector_detail::applicationOf(pid, errorCode);
    if (!application) return nullptr;
    AtspiAccessible* hit = atspi_detector_detail::elementAt(application, point, errorCode);
    g_object_unref(application);
    return atspi_scroll_probe::Element::adopt(hit);
}

} // namespace tulvo
