# The sources of each library, listed by hand so that a file belongs to the
# layer it is put in on purpose. The main build and the fuzz build both read
# these lists. Each library names the libraries below it that it may use; a
# library that reaches further up fails to link in its own tests, and
# tests/layering.cmake fails on a file that includes a header out of reach.
# A header belongs to the library of the source beside it; one with no
# source of its own is listed in its library's _headers.
set(stump_src ${CMAKE_CURRENT_LIST_DIR}/../src)

# core, bottom to top, a folder a layer (each uses only those above it in
# this list): the text rules; the system calls and the rules of the files
# and names the utility may touch; the team record; saving in place under a
# journal, and the DOS-name file layer on it; the team file and the
# settings; the complete reset's transaction and its backups; and on top
# the opening of the game directory.
set(stump_text_sources
  core/text/cp437.cpp
  core/text/dos_text.cpp
  core/text/number_format.cpp)
set(stump_text_headers core/text/byte_codec.h)
set(stump_text_deps)

set(stump_files_sources
  core/files/directory_lock.cpp
  core/files/dos_names.cpp
  core/files/fault_points.cpp
  core/files/file_rules.cpp
  core/files/settled_text.cpp
  core/files/system_calls.cpp)
set(stump_files_headers core/files/run_notes.h core/files/runtime_error.h)
set(stump_files_deps stump_text)

set(stump_record_sources
  core/record/derived_figures.cpp
  core/record/player_style.cpp
  core/record/record_fields.cpp
  core/record/team_record.cpp)
set(stump_record_deps stump_text)

set(stump_journal_sources
  core/journal/dos_files.cpp
  core/journal/journal.cpp
  core/journal/journal_recovery.cpp)
set(stump_journal_headers core/journal/journal_write.h)
set(stump_journal_deps stump_files stump_record)

set(stump_team_sources
  core/team/config.cpp
  core/team/squad_rules.cpp
  core/team/team_file.cpp
  core/team/team_merge.cpp)
set(stump_team_headers core/team/config_values.h core/team/files_memory.h)
set(stump_team_deps stump_journal)

set(stump_reset_sources
  core/reset/backup_manifest.cpp
  core/reset/backup_restore.cpp
  core/reset/reset_journal.cpp)
set(stump_reset_deps stump_team)

set(stump_core_sources
  core/game_directory.cpp)
set(stump_core_deps stump_reset)

# The 80x25 cell model, keys, line and number entry, the scripted console.
set(stump_console_sources
  console/console.cpp
  console/input.cpp
  console/key_decoder.cpp
  console/scripted_console.cpp
  console/terminal_writer.cpp)
set(stump_console_deps stump_text)

# What every screen shares: prompts, the title, the team-file choice, the
# player questions.
set(stump_screens_sources
  screens/player_questions.cpp
  screens/screen_parts.cpp
  screens/team_choice.cpp)
set(stump_screens_headers screens/screen_state.h)
set(stump_screens_deps stump_core stump_console)

# Each feature folder holds two libraries: its work, which sees no console
# and no screen (the command line links only these), and its screens.
set(stump_view_work_sources
  view/team_tables.cpp)
set(stump_view_work_deps stump_core)
set(stump_view_screens_sources
  view/squad_check.cpp
  view/team_display.cpp)
set(stump_view_screens_deps stump_view_work stump_screens)

# The editor is screens only.
set(stump_edit_screens_sources
  edit/player_editor.cpp
  edit/update_screen.cpp)
set(stump_edit_screens_deps stump_view_screens)

set(stump_create_work_sources
  create/player_slot.cpp
  create/team_creation.cpp
  create/team_erasure.cpp)
set(stump_create_work_deps stump_core)
set(stump_create_screens_sources
  create/add_player_slot.cpp
  create/create_team.cpp
  create/erase_team_file.cpp
  create/new_team.cpp
  create/quick_create.cpp)
set(stump_create_screens_deps stump_create_work stump_view_screens)

set(stump_records_work_sources
  records/team_edits.cpp)
set(stump_records_work_deps stump_core)
set(stump_records_screens_sources
  records/freshen_statistics.cpp
  records/reset_team_records.cpp
  records/team_bbs_info.cpp)
set(stump_records_screens_deps stump_records_work stump_screens)

set(stump_admin_work_sources
  admin/board_values.cpp
  admin/championship_file.cpp
  admin/reset_plan.cpp)
set(stump_admin_work_deps stump_core)
set(stump_admin_screens_sources
  admin/board_settings.cpp
  admin/game_reset.cpp)
set(stump_admin_screens_deps stump_admin_work stump_screens)

# The top: the main menu and every command it dispatches to.
set(stump_shell_sources
  shell/main_menu.cpp
  shell/quit.cpp
  shell/splash.cpp)
set(stump_shell_deps
  stump_view_screens stump_edit_screens stump_create_screens stump_records_screens
  stump_admin_screens)

# The commands of the command line, beside the menu: no screen, text out, so
# they link the work libraries and core only.
set(stump_cli_sources
  cli/command_line.cpp
  cli/command_options.cpp
  cli/output.cpp
  cli/read_commands.cpp
  cli/reset_command.cpp
  cli/restore_command.cpp
  cli/settings_commands.cpp
  cli/team_commands.cpp
  cli/team_json.cpp
  cli/transfer_commands.cpp)
set(stump_cli_headers cli/commands.h)
set(stump_cli_deps stump_view_work stump_create_work stump_records_work stump_admin_work)

# Bottom to top; every library but the terminal backend and main().
set(stump_libraries
  stump_text stump_files stump_record stump_journal stump_team stump_reset stump_core stump_console stump_screens
  stump_view_work stump_view_screens stump_edit_screens stump_create_work stump_create_screens
  stump_records_work stump_records_screens stump_admin_work stump_admin_screens
  stump_shell stump_cli)

# The only sources that see curses, and the program's entry.
set(stump_terminal_sources console/terminal_backend.cpp)
set(stump_terminal_headers console/terminal.h)
set(stump_terminal_deps stump_console)
set(stump_main_sources shell/main.cpp)
set(stump_main_deps stump_cli stump_shell stump_terminal)

# Every part of the program, the layers that tests/layering.cmake checks.
set(stump_targets ${stump_libraries} stump_terminal stump_main)

# The sources of a library as paths.
function(stump_sources_of library out)
  list(TRANSFORM ${library}_sources PREPEND ${stump_src}/ OUTPUT_VARIABLE paths)
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# The libraries a command may link: each feature's work, core and below.
# Sets out to the faults, one per such library whose deps reach the console,
# a screen or the menu, with the chain that does.
function(stump_screenless_faults out)
  set(faults)
  foreach(library IN LISTS stump_libraries)
    if(NOT library MATCHES "_work$" AND NOT library STREQUAL "stump_cli")
      continue()
    endif()
    set(queue ${library})
    set(seen)
    while(queue)
      list(POP_FRONT queue chain)
      string(REGEX REPLACE ".* " "" current "${chain}")
      if(current IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${current})
      if(current MATCHES "^stump_(console|screens|shell)$|_screens$")
        list(APPEND faults "${chain}")
        continue()
      endif()
      foreach(dep IN LISTS ${current}_deps)
        list(APPEND queue "${chain} ${dep}")
      endforeach()
    endwhile()
  endforeach()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()
