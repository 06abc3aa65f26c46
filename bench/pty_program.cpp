#include "pty_program.h"

#include <algorithm>
#include <string>
#include <utility>

#include "screen/console.h"
#include "vterm_screen.h"

namespace tavelin::bench {
namespace {

testing::PtyOptions options_for(const std::filesystem::path& program,
                                const std::filesystem::path& directory,
                                std::vector<std::string> environment,
                                std::vector<std::string> args) {
  testing::PtyOptions options;
  options.program = program.string();
  options.args = std::move(args);
  options.directory = directory.string();
  options.streams_on_terminal = true;  // as when a shell starts it
  // The figures are for an xterm in a UTF-8 locale, wherever the bench runs
  // (a terminal type the ncurses peer can look up too).
  options.environment = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "NO_COLOR"};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return options;
}

std::chrono::milliseconds left_until(PtyProgram::Clock::time_point until) {
  return std::chrono::ceil<std::chrono::milliseconds>(until - PtyProgram::Clock::now());
}

// The bytes with each repeat of the character before (ESC [ n b) written out
// as the n copies it stands for, so that a text a program drew with repeats
// is found as it shows.
std::string with_repeats_written_out(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t last_start = std::string_view::npos;  // where the last character began
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes.substr(i, 2) == "\x1b[") {
      std::size_t end = i + 2;
      while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
      if (end < bytes.size() && bytes[end] == 'b' && end > i + 2 &&
          last_start != std::string_view::npos) {
        const std::string character = out.substr(last_start);
        const int copies = std::stoi(std::string(bytes.substr(i + 2, end - i - 2)));
        for (int n = 0; n < copies; ++n) out += character;
        i = end + 1;
        continue;
      }
      last_start = std::string_view::npos;
      out += bytes[i++];
      continue;
    }
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && (byte & 0xC0) != 0x80) last_start = out.size();
    if (byte < 0x20) last_start = std::string_view::npos;
    out += bytes[i++];
  }
  return out;
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& program, const std::filesystem::path& directory,
                       std::vector<std::string> environment, std::vector<std::string> args)
    : started_(Clock::now()),
      session_(options_for(program, directory, std::move(environment), std::move(args))) {}

std::optional<PtyProgram::Clock::time_point> PtyProgram::await_cells(
    const Cells& cells, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  testing::VtermScreen terminal(kColumns, kRows);
  std::size_t fed = 0;
  Clock::time_point arrived = Clock::now();
  const auto shows_cells = [&] {
    terminal.feed(std::string_view(session_.drawn()).substr(fed));
    fed = session_.drawn().size();
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
        if (!(terminal.cell({column, row}) == testing::shown_cell(cell))) return false;
      }
    }
    return true;
  };
  while (!shows_cells()) {
    const auto left = left_until(until);
    if (left.count() <= 0) return std::nullopt;
    if (session_.collect(left)) arrived = Clock::now();
  }
  return arrived;
}

bool PtyProgram::all_drawn(std::initializer_list<std::string_view> texts) const {
  const std::string since_mark =
      with_repeats_written_out(std::string_view(session_.drawn()).substr(mark_));
  return std::all_of(texts.begin(), texts.end(), [&](std::string_view text) {
    return since_mark.find(text) != since_mark.npos;
  });
}

bool PtyProgram::await_drawn(std::initializer_list<std::string_view> texts,
                             std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!all_drawn(texts)) {
    const auto left = left_until(until);
    if (left.count() <= 0) return false;
    session_.collect(left);
  }
  return true;
}

void PtyProgram::drain(std::chrono::milliseconds span) {
  const auto until = Clock::now() + span;
  for (auto left = span; left.count() > 0; left = left_until(until)) session_.collect(left);
  forget_drawn();
}

}  // namespace tavelin::bench

namespace tavelin::bench {

PtyProgram::Quiet PtyProgram::read_until_quiet(std::chrono::milliseconds quiet,
                                               std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  const std::size_t before = session_.drawn().size();
  Quiet seen;
  while (Clock::now() < until && session_.collect(quiet)) seen.last_drawn = Clock::now();
  seen.bytes = session_.drawn().size() - before;
  forget_drawn();
  return seen;
}

}  // namespace tavelin::bench
