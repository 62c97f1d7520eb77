// The loaders' answer shape: a value or a reason, and a failure never without a reason.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "util/Result.hpp"

namespace {

TEST(ResultTest, ValueOrReasonAndNeverAnEmptyReason) {
  const Result<int> ok = Result<int>::Ok(7);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, 7);
  EXPECT_TRUE(ok.Error().empty());
  EXPECT_EQ(ok.ValueOr(1), 7);

  const Result<int> failed = Result<int>::Fail("the file is empty");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.Error(), "the file is empty");
  EXPECT_EQ(failed.ValueOr(1), 1);

  // A loader that forgets to say why still gives the player a reason.
  const Result<int> silent = Result<int>::Fail("");
  EXPECT_FALSE(silent);
  EXPECT_EQ(silent.Error(), Result<int>::kUnknownReason);
  EXPECT_FALSE(silent.Error().empty());
}

TEST(ResultTest, AReasonTravelsToAResultOfAnotherTypeAndValuesMoveOut) {
  const Result<int> inner = Result<int>::Fail("no level in songs/a.mid: bad header");
  const Result<std::string> outer = Result<std::string>::FailFrom(inner);
  EXPECT_EQ(outer.Error(), inner.Error());

  Result<std::unique_ptr<std::vector<int>>> owned =
      Result<std::unique_ptr<std::vector<int>>>::Ok(std::make_unique<std::vector<int>>(3, 1));
  ASSERT_TRUE(owned);
  std::unique_ptr<std::vector<int>> taken = std::move(owned).Value();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->size(), 3u);
}

}  // namespace
