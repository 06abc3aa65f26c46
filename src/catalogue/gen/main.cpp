// tavelin_catalogue_gen OUTPUT.cpp TABLE.txt...
//
// Reads the brand tables, checks them, and writes the C++ source of the
// catalogue. Any broken rule is reported as "file:line: error: ..." and
// fails the build; no output is left behind then, so the next build runs the
// check again.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/gen/catalogue_check.h"
#include "catalogue/gen/source_writer.h"
#include "catalogue/gen/table_reader.h"

namespace {

using tavelin::tablegen::BrandTable;

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads every table, reporting each problem; false when there was any.
bool read_all(const std::vector<std::string>& paths, std::vector<BrandTable>& tables) {
  bool clean = true;
  for (const std::string& path : paths) {
    const std::optional<std::string> text = file_text(path);
    if (!text) {
      std::cerr << path << ": error: cannot read the file\n";
      clean = false;
      continue;
    }
    tavelin::tablegen::ReadResult result = tavelin::tablegen::read_brand_table(path, *text);
    for (const auto& problem : result.problems) {
      std::cerr << path << ":" << problem.line << ": error: " << problem.message << "\n";
    }
    clean = clean && result.problems.empty();
    tables.push_back(std::move(result.table));
  }
  return clean;
}

bool placement_clean(const std::vector<BrandTable>& tables) {
  const std::vector<std::string> problems = tavelin::tablegen::placement_problems(tables);
  for (const std::string& problem : problems) std::cerr << problem << "\n";
  return problems.empty();
}

// Writes beside the output and renames, so that a build never sees half a file.
bool write_output(const std::string& path, const std::string& source) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << source;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tavelin_catalogue_gen OUTPUT.cpp TABLE.txt...\n";
    return 2;
  }
  const std::string output = argv[1];
  const std::vector<std::string> paths(argv + 2, argv + argc);
  std::vector<BrandTable> tables;
  const bool clean = read_all(paths, tables) && placement_clean(tables);
  if (!clean) {
    std::error_code ignored;  // there may be no earlier output to remove
    std::filesystem::remove(output, ignored);
    std::cerr << "the catalogue tables break the rules above; nothing was generated\n";
    return 1;
  }
  if (!write_output(output, tavelin::tablegen::catalogue_source(
                                tavelin::tablegen::in_menu_order(std::move(tables))))) {
    std::cerr << output << ": error: cannot write the generated source\n";
    return 1;
  }
  return 0;
}
