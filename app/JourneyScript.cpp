// Plays a journey script through the running game.
#include "app/JourneyScript.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <utility>

#include "gameplay/KeyBindings.hpp"
#include "gameplay/SongCoverArt.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Camera.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/LanguageNames.hpp"
#include "host/ui/LayoutAudit.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/TextAudit.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/Widget.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"

namespace {

// Waits end after this much game time unless the step names its own limit.
constexpr float kDefaultWaitLimit = 120.0f;
// Much shorter than a scene's limit: "click Play" looks for its button on successive frames for 10
// s before the step fails. Both limits are compared with unscaled time, summed in Update.
constexpr float kDefaultClickLimit = 10.0f;
// Keys by the names scripts use.
struct NamedKey {
  std::string_view name;
  host::Key key;
};
// Parse checks names against this table and RunStep looks the key up in it again, so a new row
// here is enough to make a key usable in scripts.
constexpr NamedKey kKeys[] = {
    {"Enter", host::Key::Return},
    {"Escape", host::Key::Escape},
    {"Space", host::Key::Space},
    {"Tab", host::Key::Tab},
    {"Backspace", host::Key::Backspace},
    {"Left", host::Key::Left},
    {"Right", host::Key::Right},
    {"Up", host::Key::Up},
    {"Down", host::Key::Down},
    {"D", host::Key::D},
    {"F", host::Key::F},
    {"J", host::Key::J},
    {"K", host::Key::K},
};

// The match is exact, including case: "enter" finds nothing. The pointer leads into the constant
// table, so it stays valid for the whole run.
const NamedKey* FindKey(std::string_view name) {
  for (const auto& k : kKeys) {
    if (k.name == name) return &k;
  }
  return nullptr;
}

// The carriage return is stripped at the back, which lets a script with Windows line ends parse
// like any other. The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The number must fill the whole text: "30" passes, while "30s", an empty text and "5000" are
// refused. On a refusal `out` may already have been changed, so callers must not use it then.
bool ParseSeconds(std::string_view text, float& out) {
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && out >= 0.0f && out <= 3600.0f;
}

// "NAME within 30" → NAME and 30; the limit is optional.
bool SplitLimit(std::string_view argument, std::string& name, float& limit) {
  // The search runs from the back, so the last " within " is taken as the limit: "Stay within
  // reach within 5" gives "Stay within reach" and 5. A text that itself holds " within " therefore
  // needs a limit written after it.
  const auto at = argument.rfind(" within ");
  if (at == std::string_view::npos) {
    name = std::string(argument);
    // `limit` is left as it came in, which is how the caller's default survives.
    return true;
  }
  name = std::string(Trim(argument.substr(0, at)));
  // 8 is the length of " within ", spaces included.
  return ParseSeconds(Trim(argument.substr(at + 8)), limit);
}

// Whether the button shows the text: on its own label or on any active label under it.
bool ShowsText(host::GameObject& object, const std::string& text) {
  // A hidden branch ends the search here, so text on an inactive child does not make the button a
  // match.
  if (!object.activeInHierarchy()) return false;
  // By the text shown, or by the localisation key it shows (the same step in every language).
  if (auto* label = object.GetComponent<host::Label>();
      label != nullptr && (label->text() == text || (label->localised() && label->key() == text))) {
    return true;
  }
  for (host::GameObject* child : object.children()) {
    if (ShowsText(*child, text)) return true;
  }
  return false;
}

}  // namespace

// Turns each non-empty row into one step and stops at the first bad one, so a script with any
// fault yields no steps at all.
Result<std::vector<JourneyScript::Step>> JourneyScript::Parse(std::string_view text) {
  std::vector<Step> steps;
  int line = 0;
  while (!text.empty()) {
    // Counted before blank and comment rows are skipped, so the number in a message is the row's
    // number in the script.
    ++line;
    const auto nl = text.find('\n');
    std::string_view row = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    // The cut is made at the first '#' anywhere in the row, also inside an argument, so a text
    // containing '#' cannot be typed or clicked by a script.
    if (const auto hash = row.find('#'); hash != std::string_view::npos) row = row.substr(0, hash);
    row = Trim(row);
    if (row.empty()) continue;
    const auto space = row.find(' ');
    const std::string_view verb = row.substr(0, space);
    const std::string_view argument =
        space == std::string_view::npos ? std::string_view() : Trim(row.substr(space + 1));
    auto fail = [line](const std::string& why) {
      return Result<std::vector<Step>>::Fail("line " + std::to_string(line) + ": " + why);
    };
    Step step;
    step.line = line;
    if (verb == "wait-scene" || verb == "click") {
      step.verb = verb == "click" ? Verb::Click : Verb::WaitScene;
      // The default must be in place before SplitLimit, which overwrites it when the row names a
      // limit: "click Play" keeps 10 s, "click Play within 3" ends with 3.
      step.seconds = verb == "click" ? kDefaultClickLimit : kDefaultWaitLimit;
      if (!SplitLimit(argument, step.argument, step.seconds)) return fail("a bad time limit");
      if (step.argument.empty()) return fail(std::string(verb) + " needs a name");
    } else if (verb == "expect-scene" || verb == "type" || verb == "screenshot" || verb == "open") {
      step.verb = verb == "type"         ? Verb::Type
                  : verb == "screenshot" ? Verb::Screenshot
                  : verb == "open"       ? Verb::Open
                                         : Verb::ExpectScene;
      // The argument is kept whole here: " within " has no special meaning for these verbs, and a
      // typed text may contain it.
      step.argument = std::string(argument);
      if (step.argument.empty()) return fail(std::string(verb) + " needs an argument");
    } else if (verb == "wait") {
      step.verb = Verb::Wait;
      if (!ParseSeconds(argument, step.seconds)) return fail("wait needs seconds (0 to 3600)");
    } else if (verb == "key") {
      step.verb = Verb::Key;
      step.argument = std::string(argument);
      // Refusing an unknown name at this point is what allows RunStep to use FindKey's result
      // without a null check.
      if (FindKey(argument) == nullptr) return fail("no key named \"" + step.argument + "\"");
    } else if (verb == "quit") {
      step.verb = Verb::Quit;
    } else if (verb == "check-texts") {
      step.verb = Verb::CheckTexts;
    } else if (verb == "check-layout") {
      step.verb = Verb::CheckLayout;
    } else {
      return fail("unknown step \"" + std::string(verb) + "\"");
    }
    steps.push_back(std::move(step));
  }
  if (steps.empty()) return Result<std::vector<Step>>::Fail("the script has no step");
  return Result<std::vector<Step>>::Ok(std::move(steps));
}

Result<std::vector<JourneyScript::Step>> JourneyScript::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Result<std::vector<Step>>::Fail("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  auto steps = Parse(text.str());
  if (!steps) return Result<std::vector<Step>>::Fail(file.string() + ", " + steps.Error());
  return steps;
}

void JourneyScript::Play(std::vector<Step> steps) {
  steps_ = std::move(steps);
  next_ = 0;
  stepSeconds_ = 0.0f;
  failure_.clear();
}

// Empty when there is no scene stack, so it can be called for a message at any time, early
// start-up and shutdown included.
std::string JourneyScript::TopScene() {
  if (!host::SceneStack::HasInstance()) return {};
  return host::SceneStack::Instance().topScene();
}

// Keeps the reason in failure_ and asks the engine to quit. It does not leave the calling step:
// the caller still has to return.
void JourneyScript::Fail(const Step& step, const std::string& why) {
  failure_ = "journey step at line " + std::to_string(step.line) + " failed: " + why;
  host::Log::Error(failure_);
  host::Engine::Get().RequestQuit();
}

// Covers a game that stops while a step is still waiting: without this the run would end with no
// failure recorded. No quit is requested, since the game is already over.
void JourneyScript::GameEnded() {
  if (finished()) return;
  const Step& step = steps_[next_];
  failure_ = "journey step at line " + std::to_string(step.line) +
             " failed: the game ended before it was done (on top: " + TopScene() + ")";
  host::Log::Error(failure_);
}

void JourneyScript::Update() {
  if (finished()) return;
  // A pressed key goes up on the frame after it went down, as a real key press does.
  if (pendingKey_ != 0) {
    // The release comes before the next step runs, so two "key Enter" rows in succession give
    // down, then up and down again, and the second press is a new one.
    host::Input::InjectKey(static_cast<host::Key>(pendingKey_), false);
    pendingKey_ = 0;
  }
  const Step& step = steps_[next_];
  // Time is added before the step is tried, so the current frame counts: with frames of 0.25 s,
  // "wait 1" ends on its fourth update.
  stepSeconds_ += host::Time::unscaledDeltaTime();
  // False means the same step is tried again on the next frame, with its time still running. One
  // call runs at most one step, so the game gets a frame between steps.
  if (!RunStep(step)) return;
  ++next_;
  stepSeconds_ = 0.0f;
  // Cleared with the step, or a second screenshot row would take the first one's request for its
  // own and write no picture.
  screenshotAsked_ = false;
  if (next_ >= steps_.size()) {
    host::Log::Info("Journey finished after " + std::to_string(steps_.size()) + " steps");
    host::Engine::Get().RequestQuit();
  }
}

// Returns true when the step is over and false when it needs another frame.
bool JourneyScript::RunStep(const Step& step) {
  const std::string top = TopScene();
  // The top scene can be a pop-up lying over the screen. Comparing with both names lets a step
  // name either one.
  const std::string screen =
      host::SceneStack::HasInstance() ? host::SceneStack::Instance().currentScreen() : "";
  switch (step.verb) {
    case Verb::WaitScene:
      // Tested before the time limit, so a scene that opens on the very frame the limit passes
      // still counts.
      if (top == step.argument || screen == step.argument) return true;
      if (stepSeconds_ > step.seconds) {
        Fail(step, step.argument + " did not open within " + std::to_string(step.seconds) +
                       " s (on top: " + (top.empty() ? "nothing" : top) + ")");
      }
      return false;
    case Verb::ExpectScene:
      // Looks once and does not wait; a scene that takes time to open needs a wait-scene row
      // first.
      if (top != step.argument && screen != step.argument) {
        Fail(step, "expected " + step.argument + ", on top is " + (top.empty() ? "nothing" : top));
      }
      return true;
    case Verb::Wait:
      return stepSeconds_ >= step.seconds;
    case Verb::Click:
      return ClickButton(step);
    case Verb::Key: {
      const auto key = FindKey(step.argument)->key;
      host::Input::InjectKey(key, true);
      // Remembered so that the next Update can release the key; 0 stands for no key held.
      pendingKey_ = static_cast<int>(key);
      return true;
    }
    case Verb::Type:
      host::Input::InjectText(step.argument);
      return true;
    case Verb::Screenshot: {
      if (!host::Renderer::HasInstance() || !host::Renderer::Instance().IsOpen()) {
        Fail(step, "nothing is drawn (run with --screenshot or a window)");
        return true;
      }
      // The picture is delivered by callback, so the step spans frames: the first pass asks, later
      // ones wait for screenshotDone_. That flag is cleared before asking, or the answer to an
      // earlier screenshot would end this step at once.
      if (!screenshotAsked_) {
        screenshotAsked_ = true;
        screenshotDone_ = false;
        // The callback writes into this object, so the object must still exist when the renderer
        // answers.
        host::Renderer::Instance().RequestScreenshot(step.argument, [this](const std::string& e) {
          screenshotResult_ = e;
          screenshotDone_ = true;
        });
        return false;
      }
      if (!screenshotDone_) return false;
      // An empty result means success; anything else is the reason for the failure.
      if (!screenshotResult_.empty()) Fail(step, screenshotResult_);
      return true;
    }
    case Verb::Open:
      Open(step);
      return true;
    case Verb::Quit:
      return true;
    case Verb::CheckTexts:
      CheckTexts(step);
      return true;
    case Verb::CheckLayout:
      CheckLayout(step);
      return true;
  }
  return true;
}

// Gathers the texts that may rightly appear without a localisation key and joins them to the
// current language's table. It is built anew for each check, so a language change between two
// steps is taken into account.
host::TextAudit JourneyScript::GameTexts() {
  host::Localization& texts = host::Localization::Instance();
  std::vector<std::string> data;
  // Without loaded song data the song names are simply left out of the list.
  if (const auto& songs = ConfigManager::Instance().configSongData) {
    for (const auto& song : songs->GetAllSong()) {
      if (!song) continue;
      data.push_back(song->songName);
      data.push_back(song->author);
      data.push_back(SongCoverArt::For(*song).letter);  // drawn on its cover
    }
  }
  data.emplace_back("Tiles");  // the game's name
  // Key and controller button names, as the keyboard layer names them (the keys' own labels).
  for (int code = 1; code < host::Input::kGamepadBase + host::Input::kGamepadButtons; ++code) {
    data.push_back(KeyBindings::CodeName(code));
  }
  // The language chooser names each language in its own language.
  for (const std::string& language : texts.languages()) {
    data.push_back(host::LanguageNames::OwnName(language));
  }
  return host::TextAudit(texts.CurrentTexts(), data);
}

// Every label drawn now: a key the table lacks shows as itself (a raw key), and a text that is
// not made of the table's texts was written into the code.
void JourneyScript::CheckTexts(const Step& step) {
  host::Localization& texts = host::Localization::Instance();
  const host::TextAudit audit = GameTexts();
  std::string wrong;
  int shown = 0;
  for (const auto& object : gameObject().world().objects()) {
    if (!object->activeInHierarchy()) continue;
    auto* label = object->GetComponent<host::Label>();
    // Leaves out labels that cannot be seen and those marked as data, whose text is not expected
    // in the table.
    if (label == nullptr || !label->enabled() || label->color.a <= 0.0f || label->data()) continue;
    const std::string text = label->text();
    if (text.empty()) continue;
    ++shown;
    std::string why;
    if (label->localised() && !texts.Exists(label->key())) {
      why = "raw key";
    } else if (!label->localised() && !audit.FromTable(text)) {
      why = "not from the table";
    }
    if (why.empty()) continue;
    if (!wrong.empty()) wrong += "; ";
    // Faults are collected over all labels before the step fails, so one run names them all, each
    // with its object and reason.
    wrong += "\"" + text + "\" (" + object->name() + ", " + why + ")";
  }
  host::Log::Info("Checked " + std::to_string(shown) + " texts on " + TopScene() + " in " +
                  texts.language());
  if (!wrong.empty())
    Fail(step, "texts on " + TopScene() + " in " + texts.language() + ": " + wrong);
}

namespace {

// The active object named `name` directly under `parent`, or nullptr.
host::GameObject* Child(host::GameObject* parent, std::string_view name) {
  // Accepting a null parent lets calls be nested, as in the banner lookup, where a missing outer
  // object ends in nullptr.
  if (parent == nullptr || !parent->activeInHierarchy()) return nullptr;
  for (host::GameObject* child : parent->children()) {
    if (child->name() == name && child->activeInHierarchy()) return child;
  }
  return nullptr;
}

}  // namespace

// The texts of the scene on top against each other and the window; a screen's also against the
// main menu's bars and the banner drawn over it. The bars' and the banner's own texts are checked
// with the screen's for size and the window.
void JourneyScript::CheckLayout(const Step& step) {
  auto& stack = host::SceneStack::Instance();
  host::GameObject* uiRoot = stack.uiRoot();
  auto* root = uiRoot != nullptr ? uiRoot->GetComponent<host::UIRoot>() : nullptr;
  host::SceneController* top = stack.Top();
  if (root == nullptr || root->camera() == nullptr || top == nullptr) {
    Fail(step, "there is no interface to check");
    return;
  }
  const host::LayoutAudit audit(root->worldRect(), root->camera()->PixelsPerUnit());
  std::vector<host::LayoutAudit::Cover> covers;
  std::vector<host::GameObject*> extras;
  // With a pop-up open, the bars and the banner are neither treated as covers nor checked
  // themselves.
  const bool popup = stack.popupCount() > 0;
  if (host::SceneController* menu = stack.menu(); menu != nullptr && !popup) {
    host::GameObject* menuRoot = &menu->gameObject();
    for (const char* bar : {"TopBar", "BottomBar"}) {
      host::GameObject* object = Child(menuRoot, bar);
      if (auto* w = object != nullptr ? object->GetComponent<host::Widget>() : nullptr) {
        covers.push_back({std::string("menu's ") + bar, w->worldRect()});
        extras.push_back(object);
      }
    }
  }
  if (host::GameObject* strip = Child(Child(uiRoot, "HouseBanner"), "Strip"); strip && !popup) {
    if (auto* w = strip->GetComponent<host::Widget>()) {
      covers.push_back({"banner", w->worldRect()});
      extras.push_back(strip);
    }
  }
  std::vector<std::string> faults = audit.Check(audit.Collect(top->gameObject()), covers);
  // The keyboard's mark on a list row: the chosen row is in sight, whole.
  for (const auto& object : gameObject().world().objects()) {
    // Found by object name alone: renaming the mark's object in a list would silently take its
    // rows out of this check.
    if (object->name() != "Selected" || !object->activeInHierarchy()) continue;
    // The row itself: the mark is a rim a little larger than it.
    auto* row =
        object->parent() != nullptr ? object->parent()->GetComponent<host::Widget>() : nullptr;
    if (row == nullptr) continue;
    const host::WorldRect rect = row->worldRect();
    host::WorldRect seen = rect;
    // Starts at the row and climbs to the root, cutting the visible part down at each clipping
    // ancestor. A row 100 high in a list that shows 60 of it is left with 60, less than 99, and is
    // reported.
    for (const host::GameObject* o = object->parent(); o != nullptr; o = o->parent()) {
      host::WorldRect clip;
      const auto* d = o->GetComponent<host::Drawable>();
      if (d != nullptr && d->ClipRect(clip)) seen = seen.Intersect(clip);
    }
    bool covered = false;
    // Overlaps of up to one unit are let through, as is a row clipped by up to one unit below, so
    // rounding at an edge is not a fault.
    for (const auto& cover : covers) covered = covered || seen.Intersect(cover.rect).height() > 1;
    if (seen.height() < rect.height() - 1.0f || covered) {
      faults.push_back("the keyboard's chosen row (" + object->parent()->name() +
                       ") is not wholly in sight");
    }
  }
  for (host::GameObject* extra : extras) {
    // Checked without covers: a bar compared with its own rectangle would count as covered by
    // itself.
    for (std::string& fault : audit.Check(audit.Collect(*extra), {})) {
      faults.push_back(std::move(fault));
    }
  }
  host::Log::Info("Checked the layout of " + TopScene());
  if (faults.empty()) return;
  std::string all;
  for (const std::string& fault : faults) all += (all.empty() ? "" : "; ") + fault;
  Fail(step, "layout of " + TopScene() + ": " + all);
}

// A screen opens through the scene manager, as a button's would; a pop-up goes on the stack.
void JourneyScript::Open(const Step& step) {
  auto& stack = host::SceneStack::Instance();
  const auto kind = stack.KindOf(step.argument);
  if (!kind) {
    Fail(step, "no scene named " + step.argument);
    return;
  }
  // Every kind other than Screen takes this path.
  if (*kind != host::SceneKind::Screen) {
    stack.PushPopup(step.argument);
    return;
  }
  // Screens in the game's list are opened by their enum value, so the name is searched for first;
  // the search starts at 1 and stops before END.
  for (int value = 1; value < static_cast<int>(Scenes::END); ++value) {
    if (SceneNames::GetSceneName(value) == step.argument) {
      SceneManager::Instance()->OpenScene(static_cast<Scenes>(value));
      return;
    }
  }
  SceneManager::Instance()->OpenScreen(step.argument);  // ours, outside the game's scene list
}

// Taps the centre of the topmost active, interactable button that shows the step's text: the
// finger goes down on one frame and up on the next, so the interface sees a real tap.
bool JourneyScript::ClickButton(const Step& step) {
  // The button is looked up afresh on each call, so one that appears late or moves between touch
  // and release is handled at its current place.
  auto& stack = host::SceneStack::Instance();
  host::GameObject* uiRoot = stack.uiRoot();
  auto* root = uiRoot != nullptr ? uiRoot->GetComponent<host::UIRoot>() : nullptr;
  if (root == nullptr || root->camera() == nullptr) {
    Fail(step, "there is no interface to click");
    return true;
  }
  host::Button* found = nullptr;
  for (const auto& object : gameObject().world().objects()) {
    if (!object->activeInHierarchy()) continue;
    auto* button = object->GetComponent<host::Button>();
    // A button that is shown but not yet interactable is passed over, so the step waits for it
    // until the limit.
    if (button == nullptr || !button->interactable || !button->enabled()) continue;
    if (ShowsText(*object, step.argument)) found = button;  // later objects sit on top
  }
  if (found == nullptr) {
    if (stepSeconds_ > step.seconds) {
      Fail(step, "no button \"" + step.argument + "\" within " + std::to_string(step.seconds) +
                     " s (on top: " + TopScene() + ")");
      return true;
    }
    return false;
  }
  auto* widget = found->gameObject().GetComponent<host::Widget>();
  if (widget == nullptr) {
    Fail(step, "the button \"" + step.argument + "\" has no rectangle");
    return true;
  }
  const host::WorldRect r = widget->worldRect();
  const host::Vec3 centre = root->camera()->WorldToScreenPoint(
      {(r.xMin + r.xMax) * 0.5f, (r.yMin + r.yMax) * 0.5f, 0.0f});
  constexpr int kFinger = 9;  // clear of the fingers a player or test player uses
  // The first call that finds the button puts the finger down and returns false to be called
  // again; the second lifts it and ends the step. Doing both in one call would put them in the
  // same frame.
  if (!touching_) {
    host::Input::InjectTouchBegin(kFinger, {centre.x, centre.y});
    touching_ = true;
    return false;
  }
  host::Input::InjectTouchEnd(kFinger, {centre.x, centre.y});
  touching_ = false;
  return true;
}
