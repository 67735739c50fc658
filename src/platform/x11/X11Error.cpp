#include "platform/x11/X11Error.h"

#include "localization/Localizer.h"

namespace tulvo {

namespace x11_error_detail {

bool namesDisplay(X11Error::Kind kind)
{
    return kind == X11Error::Kind::connect || kind == X11Error::Kind::noScreen;
}

} // namespace x11_error_detail

QString X11Error::localizationKey() const
{
    return QStringLiteral("error.x11.") + rawName(kind);
}

QString X11Error::message(const Localizer& texts) const
{
    if (x11_error_detail::namesDisplay(kind)) return texts.text(localizationKey(), display);
    return texts.text(localizationKey());
}

QString X11Error::description() const
{
    if (x11_error_detail::namesDisplay(kind)) return rawName(kind) + QStringLiteral(" (") + display + u')';
    return rawName(kind);
}

} // namespace tulvo
