#pragma once

// Shared by the catalogue tests: the catalogues built once for the test
// process, and a text that describes every row for whole-table comparisons.

#include "catalogues/Catalogues.h"
#include "model/products/ProductType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CataloguesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildCatalogues(); }
};

// One line per row and per connector of every table.
std::string DescribeCatalogues();

// The rows of a product-type table up to its terminator.
std::vector<const CProductType*> RowsBeforeTerminator(std::span<const CProductType* const> table);
