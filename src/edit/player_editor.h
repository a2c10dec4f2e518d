// The "Editing Individual Statistics" page of one squad slot.
#pragma once

void EditPlayer(int slot);
