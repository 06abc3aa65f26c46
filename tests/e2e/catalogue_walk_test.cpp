// The whole catalogue through the screen: every brand opened from the brand
// menu, every listed model walked with Down, each model's name and data
// sheet on the screen equal to the catalogue's. One test per brand column,
// so that the three walks run side by side.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue.h"
#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

class CatalogueWalk : public ::testing::TestWithParam<int> {};

TEST_P(CatalogueWalk, EveryListedModelShowsItsNameAndDataSheet) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  for (int row = 1; row <= kBrandRows; ++row) {
    const BrandPlace brand{GetParam(), row};
    SCOPED_TRACE(std::string(brand_name(brand)));
    const int listed = models_listed(brand);
    ASSERT_GE(listed, 1);
    ASSERT_LE(listed, 25);

    tavelin.type(keys_to_open(brand));
    ASSERT_TRUE(tavelin.await_browser(brand, 1));
    for (int model = 2; model <= listed; ++model) {
      tavelin.type(keys::kDown);
      ASSERT_TRUE(tavelin.await_browser(brand, model));
    }
    tavelin.type(keys::kDown);  // past the last model: the first again
    ASSERT_TRUE(tavelin.await_browser(brand, 1));
    tavelin.type(keys::kEscape);
    ASSERT_TRUE(tavelin.await_menu({1, 1}));
  }
}

INSTANTIATE_TEST_SUITE_P(BrandColumns, CatalogueWalk, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& column) {
                           return "Column" + std::to_string(column.param);
                         });

}  // namespace
}  // namespace tavelin::e2e
