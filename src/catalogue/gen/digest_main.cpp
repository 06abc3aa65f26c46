// tavelin_catalogue_digest TABLE.txt...
//
// Writes the digest of each brand table beside it (1-04-bmw.txt gives
// 1-04-bmw.digest). Run on purpose, after a deliberate change to a table:
// the catalogue's tests compare every digest with the built catalogue, so a
// change that was not meant fails there, with the brand and the model named.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/gen/sheet_digest.h"
#include "catalogue/gen/table_reader.h"

namespace {

using namespace tavelin::tablegen;

std::vector<DigestSheet> listed_sheets(const BrandTable& table) {
  std::vector<DigestSheet> sheets;
  for (const ModelRow& row : table.models) {
    if (row.sheet) sheets.push_back({row.slot, row.name, *row.sheet});
  }
  return sheets;
}

bool write_digest(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::cerr << path << ": error: cannot read the file\n";
    return false;
  }
  const ReadResult result = read_brand_table(path, text.str());
  for (const Problem& problem : result.problems) {
    std::cerr << path << ":" << problem.line << ": error: " << problem.message << "\n";
  }
  if (!result.problems.empty()) return false;
  const std::string digest = digest_path(path);
  std::ofstream out(digest, std::ios::binary | std::ios::trunc);
  out << sheet_digest(result.table.name, listed_sheets(result.table));
  if (!out.flush()) {
    std::cerr << digest << ": error: cannot write the digest\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: tavelin_catalogue_digest TABLE.txt...\n";
    return 2;
  }
  bool clean = true;
  for (int i = 1; i < argc; ++i) clean = write_digest(argv[i]) && clean;
  return clean ? 0 : 1;
}
