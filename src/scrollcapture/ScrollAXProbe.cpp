#include "scrollcapture/ScrollAXProbe.h"
