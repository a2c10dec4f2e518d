// Main-menu key K: a new team file of empty player slots.
#pragma once

void QuickCreateTeam();
