#include "real_program_figures.h"

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "first_screen.h"
#include "key_scripts.h"
#include "pty_program.h"
#include "run_directory.h"
#include "screen/kit.h"

namespace tavelin::bench {
namespace {

using namespace std::chrono_literals;

// Texts that only the screen in question draws.
constexpr std::string_view kTitlePrompt = "bir tu";  // "Kataloğa girmek için bir tuşa basın"
constexpr std::string_view kMenuClock = "Saat:";
constexpr std::string_view kBrowserTitle = "Marka Otomobillerin Modelleri";
// The banner's last row comes at the end of the brand menu's first picture.
const std::string_view kBannerEnd = kBanner.back();

constexpr auto kScreenLimit = 5s;
constexpr int kModelsWalked = 24;

void write_bytes(const std::string& bytes, const std::filesystem::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

double milliseconds_since(PtyProgram::Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(PtyProgram::Clock::now() - start).count();
}

void await(PtyProgram& program, std::initializer_list<std::string_view> texts, const char* screen) {
  if (!program.await_drawn(texts, kScreenLimit)) {
    throw std::runtime_error(std::string("the real program did not show ") + screen);
  }
}

// Types a key and waits for the screen it leads to.
void press(PtyProgram& program, std::string_view key, std::initializer_list<std::string_view> texts,
           const char* screen) {
  program.forget_drawn();
  program.type(key);
  await(program, texts, screen);
}

void pass_title(PtyProgram& program) {
  await(program, {kTitlePrompt}, "the title screen");
  press(program, " ", {kMenuClock, kBannerEnd}, "the brand menu");
}

// Escape in the menu, then keys until the closing screen has gone too.
void end_program(PtyProgram& program) {
  program.type(keys::kEscape);
  for (auto waited = 0ms; waited < 10s; waited += 200ms) {
    if (program.await_exit(200ms)) return;
    program.type(" ");
  }
  throw std::runtime_error("the real program did not end");
}

IdleFigures measure_idle(PtyProgram& program, std::chrono::seconds span) {
  program.drain(1s);  // past the first picture's work, into the clock's rhythm
  const ProcessorUse before = processor_use(program.pid());
  program.drain(span);
  const ProcessorUse after = processor_use(program.pid());
  const double seconds = static_cast<double>(span.count());
  IdleFigures idle;
  idle.seconds = seconds;
  idle.cpu_percent = 100 * (after.cpu_seconds - before.cpu_seconds) / seconds;
  if (before.run_seconds && after.run_seconds) {
    idle.run_percent = 100 * (*after.run_seconds - *before.run_seconds) / seconds;
  }
  idle.wakeups_per_second =
      static_cast<double>(after.voluntary_switches - before.voluntary_switches) / seconds;
  idle.preemptions_per_second =
      static_cast<double>(after.involuntary_switches - before.involuntary_switches) / seconds;
  return idle;
}

void walk_a_browser(PtyProgram& program) {
  press(program, keys::kEnter, {kBrowserTitle}, "a browser");
  for (int model = 0; model < kModelsWalked; ++model) {
    program.type(keys::kDown);
    program.drain(10ms);
  }
  press(program, keys::kEscape, {kMenuClock}, "the brand menu again");
}

// A real Escape counts only after 25 ms of silence: the next Enter waits
// until the menu it leads to has been drawn.
void back_and_forth(PtyProgram& program, std::size_t trips) {
  for (std::size_t trip = 0; trip < trips; ++trip) {
    press(program, keys::kEnter, {kBrowserTitle}, "a browser");
    press(program, keys::kEscape, {kMenuClock}, "the brand menu again");
  }
}

}  // namespace

RealSession real_session(const ProgramFiles& files, std::chrono::seconds idle, std::size_t trips) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::real);
  PtyProgram program(files.program, directory.path());
  pass_title(program);
  RealSession session;
  session.idle = measure_idle(program, idle);
  walk_a_browser(program);
  session.memory.after_browsing = resident_memory(program.pid());
  back_and_forth(program, trips);
  session.memory.trips = trips;
  session.memory.after_trips = resident_memory(program.pid());
  end_program(program);
  return session;
}

// From fork to TAVELIN's brand menu, drawn whole.
double tavelin_start_up(const ProgramFiles& files, const RunDirectory& directory,
                        std::vector<std::string> environment = {}) {
  PtyProgram program(files.program, directory.path(), std::move(environment));
  await(program, {kMenuClock, kBannerEnd}, "the brand menu");
  const double ms = milliseconds_since(program.started());
  end_program(program);
  return ms;
}

// From fork until the terminal shows every cell of the peer's first screen.
double peer_start_up(const std::filesystem::path& peer_program, const RunDirectory& directory,
                     const Cells& picture, const std::filesystem::path& picture_file) {
  PtyProgram peer(peer_program, directory.path(), {}, {picture_file.string()});
  const std::optional<PtyProgram::Clock::time_point> shown =
      peer.await_cells(picture, kScreenLimit);
  if (!shown) throw std::runtime_error("the ncurses peer did not show TAVELIN's first screen");
  const double ms = std::chrono::duration<double, std::milli>(*shown - peer.started()).count();
  peer.type(" ");
  if (!peer.await_exit(kScreenLimit)) throw std::runtime_error("the ncurses peer did not end");
  return ms;
}

// From fork to the floor program's first screen, read as TAVELIN's is.
double floor_start_up(const std::filesystem::path& floor_program, const RunDirectory& directory,
                      const std::filesystem::path& bytes_file, bool companion) {
  std::vector<std::string> args = {bytes_file.string()};
  if (!companion) args.emplace_back("--no-companion");
  PtyProgram floor(floor_program, directory.path(), {}, std::move(args));
  await(floor, {kMenuClock, kBannerEnd}, "the floor's first screen");
  const double ms = milliseconds_since(floor.started());
  floor.type("\r");
  if (!floor.await_exit(kScreenLimit)) throw std::runtime_error("the start-up floor did not end");
  return ms;
}

StartUpTimes start_up_times(const ProgramFiles& files,
                            const std::filesystem::path& no_companion_shim,
                            const std::filesystem::path& start_up_floor, int runs) {
  RunDirectory directory(files.companions, RunDirectory::Viewer::instant);
  // The peer draws TAVELIN's first screen, and counts as done when the
  // terminal shows every cell of it.
  const Cells picture = first_screen();
  const std::filesystem::path picture_file = directory.path() / "first-screen.txt";
  write_picture(picture, picture_file);
  // The floor writes the bytes TAVELIN's presenter sends for the same screen.
  const std::filesystem::path bytes_file = directory.path() / "first-screen.bytes";
  write_bytes(first_screen_bytes("xterm-256color"), bytes_file);
  StartUpTimes times;
  const std::string preload = "LD_PRELOAD=" + no_companion_shim.string();
  // Each timed start, with the figures it adds to.
  std::vector<std::function<void()>> starts = {
      [&] { times.tavelin.push_back(tavelin_start_up(files, directory)); },
      [&] { times.tavelin_shim_loaded.push_back(tavelin_start_up(files, directory, {preload})); },
      [&] {
        times.without_companion.push_back(
            tavelin_start_up(files, directory, {preload, "TAVELIN_SKIP_COMPANION=1"}));
      },
      [&] { times.floor.push_back(floor_start_up(start_up_floor, directory, bytes_file, true)); },
      [&] {
        times.floor_without_companion.push_back(
            floor_start_up(start_up_floor, directory, bytes_file, false));
      },
  };
  if (files.ncurses_peer) {
    starts.emplace_back([&] {
      times.ncurses_peer.push_back(
          peer_start_up(*files.ncurses_peer, directory, picture, picture_file));
    });
  }
  if (files.ncurses_peer_static) {
    starts.emplace_back([&] {
      times.ncurses_peer_static.push_back(
          peer_start_up(*files.ncurses_peer_static, directory, picture, picture_file));
    });
  }
  // In turns, each turn begun by the next program, so that none is always
  // the one timed first after the bench's own work between turns.
  const std::size_t count = starts.size();
  for (int run = 0; run < runs; ++run) {
    for (std::size_t i = 0; i < count; ++i) starts[(static_cast<std::size_t>(run) + i) % count]();
  }
  return times;
}

}  // namespace tavelin::bench
