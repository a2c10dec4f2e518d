// Main-menu key A: one more empty slot for the loaded team.
#pragma once

void AddPlayerSlot();
