// The "Teams On Disk" listing shown before every prompt for a team file name.
#pragma once

void ShowTeamsOnDisk();
