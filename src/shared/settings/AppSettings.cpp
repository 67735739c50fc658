#include "shared/settings/AppSettings.h"

namespace tulvo {

AppSettings AppSettings::defaults()
{
    return AppSettings{};
}

} // namespace tulvo
