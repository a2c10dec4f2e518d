// The rules of DOS's names and attributes, below the file layer and the
// journal: what a name may be, which names are the settings files, and the
// read-only mark.
#pragma once

#include <sys/stat.h>

#include <string_view>

// A name DOS could create: a base of 1-8 and an extension of 0-3 characters
// from letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~ (a dot needs an
// extension after it), and not a device name (CON, PRN, AUX, NUL, COM1-COM4,
// LPT1-LPT3) with any extension.
bool IsValidDosName(std::string_view name);

// The same DOS name: equal without regard to case.
bool SameDosName(std::string_view a, std::string_view b);

inline constexpr const char* kConfigFileName = "CONFIG.PVL";
// Present only in championship mode; its text is the admin layer's to read.
inline constexpr const char* kChampionshipFileName = "SYSTEM.PVL";

// CONFIG.PVL and SYSTEM.PVL in any case. Sysops share them between the
// nodes of a board by symbolic links, so for these two a link that leads to
// an ordinary file is followed: it is read and written through (the
// journal of a save stays here, named after the link) and is itself what a
// delete removes. Any other entry of such a name (a
// dangling link, a directory, a FIFO, a device) is run-time error 5 at open
// from every lookup, so it is never taken for a missing file and replaced.
bool IsSettingsFileName(std::string_view name);

// No write bit for anyone stands for DOS's read-only attribute, which held
// for every user; root would otherwise write straight through it.
inline bool ReadOnlyMode(const struct stat& st) { return (st.st_mode & 0222) == 0; }
