// The demonstration screen's layout.
#include "menus/DemoScene.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Countdown.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"

namespace {

using host::Color;
using host::GameObject;
using host::Label;
using host::UISprite;
using host::Vec2;
using host::ui::Create;

// Text in the kit's ink colour with wrapping turned on. The default box is 500 wide, so it stays
// inside the 540-wide page; callers change colour or font on the returned label.
Label* Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos, float size,
            Vec2 box = {500, 40}) {
  Label* l = host::UiKit::Text(parent, name, text, pos, size, box, host::UiKit::kInk);
  l->wrap = true;
  return l;
}

// A plain white box with corner radius 0, meant as a starting point: callers then set a solid
// colour, gradient, rounded shape or picture on what it returns.
UISprite* Box(GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
  return host::UiKit::Rounded(parent, name, pos, size, Color::White(), 0.0f);
}

// An accent-coloured button; what it does is added by the caller through onClick.
host::Button* PillButton(GameObject* parent, const char* name, std::string_view caption, Vec2 pos,
                         Vec2 size) {
  return host::UiKit::Pill(parent, name, caption, pos, size, host::UiKit::kAccent, false, nullptr,
                           22.0f);
}

}  // namespace

// Collects possible content folders in order of preference and returns the first one's copy of the
// file. A folder that lacks the file does not end the search, so TILES_CONTENT_DIR may hold just a
// few replacements.
std::filesystem::path DemoScene::FindContentFile(const std::string& relative) {
  std::vector<std::filesystem::path> bases;
  // A variable set to nothing counts as unset; an empty base would make the candidate relative to
  // the working folder.
  if (const char* dir = std::getenv("TILES_CONTENT_DIR"); dir != nullptr && *dir != '\0') {
    bases.emplace_back(dir);
  }
  std::error_code ec;
  // The error-code form does not throw where /proc is absent; the folders around the executable
  // are then skipped.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // build-x/bin/tiles -> the source tree's content/ two levels up.
    for (auto p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) {
      // Nearest folder first, stopping before the root: /src/build-x/bin/tiles gives
      // /src/build-x/bin/content, /src/build-x/content and /src/content.
      bases.push_back(p / "content");
    }
  }
  bases.push_back(std::filesystem::current_path(ec) / "content");
  for (const auto& base : bases) {
    // `relative` must really be relative: joining an absolute path would drop the base.
    const auto candidate = base / relative;
    // Folders of that name do not count, and a missing file gives false through ec instead of an
    // exception.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

// Scene factory handed to the scene stack by RegisterDemoScene. The controller is added first
// because the tap handler and the fields for the label and progress bar need it while the page is
// built.
host::SceneController* DemoScene::Build(GameObject& root) {
  auto* c = root.AddComponent<DemoScene>();
  // Without the game's table the demo brings its own line, to show a key being looked up.
  if (!host::Localization::Instance().loaded()) {
    host::Localization::Instance().LoadCSV(
        "KEY,English,Japanese\n"
        "demo_hello,\"Localised: \"\"demo_hello\"\" from the table\","
        "\xE3\x83\xAD\xE3\x83\xBC\xE3\x82\xAB\xE3\x83\xA9\xE3\x82\xA4\xE3\x82\xBA\n");
  }
  auto* bg = Create<UISprite>(&root, "Background");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetGradient({0.10f, 0.12f, 0.22f, 1}, {0.04f, 0.04f, 0.08f, 1});
  // The background covers the whole window, so it is kept out of pointer hits.
  bg->raycastTarget = false;

  // The page is a fixed 540 x 960 column, centred in whatever the window gives.
  auto* page = Create<host::Widget>(&root, "Page");
  // Positions on the page count from its centre, so x runs from -270 to 270 and y from -480 to
  // 480. The title at 446 with a 50-high box reaches 471, just inside the top edge.
  page->size = {540, 960};
  page->AnchorPoint({0.5f, 0.5f}, {0, 0});
  GameObject* p = &page->gameObject();

  auto* title = Text(p, "Title", "Tiles \xE2\x80\x94 widget demo", {0, 446}, 36, {520, 50});
  title->color = {1.0f, 0.85f, 0.35f, 1.0f};
  Text(p, "Latin", "DejaVu Sans: The quick brown fox jumps", {0, 404}, 24);
  Text(p, "Japanese",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E: "
       "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF\xE4\xB8\x96\xE7\x95\x8C "
       "(fallback glyphs)",
       {0, 367}, 24);
  auto* wide = Text(
      p, "Cyrillic",
      "\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9: "
      "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80 (Arial resource)",
      {0, 330}, 24);
  wide->font = host::FontLibrary::Instance().LoadResource("Fonts/fontArial");
  // A localised label: the key's text from the loaded table, or the key itself without one.
  auto* localised = Text(p, "Localised", "", {0, 295}, 20);
  localised->SetKey("demo_hello");
  localised->color = {0.7f, 0.8f, 1.0f, 1.0f};

  // Shapes and a picture.
  auto* solid = Box(p, "Solid", {-180, 215}, {90, 90});
  solid->SetSolid({0.9f, 0.3f, 0.35f, 1});
  auto* gradient = Box(p, "Gradient", {-60, 215}, {90, 90});
  gradient->SetGradient({1.0f, 0.8f, 0.2f, 1}, {0.9f, 0.2f, 0.5f, 1});
  auto* rounded = Box(p, "Rounded", {60, 215}, {90, 90});
  rounded->SetRounded({0.3f, 0.85f, 0.5f, 1}, 22);
  auto* picture = Box(p, "Picture", {180, 215}, {90, 90});
  // The empty path is tested first, so SetImage runs only with a file that was found. A missing
  // file and a failed load both end in the grey square.
  if (const auto png = FindContentFile("ui/demo-note.png");
      png.empty() || !picture->SetImage(png)) {
    picture->SetSolid({0.4f, 0.4f, 0.4f, 1});
  }
  // Half-transparent overlap shows alpha blending.
  auto* glass = Box(p, "Glass", {0, 190}, {380, 30});
  glass->SetRounded({1, 1, 1, 0.35f}, 15);

  // Buttons.
  auto* tap = PillButton(p, "TapButton", "Tap me", {-130, 130}, {200, 60});
  c->clicksLabel = Text(p, "Clicks", "0 taps", {-130, 88}, 18, {200, 24});
  // The handler keeps the bare controller pointer, so the controller must live as long as the
  // button; both belong to the same root.
  tap->onClick.Add([c] {
    ++c->clicks;
    c->clicksLabel->SetText(std::to_string(c->clicks) + (c->clicks == 1 ? " tap" : " taps"));
  });
  auto* box = PillButton(p, "BoxButton", "Message box", {130, 130}, {200, 60});
  // Both answers carry empty actions, so choosing either changes nothing on this page.
  box->onClick.Add([] {
    SceneManager::Instance()->OpenPopup(
        Scenes::MessageBoxPopup,
        MessageBoxDataModel(
            "A pop-up over the demo. Close it with a button.", "Yes", [] {}, "No", [] {}));
  });

  // Toggles in a group (tabs).
  auto* tabs = root.world().CreateObject("Tabs", p);
  // Objects created straight through the world get the page's layer by hand; Content and Swatches
  // below do the same.
  tabs->layer = p->layer;
  tabs->localPosition = {0, 40, 0};
  auto* group = tabs->AddComponent<host::ToggleGroup>();
  auto* tabGrid = tabs->AddComponent<host::Grid>();
  // The grid spaces the tabs, which is why they are created at {0, 0}. Cells of 160 leave 10
  // between the 150-wide faces.
  tabGrid->cellWidth = 160;
  const char* names[] = {"Home", "Songs", "Settings"};
  for (int i = 0; i < 3; ++i) {
    auto* face = Box(tabs, names[i], {0, 0}, {150, 56});
    face->SetRounded({0.25f, 0.27f, 0.35f, 1}, 14);
    auto* on = Box(&face->gameObject(), "On", {0, -22}, {120, 6});
    on->SetRounded(host::UiKit::kAccent, 3);
    // The strip lies on top of the face, so it must not take the clicks meant for the toggle.
    on->raycastTarget = false;
    Text(&face->gameObject(), "Label", names[i], {0, 4}, 22, {140, 40});
    auto* toggle = face->gameObject().AddComponent<host::Toggle>();
    toggle->checkmark = &on->gameObject();
    toggle->SetGroup(group);
    // Only Home starts on (i == 0). The strip's active state is set to the same value directly, so
    // the first picture is right whatever Set does with the checkmark.
    toggle->Set(i == 0, false);
    on->gameObject().SetActive(i == 0);
  }

  // Progress bar, moved by a looping tween.
  c->progress = Create<host::ProgressBar>(p, "Progress");
  c->progress->size = {420, 18};
  c->progress->cornerRadius = 9;
  c->progress->gameObject().localPosition = {0, -20, 0};
  c->progress->SetValue(0.35f);
  host::ProgressBar* bar = c->progress;
  // The loop has no end, so the link to the bar's object is what stops it: without it the callback
  // would go on writing through `bar` after the bar is destroyed.
  host::Tweens()
      .FloatFromTo(0.0f, 1.0f, 4.0f, [bar](float v) { bar->SetValue(v); })
      .SetLoops(-1)
      .SetEase(host::Ease::Linear)
      .SetLink(&bar->gameObject());

  // Text field.
  auto* field = Create<host::TextInput>(p, "Field");
  field->size = {420, 52};
  field->gameObject().localPosition = {0, -75, 0};
  field->SetPlaceholder("Type here\xE2\x80\xA6");

  // Countdown and a pulsing label (alpha tween) in colour.
  auto* timer = Text(p, "Countdown", "", {-130, -125}, 26, {200, 36});
  // 342 seconds. The countdown sits on the label's own object, whose text starts empty.
  timer->gameObject().AddComponent<host::Countdown>()->Begin(5 * 60 + 42);
  auto* pulse = Text(p, "Pulse", "alpha + colour tween", {110, -125}, 20, {260, 36});
  host::UITween::Alpha(pulse, 0.25f, 1.2f).SetLoops(-1).SetEase(host::Ease::InOutSine);
  host::UITween::Colour(pulse, {1.0f, 0.5f, 0.3f, 1.0f}, 2.0f).SetLoops(-1);

  // A recycling list: 100 rows through a pool of 6.
  auto* view = Create<host::ScrollView>(p, "List");
  view->size = {440, 250};
  view->gameObject().localPosition = {0, -290, 0};
  auto* frame = Box(p, "ListFrame", {0, -290}, {448, 258});
  frame->SetRounded({1, 1, 1, 0.08f}, 10);
  frame->raycastTarget = false;
  // The frame is created after the list but belongs behind it, hence the lower order. It is 8
  // larger than the view each way, leaving a 4-wide border.
  frame->sortingOrder = -1;
  auto* content = root.world().CreateObject("Content", &view->gameObject());
  content->layer = p->layer;
  view->content = content;
  auto* wrap = content->AddComponent<host::WrapContent>();
  wrap->itemSize = 50;
  // Indices run downwards from 0 to -99, which makes the 100 rows.
  wrap->minIndex = -99;
  wrap->maxIndex = 0;
  // At 50 a row the 250-high view shows five whole rows, or parts of six while scrolling; the
  // seventh object is the spare that can move to the other end.
  for (int i = 0; i < 7; ++i) {
    auto* row = Box(content, "Row", {0, 0}, {430, 46});
    row->SetRounded({0.2f, 0.22f, 0.3f, 1}, 8);
    auto* label = Text(&row->gameObject(), "Label", "", {0, 0}, 20, {400, 40});
    label->align = host::HAlign::Left;
    row->gameObject().AddComponent<host::Button>();
  }
  // Row objects are reused, so the text is written anew for each index: 0 becomes "Row 1 of 100"
  // and -99 becomes "Row 100 of 100".
  wrap->onInitializeItem.Add([](GameObject* item, int, int index) {
    if (auto* label = item->GetComponentInChildren<Label>(true)) {
      label->SetText("Row " + std::to_string(-index + 1) + " of 100");
    }
  });

  // A grid of swatches.
  auto* swatches = root.world().CreateObject("Swatches", p);
  swatches->layer = p->layer;
  swatches->localPosition = {0, -448, 0};
  auto* grid = swatches->AddComponent<host::Grid>();
  grid->cellWidth = 56;
  for (int i = 0; i < 8; ++i) {
    auto* s = Box(swatches, "Swatch", {0, 0}, {46, 30});
    // Dividing by 8 and not 7 keeps the last swatch from repeating the first, as a hue of 1 would
    // equal 0.
    const float h = static_cast<float>(i) / 8.0f;
    // Three sine waves a third of a turn apart (2.1 of 6.28), each moved into 0 to 1. Swatch 0
    // gets about 0.5 red, 0.93 green and 0.06 blue.
    s->SetRounded({0.5f + 0.5f * std::sin(h * 6.28f), 0.5f + 0.5f * std::sin(h * 6.28f + 2.1f),
                   0.5f + 0.5f * std::sin(h * 6.28f + 4.2f), 1},
                  6);
    s->raycastTarget = false;
  }
  return c;
}

// Must run before anything opens the scene by the name "Demo".
void RegisterDemoScene() {
  host::SceneStack::Instance().Register("Demo", host::SceneKind::Screen, DemoScene::Build);
}
