// The real terminal behind the console: the cell model written in the
// terminal type's own strings from the terminal database, and the keyboard
// read. Only the terminal backend knows the terminal.
#pragma once

#include <stdexcept>
#include <string>

#include "console/terminal_writer.h"

// Brings the terminal up and installs it as the console backend; puts the
// terminal back as it was when it goes out of scope. Handlers of its own for
// SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal before the run
// ends (a save they cut short leaves a journal, which the next run replays).
// Throws TerminalUnusable naming the cause, before anything is written,
// when standard input or output is not a terminal or the terminal type
// cannot move the cursor and clear the screen.
struct TerminalUnusable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TerminalSession {
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
};

// Restores the terminal early (before the run-time error report is
// printed); harmless when already restored.
void RestoreTerminal();

// The strings of terminal type `type` as the writer takes them, from the
// terminal database alone (no terminal needed), for driving the writer
// without one. Throws TerminalUnusable for a type the database lacks.
TerminalCapabilities LoadTerminalCapabilities(const std::string& type);
