// Fuzz target for the console's formatted write: a format from the input with
// an int, a text and a char from the input, written through the console.
//
// Besides no crash and no undefined behaviour it checks that a format with no
// directive but "%%" gives the cells of its text, "%%" read as "%" (so a
// format without '%' gives to_cells(format)), and that the cursor stays on
// the screen whatever is written.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "screen/console.h"
#include "screen/cp857.h"
#include "screen/format.h"

namespace {

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "formatted write property broken: %s\n", property);
  std::abort();
}

// The text a format stands for when its only directive is "%%", or nothing
// when it holds another '%'.
std::optional<std::string> literal_text(const std::string& format) {
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%') {
      if (i + 1 == format.size() || format[i + 1] != '%') return std::nullopt;
      ++i;
    }
    text.push_back(format[i]);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int number = input.ConsumeIntegral<int>();
  const char character = input.ConsumeIntegral<char>();
  const std::string text = input.ConsumeRandomLengthString(64);
  const std::string format = input.ConsumeRemainingBytesAsString();

  const auto cells = tavelin::format_cells(format, {number, text, character});
  if (const std::optional<std::string> literal = literal_text(format)) {
    check(cells == tavelin::to_cells(*literal), "a format without directives is its own text");
  }

  tavelin::Console console;
  console.write(cells);
  check(console.wherex() >= 1 && console.wherex() <= tavelin::kColumns, "cursor column on screen");
  check(console.wherey() >= 1 && console.wherey() <= tavelin::kRows, "cursor row on screen");
  return 0;
}
