// Reports every rule of squad make-up that the sixteen slots break.
#pragma once

void CheckSquadComposition();
