#include "low/low.h"
#include "low/only.h"
