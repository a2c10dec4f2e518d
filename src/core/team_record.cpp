#include "core/team_record.h"
