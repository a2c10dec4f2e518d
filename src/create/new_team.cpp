#include "create/new_team.h"

#include "console/console.h"
#include "console/input.h"

NewTeamWriter AskNewTeamFile(void (*drawScreen)(), NewFileWrite how) {
  for (;;) {
    drawScreen();
    Write("[Max 8 Characters no extension necessary] : ");
    // A name that cannot be created: the screen comes back without a word.
    if (std::optional<NewTeamWriter> writer = NewTeamWriter::Begin(InputText(8), how))
      return std::move(*writer);
  }
}
