/*
 * Prepares starts of the installed program and follows them through a pseudo-terminal. A temporary
 * directory supplies the home, start options are built around it, and a session launches the
 * program from them. Output then collects in the pseudo-terminal as raw bytes; each look at the
 * screen feeds the emulator the part it has not yet seen, and the waits repeat that look until a
 * picture matches or time runs out. Separate checks read the wait status, the terminal's final
 * state and before-and-after listings of directories.
 */
#include "tavelin_session.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "screen_image.h"
#include "typed_keys.h"

#ifndef TAVELIN_E2E_PREFIX
#error "TAVELIN_E2E_PREFIX must name the directory the program is installed in"
#endif

namespace tavelin::e2e {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = ::testing::TempDir() + "tavelin-e2e-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer; afterwards `pattern` holds
  // the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The overload taking an error code reports a failed removal there instead of throwing, which in
  // a destructor would end the whole test run.
  fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

// The environment variable TAVELIN_E2E_PREFIX points the tests at another
// installation of the same layout, such as an unpacked package's /usr.
std::string installed(std::string_view relative) {
  // A variable that is set but empty counts as unset, so the prefix compiled in applies.
  const char* other = std::getenv("TAVELIN_E2E_PREFIX");
  const std::string prefix = other != nullptr && *other != '\0' ? other : TAVELIN_E2E_PREFIX;
  return prefix + "/" + std::string(relative);
}

std::string installed_companion(std::string_view name) {
  return installed(TAVELIN_E2E_COMPANION_DIR "/" + std::string(name));
}

Cells installed_image(std::string_view name) {
  return load_image(installed_companion(name));
}

namespace {

// An entry without `=` unsets that variable, so NO_COLOR and LANGUAGE set on the test machine do
// not reach the program.
std::vector<std::string> home_environment(const TempDir& home) {
  // Succeeds when the directory is already there, so options can be built more than once for the
  // same home.
  fs::create_directories(home / "home");
  // The terminal and the locale the tests' emulator is: whatever the machine
  // running the tests has (CI: often no TERM, or dumb, and no locale). The
  // program's messages in English, whatever language the tests run in.
  return {"HOME=" + (home / "home"), "TERM=xterm-256color", "LC_ALL=C.UTF-8", "NO_COLOR",
          "LANGUAGE"};
}

const char* type_of(mode_t mode) {
  if (S_ISREG(mode)) return "file";
  if (S_ISDIR(mode)) return "directory";
  if (S_ISLNK(mode)) return "link";
  return "other";
}

// One line of the listing: the entry itself, never what a link points at.
std::string describe_entry(const fs::path& path, const std::string& name) {
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return name + " (gone)\n";
  std::ostringstream line;
  // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky:
  // 0100644 is listed as 644.
  line << name << ' ' << type_of(entry.st_mode) << " mode " << std::oct << (entry.st_mode & 07777)
       << std::dec << " size " << entry.st_size << " modified " << entry.st_mtim.tv_sec << '.'
       << entry.st_mtim.tv_nsec << " changed " << entry.st_ctim.tv_sec << '.'
       << entry.st_ctim.tv_nsec;
  // Only regular files are opened; reading a pipe, for one, could block.
  if (S_ISREG(entry.st_mode)) line << " contents " << std::hash<std::string>{}(read_file(path));
  if (S_ISLNK(entry.st_mode)) line << " -> " << fs::read_symlink(path).string();
  line << '\n';
  return line.str();
}

}  // namespace

PtyOptions installed_command(const TempDir& home) {
  PtyOptions options;
  options.program = installed("bin/tavelin");
  options.environment = home_environment(home);
  options.directory = home / "home";
  options.streams_on_terminal = true;
  return options;
}

PtyOptions installed_command(const TempDir& home, const std::vector<std::string>& environment,
                             std::vector<std::string> args) {
  PtyOptions options = installed_command(home);
  // Added behind the home's own entries, which stay in the list.
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.args = std::move(args);
  return options;
}

std::string installed_data() {
  return installed(TAVELIN_E2E_COMPANION_DIR);
}

PtyOptions program_in(const std::string& directory, const TempDir& home) {
  PtyOptions options;
  options.program = installed(TAVELIN_E2E_PROGRAM_DIR "/tavelin");
  options.environment = home_environment(home);
  // The program starts in `directory`, not in the home, so the companions a test put there, or
  // left out, are the ones it meets.
  options.directory = directory;
  options.streams_on_terminal = true;
  return options;
}

void copy_companions(const std::string& directory, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    fs::copy_file(installed_companion(name), directory + "/" + name,
                  fs::copy_options::overwrite_existing);
  }
}

std::string directory_listing(const std::string& directory) {
  // The set sorts the lines, since directory iteration has no fixed order and two listings are
  // compared as text. The directory itself is listed as "." so that an entry created and removed
  // again still shows in its times.
  std::set<std::string> lines{describe_entry(directory, ".")};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    lines.insert(describe_entry(entry.path(), fs::relative(entry.path(), directory).string()));
  }
  std::string listing;
  for (const std::string& line : lines) listing += line;
  return listing;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  // A file that is empty or cannot be opened gives an empty string, with no error raised.
  all << in.rdbuf();
  return all.str();
}

bool file_exists(const std::string& path) {
  std::error_code ignored;
  // Looks at the entry itself, so a link whose target is gone still exists. A path that cannot be
  // examined counts as absent.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::string keys_to_open(BrandPlace brand) {
  // Places count from 1, so the first brand needs no arrow keys: {3, 11} gives two Rights, ten
  // Downs and Enter.
  return keys::repeated(keys::kRight, brand.column - 1) +
         keys::repeated(keys::kDown, brand.row - 1) + std::string(keys::kEnter);
}

std::string describe_status(int status) {
  // `status` is the raw value from wait, not an exit code: on Linux 256 means exit status 1, and 9
  // means ended by signal 9.
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           ::strsignal(WTERMSIG(status)) + ")";
  }
  return "wait status " + std::to_string(status);
}

::testing::AssertionResult exited_with_zero(const std::optional<int>& status) {
  return exited_with(status, 0);
}

::testing::AssertionResult exited_with(const std::optional<int>& status, int code) {
  // An empty status means the wait for the exit ran out of time.
  if (!status) return ::testing::AssertionFailure() << "still running";
  // Both conditions count: a program ended by a signal has no exit status and must not pass for
  // one that returned `code`.
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe_status(*status);
}

::testing::AssertionResult ended_by_signal(const std::optional<int>& status, int signo) {
  if (!status) return ::testing::AssertionFailure() << "still running";
  if (WIFSIGNALED(*status) && WTERMSIG(*status) == signo) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << describe_status(*status);
}

::testing::AssertionResult terminal_given_back(const PtySession& pty) {
  // xterm-256color's rmacs, sgr0, smam and cnorm.
  constexpr std::string_view kRestore = "\x1b(B\x1b[m\x1b[?7h\x1b[?12l\x1b[?25h";
  if (!testing::same_modes(pty.modes(), pty.modes_before())) {
    return ::testing::AssertionFailure() << "the terminal's modes differ from before";
  }
  // Compares the raw bytes sent, not the emulator's state, so the sequences must come in exactly
  // this order with nothing after them.
  if (!pty.drawn().ends_with(kRestore)) {
    return ::testing::AssertionFailure() << "the last bytes sent were not the restore";
  }
  return ::testing::AssertionSuccess();
}

// The emulator takes its size from the same options as the pseudo-terminal, so both wrap and
// scroll at the same place.
TavelinSession::TavelinSession(const PtyOptions& options, const std::string& charset,
                               testing::Margins margins)
    : started_(std::time(nullptr)),
      pty_(options),
      term_(options.columns, options.rows, charset, margins) {}

const VtermScreen& TavelinSession::screen() {
  const std::string& drawn = pty_.drawn();
  // `fed_` counts bytes already fed: with 100 fed and 140 drawn, only the last 40 go in. Feeding
  // any twice would repeat their line feeds and scroll the picture.
  if (fed_ < drawn.size()) {
    term_.feed(std::string_view(drawn).substr(fed_));
    fed_ = drawn.size();
  }
  return term_;
}

void TavelinSession::type(std::string_view bytes) {
  pty_.type(bytes);
}

void TavelinSession::resize(int columns, int rows) {
  // Output collected so far was drawn for the old size, so it is fed before the emulator changes.
  // The emulator then has the new size before the program can answer the change with a redraw.
  screen();
  term_.resize(columns, rows);
  pty_.resize(columns, rows);
}

::testing::AssertionResult TavelinSession::await_picture(const Picture& picture, Position origin) {
  return await([&](const VtermScreen& term) { return shows(term, picture, origin); });
}

::testing::AssertionResult TavelinSession::await_menu(BrandPlace highlight, Position origin) {
  // The start time goes along as the lower bound for the clock shown in the menu.
  return await(
      [&](const VtermScreen& term) { return shows_brand_menu(term, highlight, started_, origin); });
}

::testing::AssertionResult TavelinSession::await_browser(BrandPlace brand, int model) {
  return await([&](const VtermScreen& term) { return shows_model_browser(term, brand, model); });
}

::testing::AssertionResult TavelinSession::await_idle(std::chrono::milliseconds quiet) {
  if (pty_.await_idle(quiet, kPatience)) return ::testing::AssertionSuccess();
  // A wait of 0 ms only asks whether the program has ended, to tell an exit from a program that
  // keeps drawing.
  if (const std::optional<int> status = pty_.await_exit(0ms)) {
    return ::testing::AssertionFailure()
           << "the program has ended (" << describe_status(*status) << "); the screen:\n"
           << screen_text(screen());
  }
  return ::testing::AssertionFailure()
         << "the program is still busy after " << kPatience.count() << " ms; the screen:\n"
         << screen_text(screen());
}

::testing::AssertionResult TavelinSession::pass_title() {
  if (auto title = await_picture(Picture(installed_image("tav1.dat"))); !title) {
    return title << "(the title screen tav1.dat)";
  }
  // A key that the brand menu ignores, should the title have timed out.
  type(keys::kSpace);
  // The menu must open on its first brand, which is where `keys_to_open` counts from.
  return await_menu({1, 1});
}

::testing::AssertionResult shuts_down_from_the_menu(TavelinSession& tavelin) {
  // The brand menu must be showing already. The key that passes the closing screen is sent only
  // once that picture has appeared, so it cannot arrive while the menu still reads keys.
  tavelin.type(keys::kEscape);
  if (auto shown = tavelin.await_picture(Picture(installed_image("tav3.dat"))); !shown) {
    return shown << "\n(waiting for the closing screen)";
  }
  tavelin.type(keys::kSpace);
  return exited_with_zero(tavelin.await_exit());
}

}  // namespace tavelin::e2e
