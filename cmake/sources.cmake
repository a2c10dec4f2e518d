# The sources of each library, listed by hand so that a file belongs to the
# layer it is put in on purpose. The main build and the fuzz build both read
# these lists. Each library names the libraries below it that it may use; a
# library that reaches further up fails to link in its own tests.
set(stump_src ${CMAKE_CURRENT_LIST_DIR}/../src)

# The text rules the file layer and the console share: the bottom.
set(stump_text_sources core/dos_text.cpp)
set(stump_text_deps)

# Team record and file, CONFIG.PVL, the DOS-name file layer.
set(stump_core_sources
  core/config.cpp
  core/derived_figures.cpp
  core/directory_lock.cpp
  core/dos_files.cpp
  core/dos_names.cpp
  core/game_directory.cpp
  core/fault_points.cpp
  core/file_rules.cpp
  core/journal.cpp
  core/journal_recovery.cpp
  core/record_fields.cpp
  core/reset_journal.cpp
  core/system_calls.cpp
  core/team_file.cpp
  core/team_merge.cpp
  core/team_record.cpp)
set(stump_core_deps stump_text)

# The 80x25 cell model, keys, line and number entry, the scripted console.
set(stump_console_sources
  console/console.cpp
  console/cp437.cpp
  console/input.cpp
  console/number_format.cpp
  console/scripted_console.cpp)
set(stump_console_deps stump_text)

# What every screen shares: prompts, the title, the team-file choice, styles.
set(stump_screens_sources
  screens/player_style.cpp
  screens/screen_parts.cpp
  screens/team_choice.cpp)
set(stump_screens_deps stump_core stump_console)

set(stump_view_sources
  view/squad_check.cpp
  view/team_display.cpp
  view/team_tables.cpp)
set(stump_view_deps stump_screens)

set(stump_edit_sources
  edit/player_editor.cpp
  edit/update_screen.cpp)
set(stump_edit_deps stump_view)

set(stump_create_sources
  create/add_player_slot.cpp
  create/create_team.cpp
  create/erase_team_file.cpp
  create/new_team.cpp
  create/quick_create.cpp
  create/team_creation.cpp)
set(stump_create_deps stump_view)

set(stump_records_sources
  records/freshen_statistics.cpp
  records/reset_team_records.cpp
  records/team_bbs_info.cpp
  records/team_edits.cpp)
set(stump_records_deps stump_screens)

set(stump_admin_sources
  admin/board_settings.cpp
  admin/board_values.cpp
  admin/championship_file.cpp
  admin/game_reset.cpp
  admin/reset_plan.cpp)
set(stump_admin_deps stump_screens)

# The top: the main menu and every command it dispatches to.
set(stump_menu_sources
  shell/main_menu.cpp
  shell/quit.cpp
  shell/splash.cpp)
set(stump_menu_deps stump_view stump_edit stump_create stump_records stump_admin)

# The commands of the command line, beside the menu: no screen, text out.
set(stump_cli_sources
  cli/command_line.cpp
  cli/command_options.cpp
  cli/read_commands.cpp
  cli/reset_command.cpp
  cli/settings_commands.cpp
  cli/team_commands.cpp
  cli/team_json.cpp
  cli/transfer_commands.cpp)
set(stump_cli_deps stump_view stump_create stump_records stump_admin)

# Bottom to top; every library but the terminal backend and main().
set(stump_libraries
  stump_text stump_core stump_console stump_screens stump_view stump_edit stump_create
  stump_records stump_admin stump_menu stump_cli)

# The only sources that see curses, and the program's entry.
set(stump_terminal_sources console/terminal_backend.cpp)
set(stump_main_sources shell/main.cpp)

# The sources of a library as paths.
function(stump_sources_of library out)
  list(TRANSFORM ${library}_sources PREPEND ${stump_src}/ OUTPUT_VARIABLE paths)
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
