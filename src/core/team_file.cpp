#include "core/team_file.h"
