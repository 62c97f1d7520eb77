// Helpers of the game-server client tests: frames until an answer arrived, bounded in real time.
#pragma once

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "host/core/Engine.hpp"

namespace online_test {

// Runs frames (the main-thread queue empties in each) until `done` or `limit` of real time.
inline bool FramesUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    host::Engine::Get().Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A line of the live server's secrets file (TILES_SERVER_DATA/secrets.env), or "".
inline std::string ServerSecret(const std::string& name) {
  const char* data = std::getenv("TILES_SERVER_DATA");
  if (data == nullptr) return "";
  std::ifstream in(std::string(data) + "/secrets.env");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  return "";
}

// Makes every open challenge run on the live server `seconds` older, as if the runs had
// lasted that long (the server takes a score only as high as its run's length allows). Talks
// to the server's own database on loopback; false without TILES_SERVER_DATA.
inline bool AgeServerRuns(int seconds) {
  const char* data = std::getenv("TILES_SERVER_DATA");
  const std::string password = ServerSecret("TILES_DB_PASSWORD");
  if (data == nullptr || password.empty()) return false;
  std::ifstream portFile(std::string(data) + "/pg.port");
  int port = 0;
  if (!(portFile >> port)) return false;
  // Keys made by the server are hex only, so they are safe inside the quotes.
  const std::string command =
      "PGPASSWORD='" + password + "' psql -q -h 127.0.0.1 -p " + std::to_string(port) +
      " -U tiles -d tiles -c 'UPDATE \"RunToken\" SET \"createdAt\" = \"createdAt\" - "
      "make_interval(secs => " +
      std::to_string(seconds) + ") WHERE \"usedAt\" IS NULL' >/dev/null";
  return std::system(command.c_str()) == 0;
}

}  // namespace online_test
