// The fixture of the player's journeys: a fresh data folder, the game started with a journey
// script as a child process, and the stored profile read and written with the game's own codec.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"

namespace journey_test {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PlayerJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = testing_support::MakeTempFolder("tiles-player-journey");
    data = tmp / "data";
  }
  void TearDown() override {
    std::error_code ec;
    // TILES_JOURNEY_SHOTS=DIR keeps each journey's pictures there, to be looked at.
    if (const char* keep = std::getenv("TILES_JOURNEY_SHOTS"); keep != nullptr && *keep != '\0') {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      for (const auto& entry : fs::directory_iterator(tmp, ec)) {
        if (entry.path().extension() != ".png") continue;
        fs::create_directories(keep, ec);
        fs::copy_file(entry.path(),
                      fs::path(keep) / (name + "-" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing, ec);
      }
    }
    fs::remove_all(tmp, ec);
  }

  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args = {TILES_EXE, "--headless", "--data-dir", data.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // Starts the game with this journey; the caller waits for it.
  void Start(ChildProcess& child, const std::string& script, std::vector<std::string> extra = {}) {
    std::ofstream(tmp / "journey.txt") << script;
    extra.insert(extra.end(), {"--script", (tmp / "journey.txt").string()});
    ASSERT_EQ(child.Start(Args(extra), Env()), "");
  }
  // The game with this journey to its end.
  void Play(const std::string& script, std::vector<std::string> extra = {}) {
    child = std::make_unique<ChildProcess>();
    Start(*child, script, std::move(extra));
    ASSERT_TRUE(child->Wait(90s)) << child->Describe();
  }
  // The first start of a new player, up to the screen the start-up opens.
  void FirstStart(std::vector<std::string> extra = {}) {
    extra.push_back("--until-home");
    ChildProcess first;
    ASSERT_EQ(first.Start(Args(extra), Env()), "");
    ASSERT_TRUE(first.Wait(90s)) << first.Describe();
    ASSERT_EQ(first.exitCode(), 0) << first.Describe();
    ASSERT_NE(first.out().find("startup: OnBoarding"), std::string::npos) << first.out();
  }

  // The children's environment: info logs, and the zone of their local clock.
  std::vector<testing_support::ChildProcess::EnvChange> Env() const {
    return {{"TILES_LOG", "info"}, {"TZ", zone}};
  }

  fs::path ProfileFile() const { return data / "ProfileService"; }
  // The stored profile, read as the game reads it.
  std::unique_ptr<PlayerDataModel> StoredProfile() const {
    std::string error;
    auto record = PlayerDataService::DecodeProfile(ReadAll(ProfileFile()), &error);
    EXPECT_NE(record, nullptr) << error;
    return record;
  }
  void StoreProfile(const PlayerDataModel& record) const {
    ASSERT_EQ(host::WriteFileAtomic(ProfileFile(), PlayerDataService::EncodeProfile(record)), "");
  }

  fs::path tmp;
  fs::path data;
  std::string zone = "UTC";  // the local time zone the game's clock reads
  std::unique_ptr<ChildProcess> child;
};

}  // namespace journey_test
