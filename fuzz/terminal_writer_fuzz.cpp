// The terminal writer on random screens and edits, on every terminal type
// the program meets: after each update an emulated terminal shows the wanted
// screen, as far as the type can show it, whatever it showed before.
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "console/terminal_writer.h"
#include "fuzz_support.h"
#include "terminal/emulated_terminal.h"

namespace {

// The input read a byte at a time; zeros once it runs out.
struct FuzzInput {
  const std::uint8_t* at;
  const std::uint8_t* end;
  bool Empty() const { return at == end; }
  std::uint8_t Byte() { return at == end ? 0 : *at++; }
};

const std::vector<TerminalCapabilities>& AllCapabilities() {
  static const std::vector<TerminalCapabilities> all = [] {
    std::vector<TerminalCapabilities> loaded;
    for (const TerminalType& type : kTerminalTypes)
      loaded.push_back(LoadTerminalCapabilities(type.name));
    return loaded;
  }();
  return all;
}

// Cells from a small alphabet, so that edits often meet what is there.
Cell RandomCell(FuzzInput& in) {
  static constexpr std::uint8_t kGlyphs[] = {' ', 0, 'a', 'b', 0xc4, 0xdb, 0x01, 0x7f, 0xfe, 'x'};
  const std::uint8_t glyph = kGlyphs[in.Byte() % sizeof kGlyphs];
  const std::uint8_t attr = in.Byte();
  return Cell{glyph, static_cast<std::uint8_t>(attr & (15 | kBlink))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, data + size};
  const std::size_t which = in.Byte() % std::size(kTerminalTypes);
  const TerminalType& type = kTerminalTypes[which];
  const TerminalCapabilities& caps = AllCapabilities()[which];
  const std::uint8_t shape = in.Byte();
  const TerminalSize terminalSize{kScreenHeight + (shape & 1), kScreenWidth + ((shape >> 1) & 1)};
  EmulatedTerminal terminal(terminalSize);
  ShownScreen shown;
  ScreenModel want;
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const std::uint8_t op = in.Byte();
    switch (op % 6) {
      case 0: {  // a run of cells along a row
        const int row = in.Byte() % kScreenHeight, col = in.Byte() % kScreenWidth;
        const int length = 1 + in.Byte() % kScreenWidth;
        const Cell cell = RandomCell(in);
        for (int x = col; x < kScreenWidth && x < col + length; ++x) want.cells[row][x] = cell;
        break;
      }
      case 1: {  // single cells anywhere
        const int count = 1 + in.Byte() % 8;
        for (int i = 0; i < count; ++i) {
          const int row = in.Byte() % kScreenHeight, col = in.Byte() % kScreenWidth;
          want.cells[row][col] = RandomCell(in);
        }
        break;
      }
      case 2: {  // the whole screen anew
        const Cell a = RandomCell(in), b = RandomCell(in);
        const int stride = 1 + in.Byte() % 13;
        for (int y = 0; y < kScreenHeight; ++y)
          for (int x = 0; x < kScreenWidth; ++x)
            want.cells[y][x] = (y * kScreenWidth + x) % stride ? a : b;
        break;
      }
      case 3:  // the attribute of a row changed
        for (Cell& cell : want.cells[in.Byte() % kScreenHeight])
          cell.attr = in.Byte() & (15 | kBlink);
        break;
      case 4:  // nothing on the terminal can be trusted (a resize)
        shown.valid = false;
        break;
      default:
        break;
    }
    want.cursorX = 1 + in.Byte() % kScreenWidth;
    want.cursorY = 1 + in.Byte() % kScreenHeight;
    const TerminalUpdate update = WriteScreen(caps, terminalSize, shown, want);
    terminal.Feed(update.bytes);
    const std::string differences = terminal.Differences(type, want);
    Require(differences.empty(), "after step " + std::to_string(step) + ":\n" + differences);
    shown = update.shown;
  }
  return 0;
}
