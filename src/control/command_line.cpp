#include "control/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>

#include "catalogue/catalogue.h"

#ifndef TAVELIN_VERSION
#error "TAVELIN_VERSION must give the program's version"
#endif

namespace tavelin {
namespace {

constexpr int kUsageError = 2;
constexpr int kWriteError = 1;

constexpr const char* kUsage = "Usage: tavelin [--list | --help | --version]\n";

constexpr const char* kHelp =
    "A full-screen catalogue of 33 car brands and 330 models of the mid-1990s,\n"
    "in Turkish, with the technical data sheet of every model.\n"
    "Without an option it runs on the terminal, which must be at least 80x25.\n"
    "\n"
    "Options:\n"
    "  --list     print the catalogue as tab-separated lines and exit\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Keys:\n"
    "  arrow keys  move the highlight (Up and Down wrap around)\n"
    "  Enter       open the highlighted brand's models\n"
    "  Escape      back to the brand menu; in the brand menu, end the program\n"
    "  Ctrl-C      while the brand menu's clock runs, end the program at once\n"
    "\n"
    "Files:\n"
    "  tav1.dat, tav2.dat, tav3.dat  the title screen, the program that shows\n"
    "                                it and the closing screen; the program\n"
    "                                refuses to start without all three\n"
    "\n"
    "Exit status:\n"
    "  0  the program ended normally (also after a missing-file message)\n"
    "  1  no usable terminal, or the output could not be written\n"
    "  2  wrong usage\n"
    "\n"
    "See tavelin(1) for more.\n";

// Values beyond any character, so that `optopt` tells a short option
// (there are none) from a long one given an argument.
enum Option : int { kHelpOption = 256, kVersionOption, kListOption };
constexpr option kOptions[] = {{"help", no_argument, nullptr, kHelpOption},
                               {"version", no_argument, nullptr, kVersionOption},
                               {"list", no_argument, nullptr, kListOption},
                               {nullptr, 0, nullptr, 0}};

// The text without the fill character `fill` on its right.
std::string_view without_fill(std::string_view text, char fill) {
  const std::size_t last = text.find_last_not_of(fill);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

void write_sheet(std::ostream& out, const DataSheet& sheet) {
  for (const std::string_view value : sheet) {
    out << '\t';
    if (value != "----") out << without_fill(value, ' ');
  }
}

// Flushes what was written; when it could not all go out, says so and gives
// the status of a failed write.
int finish_output(std::ostream& out) {
  out.flush();
  if (out) return 0;
  std::cerr << "tavelin: write error: " << std::strerror(errno) << '\n';
  return kWriteError;
}

// What was wrong with the option getopt_long has just refused; `last` is the
// argument it read last.
std::string option_problem(const char* last) {
  if (optopt >= kHelpOption) return std::string("option '") + last + "' takes no argument";
  if (optopt != 0) return std::string("unrecognised option '-") + static_cast<char>(optopt) + "'";
  return std::string("unrecognised option '") + last + "'";
}

int usage_error(const std::string& problem) {
  std::cerr << "tavelin: " << problem << '\n' << kUsage << "Try 'tavelin --help' for more.\n";
  return kUsageError;
}

}  // namespace

void write_catalogue(std::ostream& out, const Charset& charset) {
  doldur();
  out << "brand\tmodel\tcc\tcyl\thp\tkg\t90 km/h\ttown\n";
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      const std::string_view brand = without_fill(menu[column][row][0], '.');
      for (int model = 1; model <= listed_count(column, row); ++model) {
        out << encode_text(brand, charset) << '\t'
            << encode_text(without_fill(menu[column][row][model], '.'), charset);
        write_sheet(out, *data_sheet(column, row, model));
        out << '\n';
      }
    }
  }
}

std::optional<int> serve_command_line(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  opterr = 0;  // the messages below say it in the program's words
  optind = 0;  // a fresh scan, also when called more than once
  bool list = false;
  for (int c = 0; (c = getopt_long(argc, argv, "", kOptions, nullptr)) != -1;) {
    switch (c) {
      case kHelpOption:
        std::cout << kUsage << kHelp;
        return finish_output(std::cout);
      case kVersionOption:
        std::cout << "tavelin " TAVELIN_VERSION "\n";
        return finish_output(std::cout);
      case kListOption:
        list = true;
        break;
      default:
        return usage_error(option_problem(argv[optind - 1]));
    }
  }
  if (optind < argc) return usage_error(std::string("unexpected argument '") + argv[optind] + "'");
  if (!list) return std::nullopt;  // only "--": the program as without arguments
  write_catalogue(std::cout, locale_charset());
  return finish_output(std::cout);
}

}  // namespace tavelin
