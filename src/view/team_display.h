// Main-menu key D: the batting and bowling tables of the loaded team.
#pragma once

void DisplayTeam();
