/*
 * Judges whether a settings text is complete and rereads it through the caller's function until it
 * is, pausing between reads through a process-wide hook or a plain sleep.
 */
#include "core/files/settled_text.h"

#include <thread>
#include <utility>

namespace {

SettlePause& Pause() {
  static SettlePause pause;
  return pause;
}

}  // namespace

bool IsWholeText(std::string_view text, int lines) {
  text = text.substr(0, text.find('\x1A'));
  if (text.empty() || (text.back() != '\r' && text.back() != '\n')) return false;
  int ends = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR counts only when no LF follows it, so "a\r\nb\r" has two ends: the LF at index 2 and
    // the last CR.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++ends;
  }
  return ends >= lines;
}

std::string ReadSettledText(const std::function<std::string()>& read,
                            const std::function<bool(std::string_view)>& whole) {
  // One read comes before any pause, and 200 / 5 allows 40 pauses, so at most 41 reads.
  std::string text = read();
  // Counted in pauses, not by a clock: the same reads under any load.
  for (auto waited = std::chrono::milliseconds(0); !whole(text) && waited < kMostSettleWait;
       waited += kSettlePause) {
    if (Pause())
      Pause()(kSettlePause);
    else
      std::this_thread::sleep_for(kSettlePause);
    text = read();
  }
  return text;
}

void SetSettlePause(SettlePause pause) { Pause() = std::move(pause); }
