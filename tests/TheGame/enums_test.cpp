#include "TheGame/enums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TheGame/keys.h"

namespace EnumsTestTypes {
/// Members need not be contiguous: the list reaches the last member's value.
enum class Plates : int32_t { Small = 0, Big = 7 };
}  // namespace EnumsTestTypes

template <>
inline constexpr EnumsTestTypes::Plates TheGame::LastValue<EnumsTestTypes::Plates> =
    EnumsTestTypes::Plates::Big;

namespace {

using TheGame::Enums;

// The plain use: one entry per key, at the index equal to the key's value.
TEST(Enums, RecreateListGivesOneDefaultEntryPerKey) {
  std::vector<std::string> names;
  Enums::RecreateList<TheGame::AreaKeys>(names);
  EXPECT_EQ(names, std::vector<std::string>(5));

  std::vector<int> counts;
  Enums::RecreateList<TheGame::CharacterKeys>(counts);
  EXPECT_EQ(counts, std::vector<int>(5, 0));
}

TEST(Enums, RecreateListReplacesTheListRatherThanExtendingIt) {
  std::vector<int> longer(9, 3);
  Enums::RecreateList<TheGame::AreaKeys>(longer);
  EXPECT_EQ(longer, std::vector<int>(5, 0));

  std::vector<int> shorter{4, 4};
  Enums::RecreateList<TheGame::CharacterKeys>(shorter);
  EXPECT_EQ(shorter, std::vector<int>(5, 0));
}

TEST(Enums, RecreateListSizesToTheLastValuePlusOne) {
  std::vector<float> list{1.5f};
  Enums::RecreateList<EnumsTestTypes::Plates>(list);
  EXPECT_EQ(list, std::vector<float>(8, 0.0f));
}

}  // namespace
