#include "scrollcapture/ScrollFrameGrabber.h"
