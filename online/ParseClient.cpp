// Requests to the game server: headers, the anonymous session, answer decoding, hand-over to
// the main thread.
#include "online/ParseClient.hpp"

#include <random>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/net/HttpClient.hpp"
#include "player/FileUtilities.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

// Parse's answer to a session it does not know (expired, or the server's data was reset).
constexpr int kInvalidSession = 209;

// An empty or absent setting gives an empty text without going through the decoder.
std::string Encoded(const char* key) {
  const std::string stored = host::Settings::GetString(key);
  return stored.empty() ? std::string() : FileUtilities::DecodeData(stored);
}

// An empty value is stored as it is, so Encoded reads it back as empty. This only sets the value;
// a caller that wants it written out at once calls Settings::Save itself.
void StoreEncoded(const char* key, const std::string& value) {
  host::Settings::SetString(key, value.empty() ? std::string() : FileUtilities::EncodeData(value));
}

// Works byte by byte: letters, digits and - _ . ~ stay, and every other byte becomes % and two hex
// digits. A space (0x20) becomes %20, and a two-byte UTF-8 character becomes two such groups.
std::string PercentEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte above 127 would be negative and its shift would index outside
    // the hex table, hence the unsigned copy.
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

}  // namespace

// A session kept from an earlier run is taken up here, so the first call can go out without a
// sign-up.
ParseClient::ParseClient() : settings_(StoredSettings()), session_(Encoded(kSessionKey)) {}

ParseClient::~ParseClient() = default;

ServerSettings ParseClient::StoredSettings() {
  ServerSettings s;
  s.url = host::Settings::GetString(kUrlKey);
  s.appId = host::Settings::GetString(kAppIdKey);
  s.restKey = Encoded(kRestKeyKey);
  return s;
}

// Writes the store only. The running client keeps its settings until Configure is called.
void ParseClient::StoreSettings(const ServerSettings& settings) {
  host::Settings::SetString(kUrlKey, settings.url);
  host::Settings::SetString(kAppIdKey, settings.appId);
  StoreEncoded(kRestKeyKey, settings.restKey);
  host::Settings::Save();
}

// Each route begins with a slash, so trailing ones are cut: a base ending in "/parse/" would
// otherwise give "/parse//functions/...". The session is left as it was, and nothing is stored.
void ParseClient::Configure(ServerSettings settings) {
  while (!settings.url.empty() && settings.url.back() == '/') settings.url.pop_back();
  settings_ = std::move(settings);
}

std::string ParseClient::InstallationId() {
  std::string id = Encoded(kInstallationKey);
  if (!id.empty()) return id;
  std::random_device device;
  // Two draws form the 64-bit seed, the first shifted into the upper half.
  std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) {
    // The dashes split the 32 hex digits into groups of 8, 4, 4, 4 and 12, so the id has 36
    // characters.
    if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
    id += hex[random() & 15];
  }
  // Stored and saved before it is returned, so later sign-ups present the same id.
  StoreEncoded(kInstallationKey, id);
  host::Settings::Save();
  return id;
}

// Judges in a fixed order: a 2xx status with a JSON object, then the server's own error object,
// then the transport error, and last a message with the status. Status 400 with code 209 and error
// "x" gives code 209 and "Server error 209: x".
CloudAnswer ParseClient::Decode(long status, const std::string& body, const std::string& error,
                                const char* member) {
  CloudAnswer answer;
  const std::optional<nlohmann::json> parsed = JsonSerializer::Parse(body);
  if (status >= 200 && status < 300 && parsed && parsed->is_object()) {
    // With a null member the whole object is the result, as SaveObject asks for.
    if (member == nullptr) {
      answer.ok = true;
      answer.result = *parsed;
      return answer;
    }
    if (const auto it = parsed->find(member); it != parsed->end()) {
      answer.ok = true;
      answer.result = *it;
      return answer;
    }
    answer.error = std::string("The server's answer has no \"") + member + "\"";
    return answer;
  }
  if (parsed && parsed->is_object()) {
    const auto code = parsed->find("code");
    // The type is checked first because get<int> throws on a text.
    if (code != parsed->end() && code->is_number_integer()) answer.code = code->get<int>();
    const auto text = parsed->find("error");
    std::string message =
        text != parsed->end() && text->is_string() ? text->get<std::string>() : std::string();
    if (!message.empty() || answer.code != 0) {
      answer.error = answer.code != 0
                         ? "Server error " + std::to_string(answer.code) + ": " + message
                         : "Server error: " + message;
      return answer;
    }
  }
  if (!error.empty()) {
    answer.error = error;
  } else {
    answer.error = "The server's answer is not JSON (status " + std::to_string(status) + ")";
  }
  return answer;
}

void ParseClient::CallFunction(const std::string& name, nlohmann::json params, Callback done) {
  Call call;
  call.route = "/functions/" + PercentEncode(name);
  // Null params are sent as an empty object, so the body is a JSON object even for a function
  // without arguments.
  call.body = JsonSerializer::Dump(params.is_null() ? nlohmann::json::object() : params);
  call.done = std::move(done);
  Send(std::move(call));
}

void ParseClient::QueryClass(const std::string& className, const nlohmann::json& where,
                             const std::string& order, int limit, Callback done) {
  Call call;
  call.post = false;
  // The where clause is JSON, so its braces, quotes and colons must be encoded to stay inside one
  // query value. The limit is a number and needs no encoding.
  call.route = "/classes/" + PercentEncode(className) +
               "?where=" + PercentEncode(JsonSerializer::Dump(where)) +
               "&order=" + PercentEncode(order) + "&limit=" + std::to_string(limit);
  call.member = "results";
  call.done = std::move(done);
  Send(std::move(call));
}

void ParseClient::SaveObject(const std::string& className, nlohmann::json fields, Callback done) {
  Call call;
  call.route = "/classes/" + PercentEncode(className);
  call.body = JsonSerializer::Dump(fields);
  call.member = nullptr;
  call.done = std::move(done);
  Send(std::move(call));
}

void ParseClient::Finish(const Call& call, const CloudAnswer& answer) {
  if (call.done) call.done(answer);
}

// A call takes one of three ways: a queued failure when the server is off, the waiting list when
// there is no session, or straight to Transmit. In each case done runs later, not inside this
// call.
void ParseClient::Send(Call call) {
  if (!IsEnabled()) {
    // Off: the answer is a failure, still on a later main-thread turn like any answer.
    CloudAnswer off;
    off.error = "The game server is off";
    std::weak_ptr<int> alive = alive_;
    DoOnMainThread::QueueOnMainThread([alive, call = std::move(call), off] {
      if (!alive.expired()) Finish(call, off);
    });
    return;
  }
  if (session_.empty()) {
    // Queued before SignUp, so the call is already in the list that OnSignedUp empties.
    waiting_.push_back(std::move(call));
    SignUp();
    return;
  }
  Transmit(std::move(call));
}

void ParseClient::Transmit(Call call) {
  host::net::RequestOptions options;
  options.timeoutSeconds = settings_.timeoutSeconds;
  options.connectTimeoutSeconds = settings_.timeoutSeconds;
  options.maxBytes = 4 * 1024 * 1024;
  options.headers = {"X-Parse-Application-Id: " + settings_.appId,
                     "X-Parse-REST-API-Key: " + settings_.restKey, "Content-Type: application/json",
                     "Accept: application/json"};
  const bool isSignUp = call.route == "/users";
  // The sign-up is what obtains the session, so it goes out without the session header.
  if (!isSignUp) options.headers.push_back("X-Parse-Session-Token: " + session_);
  // Shared ownership keeps the call beyond this function: the answer needs its member and
  // callback, and a resend needs its route and body too.
  auto shared = std::make_shared<Call>(std::move(call));
  std::weak_ptr<int> alive = alive_;
  // The worker only copies what it got and hands it over; decoding runs on the main thread.
  options.onDone = [alive, shared](const host::net::WebRequest& request) {
    DoOnMainThread::QueueOnMainThread([alive, shared, status = request.responseCode(),
                                       body = request.bytes(), error = request.error()] {
      // Checked before the client is touched. An answer dropped here does not run its callback.
      if (alive.expired()) return;
      CloudAnswer answer = Decode(status, body, error, shared->member);
      ParseClient& self = Instance();
      // Sign-up answers leave here, ahead of the session check below, so a failed sign-up is not
      // resent by that path.
      if (shared->route == "/users") {
        self.OnSignedUp(answer);
        return;
      }
      if (!answer.ok && answer.code == kInvalidSession && !shared->retried) {
        // The server forgot the session: sign up again once and resend.
        host::Log::Warning("Game server: the session is no longer valid; signing up again");
        self.session_.clear();
        StoreEncoded(kSessionKey, "");
        // The flag travels with the call, so a second invalid-session answer goes to the caller as
        // a failure instead of looping.
        shared->retried = true;
        self.Send(std::move(*shared));
        return;
      }
      Finish(*shared, answer);
    });
  };
  // Counts each transmission, so a call that is resent after a new sign-up adds three: itself, the
  // sign-up and the resend.
  ++sent_;
  const std::string url = settings_.url + shared->route;
  if (shared->post) {
    host::net::HttpClient::Post(url, shared->body, std::move(options));
  } else {
    host::net::HttpClient::Get(url, std::move(options));
  }
}

// One sign-up serves all waiting calls: three calls made without a session put three entries in
// waiting_ but send one request.
void ParseClient::SignUp() {
  if (signingUp_) return;
  signingUp_ = true;
  Call call;
  call.route = "/users";
  nlohmann::json body;
  body["authData"]["anonymous"]["id"] = InstallationId();
  call.body = JsonSerializer::Dump(body);
  call.member = "sessionToken";
  // Goes straight to Transmit. Send would put it in waiting_, because there is no session yet, and
  // it would wait for itself.
  Transmit(std::move(call));
}

// Clears the flag and takes the waiting calls out before anything else runs, so a callback that
// makes a new call can start a fresh sign-up and does not alter the list being walked.
void ParseClient::OnSignedUp(const CloudAnswer& answer) {
  signingUp_ = false;
  std::deque<Call> calls;
  calls.swap(waiting_);
  if (answer.ok && answer.result.is_string() && !answer.result.get<std::string>().empty()) {
    session_ = answer.result.get<std::string>();
    StoreEncoded(kSessionKey, session_);
    host::Settings::Save();
    // The held calls go out in the order they were made, now with the new session in their
    // headers.
    for (Call& call : calls) Transmit(std::move(call));
    return;
  }
  // A good answer without a usable session is a failure too: the held calls were never sent.
  CloudAnswer failed = answer;
  failed.ok = false;
  // An answer that was good but held no usable text carries no error message, so one is made here
  // from what did arrive.
  if (failed.error.empty()) {
    failed.error =
        "the sign-up answer's sessionToken is not a text: " + JsonSerializer::Dump(answer.result);
  }
  host::Log::Warning("Game server: the sign-up failed: " + failed.error);
  for (const Call& call : calls) Finish(call, failed);
}
