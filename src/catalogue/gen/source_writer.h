// Writes the C++ source of the catalogue's tables (see catalogue_tables.h)
// from brand tables that have passed every check.
#pragma once

#include <string>
#include <vector>

#include "catalogue/gen/brand_table.h"

namespace tavelin::tablegen {

// `tables` in menu order, one per place of the brand menu.
std::string catalogue_source(const std::vector<BrandTable>& tables);

}  // namespace tavelin::tablegen
