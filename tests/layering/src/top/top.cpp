#include "low/side.h"
#include "low/low.h"
