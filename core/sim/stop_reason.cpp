#include "sim/stop_reason.h"
