/*
 * Decides by spelling alone, without touching the disk, whether a name could exist on DOS, whether
 * two names are the same there, and whether one is a settings file.
 */
#include "core/files/dos_names.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/text/dos_text.h"

namespace {

bool IsDosNameChar(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

}  // namespace

bool SameDosName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

bool IsValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  // Without a dot, npos makes the whole name the base. Only the first dot splits: "A.B.C" leaves
  // the extension "B.C", short enough, but refused because a dot is not a DOS name character.
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // A trailing dot names no extension on DOS, but no Linux file is spelt so.
  if (dot != std::string_view::npos && ext.empty()) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosNameChar) ||
      !std::all_of(ext.begin(), ext.end(), IsDosNameChar))
    return false;
  // DOS opens the device for these, whatever the extension.
  const std::string upper = UpperAscii(base);
  static constexpr std::array<std::string_view, 11> kDevices = {
      "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
  return std::find(kDevices.begin(), kDevices.end(), upper) == kDevices.end();
}

bool IsSettingsFileName(std::string_view name) {
  return SameDosName(name, kConfigFileName) || SameDosName(name, kChampionshipFileName);
}
