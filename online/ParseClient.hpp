// The game server's REST client: cloud functions, the user-class query and object saves, each
// on the download worker with a time limit, answered on the main thread.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "host/core/Singleton.hpp"
#include "online/Types.hpp"

class ParseClient : public host::Singleton<ParseClient> {
 public:
  using Callback = std::function<void(const CloudAnswer&)>;

  // Settings-store keys: the server's address and keys, the installation and its session.
  static constexpr const char* kUrlKey = "SERVER_URL";
  static constexpr const char* kAppIdKey = "SERVER_APP_ID";
  static constexpr const char* kRestKeyKey = "SERVER_REST_KEY";
  static constexpr const char* kInstallationKey = "SERVER_INSTALLATION";
  static constexpr const char* kSessionKey = "SERVER_SESSION";

  ParseClient();
  ~ParseClient();

  // The settings as stored (the key and the session in the encoded form of the game's other
  // secrets); off when any of the three is missing.
  static ServerSettings StoredSettings();
  static void StoreSettings(const ServerSettings& settings);

  void Configure(ServerSettings settings);
  const ServerSettings& settings() const { return settings_; }
  bool IsEnabled() const { return settings_.enabled(); }

  // POST /functions/NAME with `params`; `done` runs once on the main thread with the "result".
  void CallFunction(const std::string& name, nlohmann::json params, Callback done);
  // GET /classes/CLASS with a where clause, order and limit; the answer's "results" list.
  void QueryClass(const std::string& className, const nlohmann::json& where,
                  const std::string& order, int limit, Callback done);
  // POST /classes/CLASS with `fields`.
  void SaveObject(const std::string& className, nlohmann::json fields, Callback done);

  // The installation's id for the anonymous sign-up: made once, then kept.
  static std::string InstallationId();
  bool HasSession() const { return !session_.empty(); }
  // Requests sent to the server since the process state was reset (sign-ups included).
  int SentCount() const { return sent_; }

  // The answer of one request from its status, body and transport error (tests use it too).
  static CloudAnswer Decode(long status, const std::string& body, const std::string& error,
                            const char* member);

 private:
  struct Call {
    bool post = true;
    std::string route;  // after the base address, e.g. "/functions/AddScore"
    std::string body;
    const char* member = "result";  // what a good answer holds
    Callback done;
    bool retried = false;
  };

  void Send(Call call);
  void Transmit(Call call);
  void SignUp();
  void OnSignedUp(const CloudAnswer& answer);
  static void Finish(const Call& call, const CloudAnswer& answer);

  ServerSettings settings_;
  std::string session_;
  bool signingUp_ = false;
  std::deque<Call> waiting_;  // calls held until the session exists
  int sent_ = 0;
  // Answers that arrive after a reset find this gone and are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
