#include <gtest/gtest.h>

#include "grid/IWAdvWebGrid.h"

namespace qor {
namespace {

TEST(GridModel, Placeholder) { TQorAdvWebGrid grid; EXPECT_EQ(grid.TotalRows(), 10); }

}  // namespace
}  // namespace qor
