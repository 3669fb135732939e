#include "sim/source_map.h"
