// The game rewrites a settings file by cutting it to nothing and then
// writing the whole text, with no lock: a read in between sees an empty or
// short text, which is no base for a save (written back, it would wipe the
// game's day). A read that is to be a base is taken again every few
// milliseconds, for at most 200 ms, until the text is whole; only a text
// that stays short is taken as it is.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::chrono::milliseconds kSettlePause{5};
inline constexpr std::chrono::milliseconds kMostSettleWait{200};

// Not empty, at least lines line ends (CR LF counts once) and a line end
// after its last character; nothing from a Ctrl-Z on counts.
bool IsWholeText(std::string_view text, int lines);

// read() until whole holds for its text, kSettlePause between reads, at
// most kMostSettleWait of pauses in all; the last text read.
std::string ReadSettledText(const std::function<std::string()>& read,
                            const std::function<bool(std::string_view)>& whole);

// Test seam: what a pause does (by default, sleeps that long). An empty
// one restores the sleep.
using SettlePause = std::function<void(std::chrono::milliseconds)>;
void SetSettlePause(SettlePause pause);
