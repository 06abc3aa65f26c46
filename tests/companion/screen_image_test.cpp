#include "screen_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "messages/messages.h"
#include "screen/cp857.h"

namespace tavelin {
namespace {

namespace fs = std::filesystem;

// Every cell different, so a cell in the wrong place or a code swapped with
// its attribute shows.
Cells numbered_cells() {
  Cells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i / 7 + 1)};
  }
  return cells;
}

TEST(ScreenImage, HoldsCodeThenAttributeForEachCellRowByRow) {
  const Cells cells = numbered_cells();
  const std::string bytes = encode_image(cells);
  ASSERT_EQ(bytes.size(), 4000u);
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  EXPECT_EQ(byte(0), cells[0].code);
  EXPECT_EQ(byte(1), cells[0].attr);
  EXPECT_EQ(byte(2 * 79 + 1), cells[79].attr);           // (80, 1)
  EXPECT_EQ(byte(std::size_t{2} * 80), cells[80].code);  // (1, 2)
  EXPECT_EQ(byte(3999), cells[1999].attr);               // (80, 25)
  EXPECT_EQ(decode_image(bytes), cells);
}

TEST(ScreenImage, DecodesOnlyExactlyOneImage) {
  const std::string bytes = encode_image(numbered_cells());
  EXPECT_FALSE(decode_image(bytes.substr(0, 3999)));
  EXPECT_FALSE(decode_image(bytes + '\0'));
  EXPECT_FALSE(decode_image(""));
}

class LoadImage : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tavelin-image-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(LoadImage, ReadsAGoodFile) {
  const Cells cells = numbered_cells();
  EXPECT_EQ(load_image(file("good.dat", encode_image(cells))), cells);
}

TEST_F(LoadImage, RefusesWhatIsNotAnImageAndSaysWhy) {
  const std::string image = encode_image(numbered_cells());
  fs::create_directory(dir_ / "folder.dat");
  struct Case {
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {file("short.dat", image.substr(0, 3999)), "3999 bytes; a screen image has exactly 4000"},
      {file("long.dat", image + "x"), "4001 bytes"},
      {file("empty.dat", ""), "0 bytes"},
      {(dir_ / "missing.dat").string(), "cannot open: " + reason_of(ENOENT)},
      {(dir_ / "folder.dat").string(), "is a directory"},
      {"/dev/null", "is not an ordinary file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      load_image(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const ImageFileError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.path + ": ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

// The screens the build generates say what a user needs to read on them.
std::string row_text(const Cells& cells, int row) {
  std::string text;
  for (int x = 1; x <= kColumns; ++x) {
    const char32_t ch = cp857_to_unicode(cells[(row - 1) * kColumns + (x - 1)].code);
    text += ch < 0x80 ? static_cast<char>(ch) : '~';  // only ASCII is looked for
  }
  return text;
}

std::string all_text(const Cells& cells) {
  std::string text;
  for (int row = 1; row <= kRows; ++row) text += row_text(cells, row) + "\n";
  return text;
}

TEST(GeneratedScreens, TitleNamesTheCatalogueAndItsKeys) {
  const std::string text = all_text(load_image(TAVELIN_TITLE_IMAGE));
  for (const char* wanted : {"TAVELIN", "33 marka", "330 model", "Ok tu", "Enter", "Escape"}) {
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << " missing from\n" << text;
  }
}

TEST(GeneratedScreens, LeaveTheCursorCellBlank) {
  for (const char* path : {TAVELIN_TITLE_IMAGE, TAVELIN_CLOSING_IMAGE}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(load_image(path)[kColumns * kRows - 1].code, ' ');
  }
}

}  // namespace
}  // namespace tavelin
