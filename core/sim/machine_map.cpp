#include "sim/machine_map.h"
