#include "control/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "messages/messages.h"
#include "terminal/palette.h"
#include "terminal/visible_text.h"

#ifndef TAVELIN_VERSION
#error "TAVELIN_VERSION must give the program's version"
#endif

namespace tavelin {
namespace {

constexpr int kUsageError = 2;
constexpr int kWriteError = 1;

constexpr const char* kUsage =
    N_("Usage: tavelin [--colours=pc|terminal] [--list | --help | --version]");

// Lines of the help are wrapped at this width.
constexpr std::size_t kHelpWidth = 79;

// One entry of a part of the help: what is named (an option, a key, a file,
// a status) and what it does. Both are translated where they are words.
struct HelpEntry {
  const char* name;
  const char* text;
};

struct HelpPart {
  const char* title;
  std::vector<HelpEntry> entries;
};

// The paragraphs before the parts, each one text.
constexpr const char* kAbout[] = {
    N_("A full-screen catalogue of 33 car brands and 330 models of the mid-1990s, in Turkish, "
       "with the technical data sheet of every model."),
    N_("Without an option it runs on the terminal, which must be at least 80x25."),
};

const std::vector<HelpPart>& help_parts() {
  static const std::vector<HelpPart> parts = {
      {N_("Options:"),
       {{"--colours=pc",
         N_("the PC's own 16 colours (the default): exact where the terminal takes 24-bit "
            "colour (RGB or setrgbf in its terminfo entry, or COLORTERM=truecolor or 24bit), "
            "the nearest of its fixed 256 where it has 256, else its own 16 or 8")},
        {"--colours=terminal",
         N_("the terminal's own 16 colours, as its theme has them (NO_COLOR set: no colours "
            "at all, whatever is chosen)")},
        {"-l, --list", N_("print the catalogue as tab-separated lines and exit")},
        {"-h, --help", N_("print this help and exit")},
        {"-V, --version", N_("print the version and exit")}}},
      {N_("Keys:"),
       {{N_("arrow keys"), N_("move the highlight (Up and Down wrap around)")},
        {"Enter", N_("open the highlighted brand's models")},
        {"Escape", N_("back to the brand menu; in the brand menu, end the program")},
        {"Ctrl-C", N_("while the brand menu's clock runs, end the program at once")}}},
      {N_("Files:"),
       {{"tav1.dat, tav2.dat, tav3.dat",
         N_("the title screen, the program that shows it and the closing screen; the program "
            "refuses to start without all three")}}},
      {N_("Exit status:"),
       {{"0", N_("the program ended normally")},
        {"1", N_("a companion file is missing, there is no usable terminal, or the output "
                 "could not be written")},
        {"2", N_("wrong usage")}}},
  };
  return parts;
}

constexpr const char* kSeeAlso = N_("See tavelin(1) for more.");

// The width of UTF-8 text on a terminal: one column per character.
std::size_t columns_of(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// `text` in lines of at most kHelpWidth columns, broken between words; the
// first line goes after `lead`, the others after as many spaces.
std::string wrapped(std::string_view lead, std::string_view text) {
  const std::size_t indent = columns_of(lead);
  std::string out(lead);
  std::size_t column = indent;
  bool line_empty = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (!line_empty && column + 1 + columns_of(word) > kHelpWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += columns_of(word);
    line_empty = false;
  }
  return out + '\n';
}

// The help in the user's language: every part's names in one column, as
// wide as the widest of that part needs.
std::string help_text() {
  std::string out = std::string(translate(kUsage)) + '\n';
  for (const char* paragraph : kAbout) out += wrapped("", translate(paragraph));
  for (const HelpPart& part : help_parts()) {
    std::size_t width = 0;
    for (const HelpEntry& entry : part.entries) {
      width = std::max(width, columns_of(translate(entry.name)));
    }
    out += '\n' + std::string(translate(part.title)) + '\n';
    for (const HelpEntry& entry : part.entries) {
      const std::string name = translate(entry.name);
      const std::string lead = "  " + name + std::string(width - columns_of(name) + 2, ' ');
      out += wrapped(lead, translate(entry.text));
    }
  }
  return out + '\n' + translate(kSeeAlso) + '\n';
}

// The short options, each the short form of a long one.
constexpr const char* kShortOptions = "hVl";
// --colours has no short form: a value beyond any character.
constexpr int kColoursOption = 256;
constexpr option kOptions[] = {{"help", no_argument, nullptr, 'h'},
                               {"version", no_argument, nullptr, 'V'},
                               {"list", no_argument, nullptr, 'l'},
                               {"colours", required_argument, nullptr, kColoursOption},
                               // The spellings of users used to other programs'
                               // options; glibc finds no ambiguity among them, as
                               // they are one option, so --col still abbreviates.
                               {"colors", required_argument, nullptr, kColoursOption},
                               {"color", required_argument, nullptr, kColoursOption},
                               {nullptr, 0, nullptr, 0}};

// --colours: the choice goes into the environment, where the terminal layer
// of this program and of its companions reads it. False for a value that
// is no choice.
bool choose_colours(std::string_view choice) {
  if (choice == "terminal") return ::setenv(kColoursVariable, "terminal", 1) == 0;
  if (choice == "pc") return ::unsetenv(kColoursVariable) == 0;
  return false;
}

// The text without the fill character `fill` on its right.
std::string_view without_fill(std::string_view text, char fill) {
  const std::size_t last = text.find_last_not_of(fill);
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

void append_sheet(std::string& out, const DataSheet& sheet) {
  for (const std::string_view value : sheet) {
    out += '\t';
    if (value != "----") out += without_fill(value, ' ');
  }
}

// Lines of UTF-8 text in the locale's character set, line by line: the line
// ends stay as they are.
std::string in_locale_charset(std::string_view text) {
  const Charset charset = locale_charset();
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    out += encode_text(text.substr(at, end - at), charset);
    if (end < text.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

// A message of the program's own on standard error. Plain stdio here and
// below: the program carries no stream and locale machinery for these few
// lines.
void say(const std::string& message) {
  std::fprintf(stderr, "tavelin: %s\n", in_locale_charset(message).c_str());
}

// Writes `bytes` to standard output; when they could not all go out, says so
// and gives the status of a failed write.
int send_out(std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  say(fill_in(translate("write error: %s"), {reason_of(errno)}));
  return kWriteError;
}

// Writes `text` (UTF-8) in the locale's character set.
int write_out(const std::string& text) {
  return send_out(in_locale_charset(text));
}

// Text the user typed, in the locale's set, as it goes into a message.
std::string typed(std::string_view text) {
  return visible_text(text, locale_charset());
}

// What was wrong with the option getopt_long has just refused; `last` is the
// argument it read last, which is the refused one unless a short option was.
std::string option_problem(const char* last) {
  if (optopt == 0) return fill_in(translate("unrecognised option '%s'"), {typed(last)});
  if (optopt == kColoursOption) {
    return fill_in(translate("option '%s' needs pc or terminal"), {typed(last)});
  }
  // A known letter is refused only as its long option given an argument.
  if (std::strchr(kShortOptions, optopt) != nullptr) {
    return fill_in(translate("option '%s' takes no argument"), {typed(last)});
  }
  const std::string letter = {'-', static_cast<char>(optopt)};
  return fill_in(translate("unrecognised option '%s'"), {typed(letter)});
}

int usage_error(const std::string& problem) {
  say(problem);
  const std::string usage = in_locale_charset(std::string(translate(kUsage)) + '\n' +
                                              translate("Try 'tavelin --help' for more.") + '\n');
  std::fputs(usage.c_str(), stderr);
  return kUsageError;
}

}  // namespace

std::string catalogue_listing(const Charset& charset) {
  doldur();
  std::string out = "brand\tmodel\tcc\tcyl\thp\tkg\t90 km/h\ttown\n";
  for (int column = 1; column <= kBrandColumns; ++column) {
    for (int row = 1; row <= kBrandRows; ++row) {
      const std::string_view brand = without_fill(menu[column][row][0], '.');
      for (int model = 1; model <= listed_count(column, row); ++model) {
        out += encode_text(brand, charset);
        out += '\t';
        out += encode_text(without_fill(menu[column][row][model], '.'), charset);
        append_sheet(out, *data_sheet(column, row, model));
        out += '\n';
      }
    }
  }
  return out;
}

std::optional<int> serve_command_line(int argc, char** argv) {
  if (argc <= 1) return std::nullopt;
  opterr = 0;  // the messages below say it in the program's words
  optind = 0;  // a fresh scan, also when called more than once
  bool list = false;
  for (int c = 0; (c = getopt_long(argc, argv, kShortOptions, kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h':
        return write_out(help_text());
      case 'V':
        return write_out("tavelin " TAVELIN_VERSION "\n" +
                         std::string(translate("License: MIT (Expat)")) + '\n');
      case 'l':
        list = true;
        break;
      case kColoursOption:
        if (!choose_colours(optarg)) {
          return usage_error(
              fill_in(translate("--colours takes pc or terminal, not '%s'"), {typed(optarg)}));
        }
        break;
      default:
        return usage_error(option_problem(argv[optind - 1]));
    }
  }
  if (optind < argc) {
    return usage_error(fill_in(translate("unexpected argument '%s'"), {typed(argv[optind])}));
  }
  if (!list) return std::nullopt;  // only "--": the program as without arguments
  return send_out(catalogue_listing(locale_charset()));
}

}  // namespace tavelin
