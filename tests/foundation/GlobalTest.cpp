#include "foundation/uFunctions.h"

#include <gtest/gtest.h>

using namespace ortelan;

// The dialog form's fonts are named by these constants; the names reach the font substitution
// table, so the text must be exactly the face name.
TEST(Global, DialogFontConstants)
{
    EXPECT_EQ(DefaultFontName, QStringLiteral("Verdana"));
    static_assert(DefaultFontSize == 10);
    EXPECT_EQ(DefaultFontSize + 2, 12); // the caption font
}
