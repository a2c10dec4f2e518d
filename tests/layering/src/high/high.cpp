#include "high/high.h"
#include "low/low.h"
#include "low/only.h"
