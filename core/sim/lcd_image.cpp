#include "sim/lcd_image.h"
