// Gameplay data singleton: one record per process, fresh after a process reset.
#include <gtest/gtest.h>

#include "gameplay/TessaroGameplayData.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

class TessaroGameplayDataTest : public HostTest {};

TEST_F(TessaroGameplayDataTest, OneRecordHoldsTheLevelUntilTheProcessIsReset) {
  TessaroGameplayData& data = TessaroGameplayData::Instance();
  EXPECT_EQ(data.difficult, Difficulty::Advanced);
  EXPECT_TRUE(data.notesData.empty());

  data.difficult = Difficulty::Normal;
  data.SetNotesData(std::vector<NoteData>(3));
  EXPECT_EQ(&TessaroGameplayData::Instance(), &data);
  EXPECT_EQ(TessaroGameplayData::Instance().notesData.size(), 3u);
  data.SetNotesData(std::vector<NoteData>(1));  // a new level replaces the old one
  EXPECT_EQ(TessaroGameplayData::Instance().notesData.size(), 1u);

  host::ResetProcessState();
  EXPECT_FALSE(TessaroGameplayData::HasInstance());
  EXPECT_EQ(TessaroGameplayData::Instance().difficult, Difficulty::Advanced);
  EXPECT_TRUE(TessaroGameplayData::Instance().notesData.empty());
}

}  // namespace
