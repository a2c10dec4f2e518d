#include "core/dos_files.h"
