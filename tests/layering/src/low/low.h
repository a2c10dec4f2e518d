#include "low/side.h"
