#include "sim/decode.h"
