// Name tables of enumerations: names of values, values of names regardless of case, the list.
#include "Qmf/QmfEnumTable.h"

#include <gtest/gtest.h>

namespace {

// Looks names up by value and values by name in one constant table, and joins the names into a
// list. The values leave a gap, so a lookup can miss.
enum class Colour
{
    Red = 1,
    DarkBlue = 4,
};
constexpr TQmfEnumName<Colour> ColourNames[] = {{Colour::Red, "Red"},
                                                {Colour::DarkBlue, "DarkBlue"}};

TEST(QmfEnumTable, NamesValuesAndTheList)
{
    // Proves that the lookup works at compile time.
    static_assert(QmfEnumName(ColourNames, Colour::DarkBlue)[0] == 'D');
    EXPECT_EQ(QmfEnumName(ColourNames, Colour(2)), nullptr);
    EXPECT_EQ(QmfEnumFromName(ColourNames, "darkBLUE"), Colour::DarkBlue);
    // A name must match in full: neither a prefix nor a longer text counts.
    EXPECT_EQ(QmfEnumFromName(ColourNames, "Dark"), std::nullopt);
    EXPECT_EQ(QmfEnumFromName(ColourNames, "DarkBlue2"), std::nullopt);
    EXPECT_EQ(QmfEnumFromName(ColourNames, ""), std::nullopt);
    EXPECT_EQ(QmfEnumNames(ColourNames), "Red, DarkBlue");
    EXPECT_EQ(QmfEnumNames(ColourNames, "|"), "Red|DarkBlue");
}

} // namespace
