// The title the editing screens open with.
#pragma once

#include <string_view>

// The title in green over a yellow row of hyphens as long as it; white after.
void WriteTitle(std::string_view title);
