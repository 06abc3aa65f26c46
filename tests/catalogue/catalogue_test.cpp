// The catalogue table: every brand in its place with its counts, the widths
// and dot fill of every text, and nothing stored where nothing belongs.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavelin {
namespace {

struct BrandRow {
  int column;
  int row;
  std::string_view name;
  int stored;
  int listed;
};

// The brand table, in menu order.
constexpr BrandRow kBrandTable[] = {
    {1, 1, "ALEKO.....", 1, 1},       {1, 2, "ALFA ROMEO", 7, 7},
    {1, 3, "AUDi......", 6, 6},       {1, 4, "BMW.......", 37, 25},
    {1, 5, "CHRYSLER..", 3, 3},       {1, 6, "CiTROEN...", 6, 6},
    {1, 7, "DACiA.....", 2, 2},       {1, 8, "DAiHATSU..", 2, 2},
    {1, 9, "FORD......", 10, 10},     {1, 10, "HONDA.....", 24, 24},
    {1, 11, "HYUNDAi...", 10, 10},    {2, 1, "JAGUAR.......", 2, 2},
    {2, 2, "KiA..........", 3, 3},    {2, 3, "LADA.........", 6, 6},
    {2, 4, "MASERATi.....", 3, 3},    {2, 5, "MAZDA........", 14, 14},
    {2, 6, "MERCEDES-BENZ", 34, 25},  {2, 7, "NiSSAN.......", 11, 11},
    {2, 8, "OLTCiT.......", 1, 1},    {2, 9, "OPEL.........", 25, 25},
    {2, 10, "PEUGEOT......", 14, 14}, {2, 11, "PORSCHE......", 13, 13},
    {3, 1, "RENAULT...", 25, 25},     {3, 2, "ROVER.....", 17, 17},
    {3, 3, "SAAB......", 7, 7},       {3, 4, "SEAT......", 9, 9},
    {3, 5, "SKODA.....", 2, 2},       {3, 6, "SUBARU....", 7, 7},
    {3, 7, "SUZUKi....", 8, 8},       {3, 8, "TOFAS-FiAT", 19, 19},
    {3, 9, "TOYOTA....", 10, 10},     {3, 10, "VOLKSWAGEN", 8, 8},
    {3, 11, "VOLVO.....", 5, 5},
};

// Screen cells of a UTF-8 text: one per character, so continuation bytes
// do not count.
int cells(std::string_view text) {
  int count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// The name itself, then dots to the full width; the name may hold dots of
// its own but does not end in a space before the fill.
bool dot_filled(std::string_view text) {
  const std::size_t last = text.find_last_not_of('.');
  return last != std::string_view::npos && text[last] != ' ' && text.front() != ' ';
}

// Printable ASCII and the dotless "ı" only, and no '%': the screens write
// every text as a format.
bool plain_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text.substr(i, 2) == "\u0131") {
      ++i;
    } else if (byte < 0x20 || byte >= 0x7F || byte == '%') {
      return false;
    }
  }
  return true;
}

class Catalogue : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { doldur(); }
};

TEST_F(Catalogue, EveryBrandHasItsNameAndCounts) {
  int stored = 0;
  int listed = 0;
  for (const BrandRow& b : kBrandTable) {
    SCOPED_TRACE(b.name);
    ASSERT_NE(menu[b.column][b.row][0], nullptr);
    EXPECT_EQ(menu[b.column][b.row][0], b.name);
    EXPECT_EQ(stored_count(b.column, b.row), b.stored);
    EXPECT_EQ(listed_count(b.column, b.row), b.listed);
    stored += stored_count(b.column, b.row);
    listed += listed_count(b.column, b.row);
  }
  EXPECT_EQ(stored, 351);
  EXPECT_EQ(listed, 330);
}

TEST_F(Catalogue, BrandNamesAreDotFilledToTheirColumnsWidth) {
  for (const BrandRow& b : kBrandTable) {
    const std::string_view name = menu[b.column][b.row][0];
    SCOPED_TRACE(name);
    EXPECT_EQ(cells(name), b.column == 2 ? 13 : 10);
    EXPECT_TRUE(dot_filled(name));
    EXPECT_TRUE(plain_characters(name));
  }
}

TEST_F(Catalogue, ModelNamesFillSlotsFromOneWithoutGapsAndAre28Wide) {
  for (const BrandRow& b : kBrandTable) {
    for (int k = 1; k < kSlots; ++k) {
      const char* text = menu[b.column][b.row][k];
      SCOPED_TRACE(::testing::Message() << b.name << " model " << k);
      if (k > b.stored) {
        EXPECT_EQ(text, nullptr);
        continue;
      }
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(cells(text), 28);
      EXPECT_TRUE(dot_filled(text));
      EXPECT_TRUE(plain_characters(text));
    }
  }
}

TEST_F(Catalogue, ColumnZeroAndRowZeroStayEmpty) {
  for (int column = 0; column <= kBrandColumns; ++column) {
    for (int row = 0; row <= kBrandRows; ++row) {
      if (column != 0 && row != 0) continue;
      for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_EQ(menu[column][row][slot], nullptr) << column << "/" << row << "/" << slot;
      }
    }
  }
}

TEST_F(Catalogue, PlacesOutsideTheMenuHaveNoCountsAndNoSheets) {
  constexpr int kOutside[][2] = {{0, 1}, {4, 1}, {1, 0}, {1, 12}, {-1, -1}};
  for (const auto& [column, row] : kOutside) {
    EXPECT_EQ(listed_count(column, row), 0);
    EXPECT_EQ(stored_count(column, row), 0);
    EXPECT_FALSE(data_sheet(column, row, 1).has_value());
  }
}

TEST_F(Catalogue, SheetsExistExactlyForModelsOneToTheListedCount) {
  for (const BrandRow& b : kBrandTable) {
    for (int k = -1; k <= kSlots; ++k) {
      EXPECT_EQ(data_sheet(b.column, b.row, k).has_value(), k >= 1 && k <= b.listed)
          << b.name << " model " << k;
    }
  }
}

// The texts whose place is easy to get wrong: first and last of a list,
// the last listed and the first unlisted, the repeated names, the names
// without dots, and the ones with the dotless "ı".
TEST_F(Catalogue, NamesAtTheEdgesOfTheLists) {
  struct Edge {
    int column, row, slot;
    std::string_view text;
  };
  constexpr Edge kEdges[] = {
      {1, 1, 1, "ALEKO......................."},   {2, 8, 1, "OLTCiT CLUP12 TRS..........."},
      {1, 4, 1, "3.16i Compakt..............."},   {1, 4, 25, "5.25iA......................"},
      {1, 4, 26, "5.30i......................."},  {1, 4, 27, "5.25iA......................"},
      {1, 4, 37, "8.50 CSI...................."},  {2, 6, 1, "C 200......................."},
      {2, 6, 25, "S 420......................."},  {2, 6, 34, "SL 500......................"},
      {1, 10, 24, "PRELUDE FULL ABS............"}, {2, 11, 6, "911 CARRERA 2 TIPT.CABR....."},
      {2, 11, 8, "911 CARRERA 2 TIPT.CABR....."},  {2, 11, 9, "911 CAR.2 TUR.L CABR.5 vites"},
      {3, 1, 18, "19 EUROPA 1.6 RT CA DA RA PS"},  {2, 3, 2, "LADA SAMARA H/B Aksesuarlı.."},
      {3, 4, 4, "TERRA CT (Kapalı)..........."},   {3, 4, 5, "TERRA CT (Acık)............."},
      {2, 9, 1, "CORSA SWiNG 5 Kapı.........."},   {3, 11, 5, "940 Turbo(full)............."},
  };
  for (const Edge& e : kEdges) {
    ASSERT_NE(menu[e.column][e.row][e.slot], nullptr) << e.text;
    EXPECT_EQ(menu[e.column][e.row][e.slot], e.text);
  }
}

}  // namespace
}  // namespace tavelin
