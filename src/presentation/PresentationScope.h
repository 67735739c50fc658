#pragma once

// Which displays presentation mode covers (currentScreen, allScreens; `toggled`, `titleKey`). The
// enumeration sits with the live overlay, whose context menu names it; presentation code includes it
// from here.

#include "liveoverlay/PresentationScope.h"
