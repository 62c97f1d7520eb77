// The screen walker: a depth-first walk over the game's screens and pop-ups by real taps.
#include "app/ScreenWalker.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <utility>

#include "app/JourneyScript.hpp"
#include "host/analytics/AnalyticsService.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/net/HttpClient.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISystem.hpp"
#include "host/ui/Widget.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "online/GlobalService.hpp"

namespace {

constexpr int kFinger = 8;              // clear of the fingers a player or test player uses
constexpr float kLoadingLimit = 30.0f;  // game seconds a press may keep the loading overlay up
constexpr float kRunLimit = 240.0f;     // game seconds a run of the test player may take
constexpr const char* kRunEnds = "[the run ends]";
constexpr const char* kStartUpEnds = "[the start-up ends]";
constexpr const char* kEscapeStep = "[Escape]";
constexpr int kLivesRuns = 24;  // runs a fresh player's lives last, and some to spare

// Registered scenes a walk from a fresh installation does not reach, and why a player does not.
const std::map<std::string, std::string> kOutOfReach = {
    {"AdsPopup", "nothing in the game opens it: no button or message leads to it"},
    {"SSEmpty", "a name with no screen behind it (registered without a builder)"},
    {"Demo", "the widget demonstration for developers, opened only by --scene Demo"},
    {"BadMessagePopup",
     "shows once, after a first run with mostly bad hits; the walk's test player hits well"},
    {"LevelUpPopUp",
     "needs 300 experience points; the walk's runs end at their 8th press, far short of it"},
    {"LevelRanking",
     "the result screen's Leaderboard opens it only for a player logged in with the social "
     "login, which this build has no provider for"},
    {"WeeklyReward",
     "the challenge list shows it when the game server pays a finished week's reward"},
    {"MessageInviteFriends",
     "shows when the profile cannot be saved or the build must be updated, neither of which a "
     "sound installation meets"},
    {"ShareFacebookPopUp",
     "opens with the result picture, which a headless game cannot take (nothing is drawn)"},
};
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kBannerLayer = "HouseBanner";
constexpr const char* kInterstitialLayer = "HouseInterstitial";
// Screens the walker enters but does not press through: a run is played by the board's own
// tests, and its only way out is the pause pop-up, which the walker does visit.
const std::set<std::string> kNotPressed = {"MainGame", "OnlineMainGame"};

struct WalkKey {
  host::Key key;
  const char* name;
};
// The keys a player tries on a screen besides Escape: focus moves, then a press of what is
// focused. Each is pressed once a scene; what it leads to is walked like a button's.
constexpr WalkKey kScreenKeys[] = {{host::Key::Tab, "Tab"},    {host::Key::Down, "Down"},
                                   {host::Key::Up, "Up"},      {host::Key::Right, "Right"},
                                   {host::Key::Left, "Left"},  {host::Key::Return, "Enter"},
                                   {host::Key::Space, "Space"}};
// The default lane keys, pressed on a board before its run is played.
constexpr WalkKey kLaneKeys[] = {
    {host::Key::D, "D"}, {host::Key::F, "F"}, {host::Key::J, "J"}, {host::Key::K, "K"}};
constexpr const char* kKeyPrefix = "[key ";

std::string KeyStep(const WalkKey& k) {
  return std::string(kKeyPrefix) + k.name + "]";
}

// The key a path step names, or nullptr for a button's step.
const WalkKey* StepKey(const std::string& step) {
  for (const WalkKey& k : kScreenKeys) {
    if (step == KeyStep(k)) return &k;
  }
  for (const WalkKey& k : kLaneKeys) {
    if (step == KeyStep(k)) return &k;
  }
  return nullptr;
}

host::GameObject* UiRoot() {
  return host::SceneStack::HasInstance() ? host::SceneStack::Instance().uiRoot() : nullptr;
}

// The child of the interface root that `object` hangs under: its scene (or layer).
const host::GameObject* SceneOf(const host::GameObject* object) {
  const host::GameObject* root = UiRoot();
  while (object != nullptr && object->parent() != root) object = object->parent();
  return object;
}

// A full-screen ad covers everything, pop-ups included, without being on the scene stack: the
// walk treats it as the scene on top while it shows.
bool InterstitialShown() {
  host::GameObject* root =
      host::SceneStack::HasInstance() ? host::SceneStack::Instance().uiRoot() : nullptr;
  if (root == nullptr) return false;
  for (host::GameObject* layer : root->children()) {
    if (layer->name() == kInterstitialLayer && layer->activeInHierarchy()) return true;
  }
  return false;
}

std::string TopScene() {
  if (!host::SceneStack::HasInstance()) return "";
  if (InterstitialShown()) return kInterstitialLayer;
  return host::SceneStack::Instance().topScene();
}

bool Loading() {
  return host::SceneStack::HasInstance() && host::SceneStack::Instance().loadingCount() > 0;
}

host::Camera* UiCamera() {
  host::GameObject* root = UiRoot();
  auto* ui = root != nullptr ? root->GetComponent<host::UIRoot>() : nullptr;
  return ui != nullptr ? ui->camera() : nullptr;
}

host::Vec2 ScreenCentre(const host::Widget& widget) {
  const host::WorldRect r = widget.worldRect();
  const host::Vec3 p =
      UiCamera()->WorldToScreenPoint({(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f, 0.0f});
  return {p.x, p.y};
}

host::PointerHandler* Clickable(host::GameObject& object) {
  if (auto* b = object.GetComponent<host::Button>(); b != nullptr && b->enabled()) {
    return b->interactable ? static_cast<host::PointerHandler*>(b) : nullptr;
  }
  if (auto* t = object.GetComponent<host::Toggle>(); t != nullptr && t->enabled()) {
    // The chosen tab of a group cannot be unchosen: a tap on it is not a press.
    if (t->group() != nullptr && t->isOn()) return nullptr;
    return t->interactable ? static_cast<host::PointerHandler*>(t) : nullptr;
  }
  return nullptr;
}

bool HasClickable(host::GameObject& object) {
  return object.GetComponent<host::Button>() != nullptr ||
         object.GetComponent<host::Toggle>() != nullptr;
}

std::string FirstText(host::GameObject& object) {
  if (!object.activeInHierarchy()) return {};
  if (auto* label = object.GetComponent<host::Label>();
      label != nullptr && !label->text().empty()) {
    return label->text();
  }
  for (host::GameObject* child : object.children()) {
    if (auto text = FirstText(*child); !text.empty()) return text;
  }
  return {};
}

std::string PathUnder(const host::GameObject* object, const host::GameObject* scene) {
  std::string path;
  for (; object != nullptr && object != scene; object = object->parent()) {
    path = path.empty() ? object->name() : object->name() + "/" + path;
  }
  return path;
}

// A key without its #n, so the rows of one list count as one kind.
std::string RowKind(const std::string& key) {
  std::string out;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] == '#') {
      while (i + 1 < key.size() && key[i + 1] != '/') ++i;
      continue;
    }
    out += key[i];
  }
  return out;
}

void Collect(host::GameObject& object, std::vector<host::GameObject*>& out) {
  if (!object.activeInHierarchy()) return;
  out.push_back(&object);
  for (host::GameObject* child : object.children()) Collect(*child, out);
}

std::uint64_t Mix(std::uint64_t h, const std::string& s) {
  for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return (h ^ 0xff) * 1099511628211ull;
}

bool HasLetter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (static_cast<unsigned char>(c) >= 0x80);
  });
}

int gUrlsOpened = 0;
int gQuitsAsked = 0;

bool InScrollList(const host::GameObject& object) {
  for (const host::GameObject* o = object.parent(); o != nullptr; o = o->parent()) {
    if (o->GetComponent<host::ScrollView>() != nullptr) return true;
  }
  return false;
}

// The lines the game server's client writes when a request fails, as it must when no server is
// set: expected of an offline walk, a fault of one with a server.
bool ServerOffLine(const std::string& text) {
  for (const char* fragment :
       {"The game server is off", "Lay du lieu cache", "GetGlobalRankingData data"}) {
    if (text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

void ScreenWalker::Walk(std::filesystem::path mapFile, Limits limits) {
  mapFile_ = std::move(mapFile);
  limits_ = limits;
  serverSet_ = GlobalService::IsOnline();
  log_ = std::make_unique<host::LogCapture>();
  // A Quit button is pressed like any other: its request is counted and the game goes on.
  host::Engine::Get().quitHeld = [] {
    ++gQuitsAsked;
    host::Log::Info("Walker: the game would quit here");
    return true;
  };
  // Pages outside the game are counted, never opened: a walk starts no browser.
  host::Platform::SetUrlOpener([](std::string_view url) {
    ++gUrlsOpened;
    host::Log::Info("Walker: the page " + std::string(url) + " would open");
    return true;
  });
}

void ScreenWalker::Start() {
  StartCoroutine(Run());
}

void ScreenWalker::Failure(const std::string& scene, const std::string& what,
                           const std::string& why) {
  const std::string line = scene + " / " + what + ": " + why;
  failures_.push_back(line);
  host::Log::Info("Walker found: " + line);
}

ScreenWalker::Snapshot ScreenWalker::Take() const {
  Snapshot s;
  s.top = TopScene();
  if (host::SceneStack::HasInstance()) {
    s.screen = host::SceneStack::Instance().currentScreen();
    s.popups = host::SceneStack::Instance().popupCount();
  }
  s.settings = host::Settings::Dump();
  if (host::AnalyticsService::HasInstance()) {
    s.events = host::AnalyticsService::Instance().recordedEvents();
  }
  s.requests = host::net::HttpClient::StartedCount();
  s.urls = gUrlsOpened;
  s.quits = gQuitsAsked;
  std::uint64_t h = 1469598103934665603ull;
  std::vector<host::GameObject*> shown;
  if (host::GameObject* root = UiRoot()) Collect(*root, shown);
  for (host::GameObject* o : shown) {
    h = Mix(h, o->name());
    if (auto* label = o->GetComponent<host::Label>()) h = Mix(h, label->text());
    if (auto* t = o->GetComponent<host::Toggle>()) h = Mix(h, t->isOn() ? "on" : "off");
  }
  s.look = h;
  return s;
}

std::string ScreenWalker::Outcome(const Snapshot& before, const Snapshot& after) const {
  if (before.top == kInterstitialLayer && after.top != before.top) return "closed";
  if (after.screen != before.screen) return "screen";
  if (after.popups > before.popups || (after.top != before.top && after.popups == before.popups)) {
    return "pop-up";
  }
  if (after.popups < before.popups) return "closed";
  if (after.quits != before.quits) return "quit";
  if (after.urls != before.urls) return "page";
  if (after.requests != before.requests) return "request";
  if (after.settings != before.settings) return "setting";
  if (after.events != before.events) return "event";
  if (after.look != before.look) return "changed";
  return "";
}

std::vector<ScreenWalker::Target> ScreenWalker::Targets(const std::string& scene) const {
  std::vector<Target> out;
  host::GameObject* root = UiRoot();
  if (root == nullptr || UiCamera() == nullptr || !host::UISystem::HasInstance()) return out;
  const bool popup = host::SceneStack::Instance().popupCount() > 0 || scene == kInterstitialLayer;
  std::map<std::string, int> seen;
  for (host::GameObject* layer : root->children()) {
    const std::string& name = layer->name();
    // A screen shares the window with the menu's bars and the banner; a pop-up owns it.
    const bool mine = name == scene || (!popup && (name == kMenuScene || name == kBannerLayer));
    if (!mine || !layer->activeInHierarchy()) continue;
    std::vector<host::GameObject*> objects;
    Collect(*layer, objects);
    for (host::GameObject* o : objects) {
      if (!HasClickable(*o)) continue;
      host::PointerHandler* handler = Clickable(*o);
      auto* widget = o->GetComponent<host::Widget>();
      if (handler == nullptr || widget == nullptr) continue;
      // Only what a tap at its centre reaches: not scrolled away, not under something else.
      if (host::UISystem::Instance().HandlerAt(ScreenCentre(*widget)) != handler) continue;
      std::string key = (name == scene ? "" : name + ":") + PathUnder(o, layer);
      if (const int n = seen[key]++; n > 0) key += "#" + std::to_string(n);
      std::string caption = FirstText(*o);
      out.push_back({o, key, caption.empty() ? o->name() : caption});
    }
  }
  return out;
}

host::Routine ScreenWalker::Tap(host::GameObject* object) {
  auto* widget = object->GetComponent<host::Widget>();
  if (widget == nullptr || UiCamera() == nullptr) co_return;
  const host::Vec2 at = ScreenCentre(*widget);
  host::Input::InjectTouchBegin(kFinger, at);
  co_await host::NextFrame{};
  host::Input::InjectTouchEnd(kFinger, at);
  co_await host::NextFrame{};
  ++presses_;
}

host::Routine ScreenWalker::PressKey(int key) {
  host::Input::InjectKey(static_cast<host::Key>(key), true);
  co_await host::NextFrame{};
  host::Input::InjectKey(static_cast<host::Key>(key), false);
  co_await host::NextFrame{};
  ++presses_;
}

host::Routine ScreenWalker::WaitRun(std::string scene) {
  float waited = 0.0f;
  while (TopScene() == scene && waited < kRunLimit) {
    co_await host::WaitForSeconds{0.5f};
    waited += 0.5f;
  }
  co_await Settle();
}

host::Routine ScreenWalker::Settle() {
  co_await host::WaitForSeconds{limits_.settleSeconds};
  float waited = 0.0f;
  while (Loading() && waited < kLoadingLimit) {
    co_await host::WaitForSeconds{0.25f};
    waited += 0.25f;
  }
  // A pop-up's fade, or a screen's opening move, is over before anything is judged.
  co_await host::WaitForSeconds{0.2f};
}

void ScreenWalker::CheckLog(const std::string& scene, const std::string& what) {
  const auto lines = log_->Lines();
  for (std::size_t i = logSeen_; i < lines.size(); ++i) {
    const auto& line = lines[i];
    if (line.level < host::LogLevel::Warning) continue;
    if (line.level == host::LogLevel::Warning &&
        offline_.count(GetName(Scenes::SplashScreen) + "\t" + line.text) != 0) {
      continue;
    }
    // Without a window nothing is drawn, so a picture of it cannot be taken: expected of a
    // headless walk, listed with the offline lines.
    const bool drawn = host::Renderer::HasInstance() && host::Renderer::Instance().IsOpen();
    if (!drawn && line.text.find("nothing is drawn") != std::string::npos) {
      offline_.insert(scene + "\t" + line.text);
      continue;
    }
    if (!serverSet_ && ServerOffLine(line.text)) {
      offline_.insert(scene + "\t" + line.text);
      continue;
    }
    Failure(scene, what,
            std::string("logged ") +
                (line.level == host::LogLevel::Error ? "an error" : "a warning") + ": " +
                line.text);
  }
  logSeen_ = lines.size();
}

void ScreenWalker::CheckTexts(const std::string& scene) {
  host::GameObject* root = UiRoot();
  if (root == nullptr) return;
  std::vector<host::GameObject*> objects;
  for (host::GameObject* layer : root->children()) {
    if (layer->name() == scene) Collect(*layer, objects);
  }
  // A text the player sees that is neither the table's (in the current language) nor the
  // game's data was written into the code: it stays in one language whatever the player chose.
  host::Localization& table = host::Localization::Instance();
  const host::TextAudit audit = JourneyScript::GameTexts();
  for (host::GameObject* o : objects) {
    auto* label = o->GetComponent<host::Label>();
    if (label == nullptr || !label->enabled() || label->color.a <= 0.0f || label->data()) continue;
    const std::string& text = label->text();
    if (!HasLetter(text)) continue;
    std::string why;
    if (label->localised() && !table.Exists(label->key())) {
      why = "shows the raw key " + label->key();
    } else if (!label->localised() && !audit.FromTable(text)) {
      why = "is not from the localisation table (" + table.language() + ")";
    }
    if (why.empty()) continue;
    if (literalTexts_.insert(scene + "\t" + text).second) {
      Failure(scene, PathUnder(o, SceneOf(o)) + " \"" + text + "\"", why);
    }
  }
  // A button of the scene that a tap at its centre cannot reach, because a bar, the banner or
  // anything outside the scene lies over it, is lost to the player. Rows of a scrolling list
  // pass under the bars by design and are left out.
  std::vector<host::GameObject*> all;
  for (host::GameObject* layer : root->children()) {
    if (layer->name() == scene) Collect(*layer, all);
  }
  for (host::GameObject* o : all) {
    host::PointerHandler* handler = Clickable(*o);
    auto* widget = o->GetComponent<host::Widget>();
    if (handler == nullptr || widget == nullptr || InScrollList(*o)) continue;
    const host::Vec2 at = ScreenCentre(*widget);
    if (at.x < 0 || at.y < 0 || at.x > static_cast<float>(host::Screen::width()) ||
        at.y > static_cast<float>(host::Screen::height())) {
      continue;
    }
    host::Widget* hit = host::UISystem::Instance().Raycast(at);
    if (hit == nullptr || host::UISystem::Instance().HandlerAt(at) == handler) continue;
    const host::GameObject* over = SceneOf(&hit->gameObject());
    if (over == nullptr || over->name() == scene) continue;  // the scene's own parts overlap
    const std::string what = PathUnder(o, SceneOf(o)) + " (" + FirstText(*o) + ")";
    if (underBars_.insert(scene + "\t" + what + "\tunder " + over->name()).second) {
      Failure(scene, what, "drawn under " + over->name() + ", which takes its taps");
    }
  }
}

// A full-screen ad is closed as a player closes it: with its close button, once that shows.
host::Routine ScreenWalker::CloseInterstitial() {
  for (int tries = 0; tries < 40 && InterstitialShown(); ++tries) {
    host::GameObject* close = nullptr;
    for (const Target& t : Targets(kInterstitialLayer)) {
      if (t.key == "Close") close = t.object;
    }
    if (close != nullptr) {
      co_await Tap(close);
      co_await Settle();
    } else {
      co_await host::WaitForSeconds{0.5f};
    }
  }
}

// Back to `scene` from the first one: the stack is cleared to the walk's first screen and the
// presses of `path` are made again.
host::Routine ScreenWalker::GoTo(const Path& path, std::string scene) {
  if (TopScene() == scene) co_return;
  co_await CloseInterstitial();
  if (TopScene() == scene) co_return;
  auto& stack = host::SceneStack::Instance();
  while (stack.popupCount() > 0) stack.Close(true);
  if (stack.currentScreen() != root_) {
    bool listed = false;
    for (int value = 1; value < static_cast<int>(Scenes::END); ++value) {
      if (SceneNames::GetSceneName(value) == root_) {
        SceneManager::Instance()->OpenScene(static_cast<Scenes>(value));
        listed = true;
      }
    }
    if (!listed) SceneManager::Instance()->OpenScreen(root_);
  }
  co_await Settle();
  // A pop-up the start-up showed over the first screen is opened again by its name.
  if (path.empty() && TopScene() != scene && stack.KindOf(scene) == host::SceneKind::Popup) {
    stack.PushPopup(scene);
    co_await Settle();
  }
  goToStop_.clear();
  for (const auto& [at, key] : path) {
    // A full-screen ad the first way showed need not show again; when it does, it is closed.
    if (at == kInterstitialLayer) {
      co_await CloseInterstitial();
      continue;
    }
    // A pop-up that shows on its own (once, or after some runs) is closed on the way back.
    for (int closed = 0; closed < 3 && TopScene() != at && stack.popupCount() > 0 &&
                         stack.KindOf(TopScene()) == host::SceneKind::Popup;
         ++closed) {
      stack.Close(true);
      co_await Settle();
    }
    if (TopScene() != at) {
      goToStop_ = "on the way, " + TopScene() + " was on top instead of " + at;
      break;
    }
    if (key == kEscapeStep) {
      co_await PressKey(static_cast<int>(host::Key::Escape));
      co_await Settle();
      continue;
    }
    if (key == kRunEnds) {
      co_await WaitRun(at);
      co_await Settle();
      continue;
    }
    if (const WalkKey* k = StepKey(key)) {
      co_await PressKey(static_cast<int>(k->key));
      co_await Settle();
      continue;
    }
    host::GameObject* object = nullptr;
    for (const Target& t : Targets(at)) {
      if (t.key == key) object = t.object;
    }
    if (object == nullptr) {
      goToStop_ = "on the way, " + at + " had no " + key;
      break;
    }
    co_await Tap(object);
    co_await Settle();
  }
  logSeen_ = log_->Lines().size();  // the way back is not what is judged
}

// Escape on `from` (opened from `to`) must lead somewhere: a screen where Escape does nothing
// holds the player.
host::Routine ScreenWalker::CheckBack(Path path, std::string from, std::string to, int depth) {
  if (TopScene() != from || from == root_) co_return;
  const Snapshot before = Take();
  co_await PressKey(static_cast<int>(host::Key::Escape));
  co_await Settle();
  const Snapshot after = Take();
  CheckLog(from, "Escape");
  const std::string outcome = Outcome(before, after);
  edges_.push_back({from, "[Escape]", outcome.empty() ? "nothing" : outcome, after.top});
  if (after.top == from) {
    // A run pauses on Escape; anything else that stays on top holds the player.
    if (outcome != "pop-up" && outcome != "changed") {
      Failure(from, "Escape", "nothing happened: a dead end (opened from " + to + ")");
    }
    co_return;
  }
  // Leaving may show something new on its own (a question after a few runs): it is walked.
  if (after.top.empty() || after.top == to || visited_.count(after.top) != 0 ||
      depth >= limits_.maxDepth) {
    co_return;
  }
  path.emplace_back(from, kEscapeStep);
  co_await Explore(path, depth + 1);
}

host::Routine ScreenWalker::Explore(Path path, int depth) {
  const std::string scene = TopScene();
  visited_.insert(scene);
  CheckTexts(scene);
  if (kNotPressed.count(scene) != 0) {
    // A run: the test player, when the game has one, plays it to its end, and what follows
    // (the continue offer, the results) is walked. Without one the run waits for its start
    // tile, and Escape, checked by the caller, pauses it. The lane keys are pressed first, as
    // a player tries them; the run may end at once on a wrong lane, which is walked the same.
    for (const WalkKey& k : kLaneKeys) {
      if (TopScene() != scene || presses_ >= limits_.maxPresses) break;
      co_await PressAndFollow(path, depth, scene, static_cast<int>(k.key), KeyStep(k));
    }
    co_await WaitRun(scene);
    const std::string after = TopScene();
    if (after == scene || after.empty()) co_return;
    edges_.push_back({scene, kRunEnds, after == root_ ? "screen" : "ended", after});
    if (visited_.count(after) == 0 && depth < limits_.maxDepth) {
      Path deeper = path;
      deeper.emplace_back(scene, kRunEnds);
      co_await Explore(deeper, depth + 1);
    }
    co_return;
  }
  if (scene == kInterstitialLayer) {
    // Its close button shows after a few seconds; the walk waits for it, as a player does.
    auto hasClose = [this] {
      for (const Target& t : Targets(kInterstitialLayer)) {
        if (t.key == "Close") return true;
      }
      return false;
    };
    for (float waited = 0.0f; TopScene() == scene && !hasClose() && waited < 10.0f;
         waited += 0.25f) {
      co_await host::WaitForSeconds{0.25f};
    }
  }
  int pressedHere = 0;
  while (presses_ < limits_.maxPresses && pressedHere < limits_.maxPerScene) {
    // A full-screen ad shows once a time: what it has left unpressed waits for its next showing.
    if (TopScene() != scene && scene == kInterstitialLayer) co_return;
    if (TopScene() != scene) co_await GoTo(path, scene);
    if (TopScene() != scene) {
      Failure(scene, "the way back",
              "could not get back to it after its last press (" + goToStop_ + ")");
      co_return;
    }
    Target next;
    for (const Target& t : Targets(scene)) {
      const std::string id = scene + "\t" + t.key;
      if (pressed_.count(id) != 0) continue;
      // The menu's bars are the same on every screen: each bar button is pressed once.
      if (t.key.find(':') != std::string::npos && pressed_.count("*\t" + t.key) != 0) continue;
      if (rowKinds_[scene + "\t" + RowKind(t.key)] >= limits_.maxPerRowKind) {
        pressed_.insert(id);
        continue;
      }
      next = t;
      break;
    }
    if (next.object == nullptr) break;
    co_await PressTarget(path, depth, scene, next);
    ++pressedHere;
  }
  // The keys, once each, from the scene as it stands after its buttons.
  for (const WalkKey& k : kScreenKeys) {
    if (presses_ >= limits_.maxPresses) break;
    if (TopScene() != scene && scene == kInterstitialLayer) co_return;
    if (TopScene() != scene) co_await GoTo(path, scene);
    if (TopScene() != scene) {
      Failure(scene, "the way back",
              "could not get back to it before its keys (" + goToStop_ + ")");
      co_return;
    }
    co_await PressAndFollow(path, depth, scene, static_cast<int>(k.key), KeyStep(k));
  }
}

// A key on `scene`: what it does is mapped, a scene it opens is walked. A key with nothing
// behind it is no fault (not every key means something on every screen); a warning it logs is.
host::Routine ScreenWalker::PressAndFollow(Path path, int depth, std::string scene, int key,
                                           std::string step) {
  if (!pressed_.insert(scene + "\t" + step).second) co_return;
  logSeen_ = log_->Lines().size();
  const Snapshot before = Take();
  co_await PressKey(key);
  co_await Settle();
  const Snapshot after = Take();
  CheckLog(scene, step);
  const std::string outcome = Outcome(before, after);
  edges_.push_back({scene, step, outcome.empty() ? "nothing" : outcome, after.top});
  co_await Follow(path, depth, scene, step, outcome, after.top);
}

// After a press on `scene` left `top` on top: a newly opened scene is walked, then Escape is
// tried on it.
host::Routine ScreenWalker::Follow(Path path, int depth, std::string scene, std::string step,
                                   std::string outcome, std::string top) {
  // A closed pop-up reveals a scene the walk came through; only what opened is walked, and a
  // scene first seen under something that closed (a result screen under its full-screen ad).
  const bool revealedNew = outcome == "closed" && visited_.count(top) == 0;
  if (top == scene || top.empty() || (outcome == "closed" && !revealedNew)) co_return;
  Path deeper = path;
  deeper.emplace_back(scene, step);
  // Every run is waited out (each may end somewhere new); other scenes are walked once.
  const bool run = kNotPressed.count(top) != 0;
  if ((run || visited_.count(top) == 0) && depth < limits_.maxDepth) {
    co_await Explore(deeper, depth + 1);
    // A run is not played again only to press Escape on it.
    if (TopScene() != top && !run) co_await GoTo(deeper, top);
  }
  co_await CheckBack(deeper, top, scene, depth + 1);
}

host::Routine ScreenWalker::PressTarget(Path path, int depth, std::string scene, Target next) {
  {
    pressed_.insert(scene + "\t" + next.key);
    // The menu's bars are a scene of their own, shown with the screens: reached by their buttons.
    if (next.key.rfind(std::string(kMenuScene) + ":", 0) == 0 &&
        visited_.insert(kMenuScene).second) {
      CheckTexts(kMenuScene);
    }
    if (next.key.find(':') != std::string::npos) pressed_.insert("*\t" + next.key);
    ++rowKinds_[scene + "\t" + RowKind(next.key)];
    const std::string what = next.key + " (" + next.caption + ")";
    logSeen_ = log_->Lines().size();
    const Snapshot before = Take();
    co_await Tap(next.object);
    co_await Settle();
    const Snapshot after = Take();
    CheckLog(scene, what);
    const std::string outcome = Outcome(before, after);
    edges_.push_back({scene, what, outcome.empty() ? "nothing" : outcome, after.top});
    if (outcome.empty()) Failure(scene, what, "the press did nothing visible");
    co_await Follow(path, depth, scene, next.key, outcome, after.top);
  }
}

// The start as a player sees it: the splash, then on a first start the welcome screen, whose
// one button plays the tutorial; the walk proper starts where the tutorial leaves the player.
host::Routine ScreenWalker::FirstStart() {
  const std::string splash = GetName(Scenes::SplashScreen);
  co_await host::WaitUntil{[] { return !TopScene().empty(); }};
  if (TopScene() == splash) {
    visited_.insert(splash);
    CheckTexts(splash);
  }
  // A captureless wait: a lambda's captures in a co_await expression do not outlive it here.
  co_await host::WaitUntil{[] {
    const std::string top = TopScene();
    return !top.empty() && top != GetName(Scenes::SplashScreen) && !Loading();
  }};
  co_await Settle();
  if (visited_.count(splash) != 0) edges_.push_back({splash, kStartUpEnds, "screen", TopScene()});
  // The start-up notes a fresh installation's missing saves as warnings; they are listed, and
  // an error of the start-up fails the walk.
  const auto lines = log_->Lines();
  for (std::size_t i = logSeen_; i < lines.size(); ++i) {
    if (lines[i].level == host::LogLevel::Warning) offline_.insert(splash + "\t" + lines[i].text);
  }
  CheckLog(splash, kStartUpEnds);
  const std::string welcome = GetName(Scenes::OnBoarding);
  if (TopScene() != welcome) co_return;
  visited_.insert(welcome);
  CheckTexts(welcome);
  const std::vector<Target> targets = Targets(welcome);
  if (targets.empty()) {
    Failure(welcome, "its buttons", "none can be pressed: the first start ends here");
    co_return;
  }
  const Target& play = targets.front();
  const std::string what = play.key + " (" + play.caption + ")";
  const Snapshot before = Take();
  co_await Tap(play.object);
  co_await Settle();
  CheckLog(welcome, what);
  const Snapshot after = Take();
  const std::string outcome = Outcome(before, after);
  edges_.push_back({welcome, what, outcome.empty() ? "nothing" : outcome, after.top});
  if (outcome.empty()) Failure(welcome, what, "the press did nothing visible");
  // The tutorial is played by the test player; a real run of its song follows and waits for
  // its start tile, which the walk presses as a player would. Whatever that run ends on (the
  // continue offer, a full-screen ad, the results) is left as a player leaves it, until a menu
  // screen shows: the walk proper starts there.
  const std::string game = GetName(Scenes::MainGame);
  if (TopScene() != game) co_return;
  visited_.insert(game);
  auto tutorialOver = [this] {
    for (const auto& line : log_->Lines()) {
      if (line.text.find("Tutorial finished") != std::string::npos) return true;
    }
    return false;
  };
  for (float waited = 0.0f; TopScene() == game && !tutorialOver() && waited < kRunLimit;
       waited += 0.5f) {
    co_await host::WaitForSeconds{0.5f};
  }
  co_await Settle();
  edges_.push_back({game, "[the tutorial ends]", "changed", TopScene()});
  CheckLog(game, "the tutorial");
  co_await LeaveToMenu();
  // The walk proper starts from the home screen, reached by its tab as a player reaches it.
  co_await GoHome();
}

// What a run ends on (the continue offer, a full-screen ad, the results) is left as a player
// leaves it, until a menu screen shows; a run waiting for its start tile gets it.
host::Routine ScreenWalker::LeaveToMenu() {
  const std::string game = GetName(Scenes::MainGame);
  const std::set<std::string> notMenus = {
      game, GetName(Scenes::ResultUI), GetName(Scenes::OnBoarding), GetName(Scenes::SplashScreen)};
  for (int steps = 0; steps < 12; ++steps) {
    auto& stack = host::SceneStack::Instance();
    if (notMenus.count(stack.currentScreen()) == 0 && !InterstitialShown() &&
        (stack.popupCount() == 0 || notMenus.count(stack.currentScreen()) == 0)) {
      break;
    }
    const std::string top = TopScene();
    if (top == kInterstitialLayer) {
      co_await CloseInterstitial();
    } else if (top == game) {
      co_await PressKey(static_cast<int>(host::Key::Space));
      co_await WaitRun(game);
      edges_.push_back({game, kRunEnds, "ended", TopScene()});
    } else {
      co_await PressKey(static_cast<int>(host::Key::Escape));
      co_await Settle();
      edges_.push_back({top, kEscapeStep, "closed", TopScene()});
    }
    CheckLog(top, "leaving a run");
  }
}

// The home screen by its tab, from a screen with the menu bars.
host::Routine ScreenWalker::GoHome() {
  const std::string home = GetName(Scenes::HomeUI);
  auto& stack = host::SceneStack::Instance();
  if (stack.currentScreen() == home || stack.popupCount() > 0) co_return;
  const std::string from = TopScene();
  for (const Target& t : Targets(from)) {
    if (t.key.find("menu_tab_home") == std::string::npos) continue;
    co_await Tap(t.object);
    co_await Settle();
    edges_.push_back({from, t.key + " (" + t.caption + ")", "screen", TopScene()});
    CheckLog(from, t.key);
    break;
  }
}

// A pop-up that showed on its own, once (a question after some runs): walked as far as one
// showing allows. Its buttons are pressed in turn until one closes it; Escape closes it last.
host::Routine ScreenWalker::WalkShownOnce(std::string popup) {
  if (!visited_.insert(popup).second) {
    // Seen before: out of the way as a player puts it.
    co_await PressKey(static_cast<int>(host::Key::Escape));
    co_await Settle();
    co_return;
  }
  CheckTexts(popup);
  std::set<std::string> done;
  std::set<std::string> all;
  for (const Target& t : Targets(popup)) all.insert(t.key + " (" + t.caption + ")");
  for (int presses = 0; presses < limits_.maxPerScene && TopScene() == popup; ++presses) {
    Target next;
    for (const Target& t : Targets(popup)) {
      if (done.count(t.key) == 0) {
        next = t;
        break;
      }
    }
    if (next.object == nullptr) break;
    done.insert(next.key);
    const std::string what = next.key + " (" + next.caption + ")";
    all.erase(what);
    logSeen_ = log_->Lines().size();
    const Snapshot before = Take();
    co_await Tap(next.object);
    co_await Settle();
    const Snapshot after = Take();
    CheckLog(popup, what);
    const std::string outcome = Outcome(before, after);
    edges_.push_back({popup, what, outcome.empty() ? "nothing" : outcome, after.top});
    if (outcome.empty()) Failure(popup, what, "the press did nothing visible");
  }
  for (const std::string& left : all) shownOnce_.insert(popup + "\t" + left);
  if (TopScene() == popup) co_await CheckBack(Path(), popup, "itself", limits_.maxDepth);
  if (TopScene() == popup) host::SceneStack::Instance().Close(true);
  co_await Settle();
}

// The player's lives spent as a player spends them: a run of one of the first songs of the home
// list after another (a different song each of the first three times, which brings the
// questions that follow a few songs), until a tap on a song asks for lives instead.
host::Routine ScreenWalker::SpendLives() {
  const std::string home = GetName(Scenes::HomeUI);
  const std::string lives = GetName(Scenes::LivesPopup);
  auto& stack = host::SceneStack::Instance();
  for (int run = 0; run < kLivesRuns && visited_.count(lives) == 0; ++run) {
    co_await LeaveToMenu();
    for (int shown = 0; shown < 4 && stack.popupCount() > 0; ++shown) {
      co_await WalkShownOnce(TopScene());
    }
    // The song list, where a run's results lead, shows more songs than the home screen.
    auto songPlays = [this](const std::string& scene) {
      std::vector<Target> plays;
      for (const Target& t : Targets(scene)) {
        const std::string kind = RowKind(t.key);
        const std::string tail = "SongItem/Play";
        if (kind.size() >= tail.size() &&
            kind.compare(kind.size() - tail.size(), tail.size(), tail) == 0) {
          plays.push_back(t);
        }
      }
      return plays;
    };
    std::string from = TopScene();
    // The first tab of the song list holds the songs every player has.
    for (const Target& t : Targets(from)) {
      if (t.key == "Page/Tabs/Tab1") {
        co_await Tap(t.object);
        co_await Settle();
        break;
      }
    }
    std::vector<Target> plays = songPlays(from);
    if (plays.empty()) {
      co_await GoHome();
      for (int shown = 0; shown < 4 && stack.popupCount() > 0; ++shown) {
        co_await WalkShownOnce(TopScene());
      }
      from = TopScene();
      plays = songPlays(from);
    }
    if (plays.empty()) {
      Failure(from, "spending the lives", "no song can be played from it");
      co_return;
    }
    const Target& play = plays[static_cast<std::size_t>(std::min<int>(run, 2)) % plays.size()];
    const std::string what = play.key + " (" + play.caption + ")";
    logSeen_ = log_->Lines().size();
    co_await Tap(play.object);
    co_await Settle();
    CheckLog(from, what);
    const std::string top = TopScene();
    if (top != lives) edges_.push_back({from, what, top == from ? "nothing" : "screen", top});
    if (top == lives) {
      edges_.push_back({from, what + " [no lives left]", "pop-up", top});
      // The way back: the home screen's first song, with no lives left.
      co_await GoHome();
      root_ = home;
      const std::vector<Target> homePlays = songPlays(home);
      Path way;
      if (!homePlays.empty()) way.emplace_back(home, homePlays.front().key);
      co_await GoTo(way, lives);
      if (TopScene() == lives) {
        co_await Explore(way, 1);
        co_await CheckBack(way, lives, home, 1);
      }
      break;
    }
    if (top == kInterstitialLayer) co_await CloseInterstitial();
    if (TopScene() == GetName(Scenes::MainGame)) {
      co_await PressKey(static_cast<int>(host::Key::Space));
      co_await WaitRun(TopScene());
    }
  }
  if (visited_.count(lives) == 0) {
    Failure(lives, "spending the lives",
            "it did not show after " + std::to_string(kLivesRuns) + " runs");
  }
}

host::Routine ScreenWalker::Run() {
  // The walk begins once the start-up has shown its first screen and stopped loading.
  co_await FirstStart();
  co_await host::WaitUntil{[] {
    const std::string top = TopScene();
    return !top.empty() && top != GetName(Scenes::SplashScreen) && !Loading();
  }};
  co_await Settle();
  startSeconds_ = host::Engine::Get().clock().unscaledTime();
  auto& stack = host::SceneStack::Instance();
  root_ = stack.currentScreen();
  logSeen_ = log_->Lines().size();
  // Pop-ups the start-up put over the first screen are walked first, one by one; the screen
  // under them is walked after them, from an empty path.
  visited_.insert(root_);
  for (int shown = 0; stack.popupCount() > 0 && shown < 5; ++shown) {
    const std::string popup = TopScene();
    co_await Explore({}, 0);
    while (stack.popupCount() > 0 && TopScene() == popup) stack.Close(true);
    co_await Settle();
  }
  while (stack.popupCount() > 0) stack.Close(true);
  co_await Explore({}, 0);
  // A game with lives to spend: the pop-up that asks for more is reached as a player reaches it.
  if (stack.KindOf(GetName(Scenes::LivesPopup))) {
    root_ = GetName(Scenes::HomeUI);
    co_await SpendLives();
  }
  Finish();
}

void ScreenWalker::Finish() {
  finished_ = true;
  const double seconds = host::Engine::Get().clock().unscaledTime() - startSeconds_;
  std::set<std::string> buttons;
  int keys = 0;  // key presses, Escape's included
  for (const Edge& e : edges_) {
    if (e.button.rfind('[', 0) == 0) {
      if (e.button != kRunEnds) ++keys;
    } else {
      buttons.insert(e.scene + "\t" + e.button);
    }
  }
  std::ofstream out(mapFile_, std::ios::binary | std::ios::trunc);
  out << "# scene\tbutton\toutcome\ton top after\n";
  for (const Edge& e : edges_) {
    out << e.scene << '\t' << e.button << '\t' << e.outcome << '\t' << e.leadsTo << '\n';
  }
  out << "\n# scenes reached\n";
  for (const std::string& s : visited_) out << s << '\n';
  out << "\n# scenes registered but not reached by this walk (scene, why a player does not)\n";
  if (host::SceneStack::HasInstance()) {
    for (const std::string& s : host::SceneStack::Instance().Names()) {
      if (visited_.count(s) != 0) continue;
      const auto why = kOutOfReach.find(s);
      out << s << '\t' << (why != kOutOfReach.end() ? why->second : "not known") << '\n';
    }
  }
  out << "\n# buttons not pressed: their pop-up showed once and closed before them (scene, "
         "button)\n";
  for (const std::string& t : shownOnce_) out << t << '\n';
  out << "\n# texts from outside the localisation table and the game's data (scene, text)\n";
  for (const std::string& t : literalTexts_) out << t << '\n';
  out << "\n# buttons another layer lies over (scene, button, what)\n";
  for (const std::string& t : underBars_) out << t << '\n';
  out << "\n# lines expected of this walk: request failures with no game server set, pictures "
         "of a headless game, a fresh installation's start-up notes (scene, line)\n";
  for (const std::string& t : offline_) out << t << '\n';
  out << "\n# failures\n";
  for (const std::string& f : failures_) out << f << '\n';
  out << "\n# figures\nscreens " << visited_.size() << "\nbuttons " << buttons.size() << "\nkeys "
      << keys << "\npresses " << presses_ << "\ngame seconds " << seconds << '\n';
  const bool written = static_cast<bool>(out);
  out.close();
  std::printf(
      "walker: %zu screens and pop-ups, %zu buttons, %d keys, %d presses, %.0f s of game time, "
      "%zu failures; map in %s\n",
      visited_.size(), buttons.size(), keys, presses_, seconds, failures_.size(),
      mapFile_.string().c_str());
  for (const std::string& f : failures_) std::printf("walker failure: %s\n", f.c_str());
  std::fflush(stdout);
  if (!written) failures_.push_back("the map could not be written to " + mapFile_.string());
  host::Platform::SetUrlOpener({});
  host::Engine::Get().quitHeld = nullptr;
  host::Engine::Get().RequestQuit();
}

void ScreenWalker::GameEnded() {
  if (finished_) return;
  failures_.push_back("the game ended before the walk was done (on top: " + TopScene() + ")");
  std::printf("walker failure: %s\n", failures_.back().c_str());
  host::Platform::SetUrlOpener({});
  if (host::Engine::Exists()) host::Engine::Get().quitHeld = nullptr;
}
