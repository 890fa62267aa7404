#include "cel/tides/CEL_Tides.h"
