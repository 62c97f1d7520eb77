// The board scene, assembled from code.
#include "gameplay/GameBoard.hpp"

#include "gameplay/BoardBackdrop.hpp"
#include "gameplay/BoardLabel.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/DepthMaskController.hpp"
#include "gameplay/DiamondEffectController.hpp"
#include "gameplay/GetReadyCue.hpp"
#include "gameplay/HitErrorMeter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/InfoTile.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/LineCenterGamePlay.hpp"
#include "gameplay/NoteTouchEffect.hpp"
#include "gameplay/PerfectControl.hpp"
#include "gameplay/RecordView.hpp"
#include "gameplay/RunSidePanels.hpp"
#include "gameplay/TileFactory.hpp"
#include "gameplay/TutorialScreenShot.hpp"
#include "host/core/Engine.hpp"
#include "host/physics/BoxCollider2D.hpp"
#include "host/physics/Camera.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/ui/Widget.hpp"

namespace {

// Owns the factory for as long as the board lives.
struct FactoryHolder : host::Component {
  std::unique_ptr<TileFactory> factory;
  KeyboardLanes lanes;
};

constexpr int kBackgroundLayer = 8;
// Height of the pre-run panel's middle on the screen (hud units, the score is at 820).
constexpr float kPanelY = 600.0f;

host::SpriteRenderer* Sprite(host::GameObject* parent, const char* name, host::Vec2 size,
                             host::Vec3 at, host::Color color, int order,
                             host::Vec2 pivot = {0.5f, 0.5f}) {
  host::GameObject* obj = host::CurrentWorld().CreateObject(name, parent);
  obj->localPosition = at;
  auto* s = obj->AddComponent<host::SpriteRenderer>();
  s->size = size;
  s->pivot = pivot;
  s->color = color;
  s->sortingOrder = order;
  return s;
}

BoardLabel* Label(host::GameObject* parent, const char* name, host::Vec3 at, float height,
                  host::Color color, int order = 40) {
  host::GameObject* obj = host::CurrentWorld().CreateObject(name, parent);
  obj->localPosition = at;
  auto* l = obj->AddComponent<BoardLabel>();
  l->worldHeight = height;
  l->color = color;
  l->sortingOrder = order;
  return l;
}

RecordView* AwardRow(host::GameObject* parent, const char* name, float y, host::Color on) {
  host::GameObject* row = host::CurrentWorld().CreateObject(name, parent);
  row->localPosition = {0.0f, y, 0.0f};
  auto* view = row->AddComponent<RecordView>();
  auto* backdrop = row->AddComponent<host::SpriteRenderer>();
  backdrop->size = {460.0f, 130.0f};
  backdrop->color = {0.0f, 0.0f, 0.0f, 0.0f};
  view->widget = backdrop;
  view->onColor = on;
  for (int i = 0; i < 3; ++i) {
    auto* icon = Sprite(row, "icon", {96.0f, 96.0f}, {0, 0, 0}, on, 45);
    icon->style.kind = host::ShapeKind::Rounded;
    icon->style.cornerRadius = 48.0f * TileFactory::kWorldPerBoardUnit;
    view->recordItem.push_back(icon);
  }
  row->SetActive(false);
  return view;
}

}  // namespace

GameBoard GameBoard::Build(TessaroSoundControl* sound) {
  host::World& world = host::CurrentWorld();
  GameBoard out;
  out.root = world.CreateObject("GameBoard");

  // Background camera and backdrop.
  host::GameObject* bgCamObj = world.CreateObject("BgCamera", out.root);
  bgCamObj->localPosition = {0.5625f, 0.0f, 0.0f};
  auto* bgCamera = bgCamObj->AddComponent<host::Camera>();
  bgCamera->orthographicSize = 1.0f;
  bgCamera->depth = -1;
  bgCamera->cullingMask = 1u << kBackgroundLayer;
  bgCamera->clearColor = true;
  bgCamera->backgroundColor = {0.02f, 0.02f, 0.05f, 1.0f};
  host::GameObject* backdrop = world.CreateObject("Backdrop", bgCamObj);
  backdrop->layer = kBackgroundLayer;
  auto* sky = backdrop->AddComponent<host::SpriteRenderer>();
  sky->size = {1.125f, 2.0f};  // the screen's size, set again for each screen shape
  sky->color = {0.20f, 0.12f, 0.38f, 1.0f};
  sky->style.kind = host::ShapeKind::Gradient;
  sky->style.gradientColor = {0.03f, 0.06f, 0.16f, 1.0f};
  auto* scenery = backdrop->AddComponent<BoardBackdrop>();
  scenery->sky = sky;
  out.backdrop = scenery;

  // The board (board units) and the camera that climbs it (camera units).
  host::GameObject* lineRoot = world.CreateObject("LineRoot", out.root);
  lineRoot->localScale = {TileFactory::kWorldPerBoardUnit, TileFactory::kWorldPerBoardUnit, 1.0f};
  host::GameObject* poolRoot = world.CreateObject("PoolRoot", out.root);
  poolRoot->SetActive(false);
  host::GameObject* cameraRoot = world.CreateObject("CameraRoot", out.root);
  cameraRoot->localPosition = {544.0f * TileFactory::kWorldPerBoardUnit, 0.0f, 0.0f};
  host::GameObject* camObj = world.CreateObject("NoteCamera", cameraRoot);
  camObj->tag = "MainCamera";
  auto* noteCamera = camObj->AddComponent<host::Camera>();
  noteCamera->orthographicSize = 1.0f;
  noteCamera->depth = 0;
  // The interface has its own camera: drawn through this one too, its widgets would come out at
  // board scale over the whole screen.
  noteCamera->cullingMask = ~((1u << kBackgroundLayer) | (1u << host::kUILayer));

  auto* holder = out.root->AddComponent<FactoryHolder>();
  holder->factory = std::make_unique<TileFactory>(poolRoot);
  TileFactory* factory = holder->factory.get();
  factory->cameraRoot = cameraRoot;
  factory->lineRoot = lineRoot;
  out.factory = factory;

  // Column lines drawn over the whole screen height, moving with the camera.
  host::GameObject* linesObj = world.CreateObject("ColumnLines", camObj);
  auto* lines = linesObj->AddComponent<LineCenterGamePlay>();
  for (int i = 1; i < 4; ++i) {
    auto* s = Sprite(linesObj, "line", {2.0f, 100000.0f},
                     {static_cast<float>(i * 272 - 544), 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.10f}, 1);
    lines->listSprite.push_back(s);
  }
  lines->ab1.color = {1.0f, 1.0f, 1.0f, 0.10f};
  lines->ab2.color = {0.7f, 0.8f, 1.0f, 0.16f};

  // Background collider: a touch on the board that hits no tile lands here.
  host::GameObject* ground = world.CreateObject("BoardBackground", camObj);
  ground->layer = InGameUIController::kBackgroundLayer;
  auto* groundBox = ground->AddComponent<host::BoxCollider2D>();
  groundBox->size = {1088.0f, 100000.0f};
  factory->backgroundCollider = ground;

  // Perfect line and its rating slots.
  host::GameObject* perfectRoot = world.CreateObject("PerfectRoot", camObj);
  host::GameObject* perfectImage = world.CreateObject("PerfectImage", perfectRoot);
  Sprite(perfectImage, "glow", {1088.0f, 10.0f}, {0, 0, 0}, {0.55f, 0.90f, 1.0f, 0.55f}, 30);
  HitErrorMeter::Attach(perfectRoot, 70.0f);
  auto* perfect = perfectRoot->AddComponent<PerfectControl>();
  for (int i = 0; i < 4; ++i) {
    host::GameObject* slot = world.CreateObject("PerfectEffect", perfectRoot);
    slot->localPosition = {0.0f, 330.0f, 0.0f};
    auto* effect = slot->AddComponent<PerfectEffect>();
    effect->caption = Label(slot, "word", {0, 0, 0}, 70.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 50);
    effect->lstSprite = {TilePicture{{}, {1, 1, 1, 1}}, TilePicture{{}, {1.0f, 0.45f, 0.45f, 1}},
                         TilePicture{{}, {0.55f, 1.0f, 0.6f, 1}},
                         TilePicture{{}, {1.0f, 0.9f, 0.3f, 1}}};
    effect->caption->color = {1, 1, 1, 1};
    perfect->lstPerfect.push_back(effect);
    slot->SetActive(false);
  }

  // Hold glow template.
  host::GameObject* glowObj = world.CreateObject("NoteTouchEffect", out.root);
  auto* glowSprite = glowObj->AddComponent<host::SpriteRenderer>();
  glowSprite->size = {0.26f, 0.26f};
  glowSprite->color = {0.6f, 0.95f, 1.0f, 0.85f};
  glowSprite->style.kind = host::ShapeKind::Rounded;
  glowSprite->style.cornerRadius = 0.13f;
  glowSprite->sortingOrder = 35;
  glowSprite->alpha = 0.0f;
  auto* glow = glowObj->AddComponent<NoteTouchEffect>();
  glow->spriteRenderer = glowSprite;

  // Score, award rows, banner and the pre-run panel, fixed on the screen.
  host::GameObject* hud = world.CreateObject("Hud", camObj);
  auto* score = Label(hud, "Score", {0.0f, 820.0f, 0.0f}, 110.0f, {1.0f, 0.35f, 0.35f, 1.0f});
  score->text = "0";
  RecordView* stars = AwardRow(hud, "Stars", 660.0f, {1.0f, 0.85f, 0.2f, 1.0f});
  RecordView* crowns = AwardRow(hud, "Crowns", 660.0f, {1.0f, 0.55f, 0.95f, 1.0f});
  BoardLabel* endless =
      Label(hud, "Endless", {0.0f, 420.0f, 0.0f}, 80.0f, {1.0f, 0.95f, 0.6f, 1.0f});
  endless->gameObject().SetActive(false);
  BoardLabel* countIn =
      Label(hud, "CountIn", {0.0f, 120.0f, 0.0f}, 220.0f, {1.0f, 1.0f, 1.0f, 0.9f}, 55);
  countIn->gameObject().SetActive(false);
  // The panel sits between the score and the start tile's top (board y 480; a hud unit is at
  // least a board unit on every screen shape), so it never covers the start tile, whichever
  // lane that is in.
  host::GameObject* panel = world.CreateObject("TilesContainer", hud);
  panel->localPosition = {0.0f, kPanelY, 0.0f};
  auto* info = panel->AddComponent<InfoTile>();
  info->lbSongTitle = Label(panel, "Title", {0.0f, 90.0f, 0.0f}, 70.0f, {1, 1, 1, 1});
  info->lbSongTitle->maxScreenWidth = 0.94f;
  info->lbHighScore = Label(panel, "Best", {0.0f, -20.0f, 0.0f}, 50.0f, {0.8f, 0.85f, 1.0f, 1});
  info->lbYourScore = Label(panel, "Yours", {-200.0f, -20.0f, 0.0f}, 50.0f, {0.8f, 0.85f, 1.0f, 1});
  info->lbWorldScore = Label(panel, "World", {200.0f, -20.0f, 0.0f}, 50.0f, {0.8f, 0.85f, 1.0f, 1});

  // The cue on the empty board after the start press.
  host::GameObject* readyObj = world.CreateObject("GetReady", hud);
  readyObj->localPosition = {0.0f, 250.0f, 0.0f};
  auto* ready = readyObj->AddComponent<GetReadyCue>();
  ready->label = Label(readyObj, "word", {0, 0, 0}, 90.0f, {0.85f, 0.92f, 1.0f, 1.0f});
  ready->label->maxScreenWidth = 0.94f;

  // Diamonds that fly to the counter.
  host::GameObject* diamonds = world.CreateObject("DiamondEffect", hud);
  auto* diamondFx = diamonds->AddComponent<DiamondEffectController>();
  host::GameObject* target = world.CreateObject("DiamondTarget", hud);
  target->localPosition = {440.0f, 880.0f, 0.0f};
  // Lane edges, key labels and the run's figures beside the board when the window is wide.
  RunSidePanels::Attach(hud);
  diamondFx->tagetTranform = target;
  for (int i = 0; i < 4; ++i) {
    auto* d = Sprite(diamonds, "diamond", {60.0f, 60.0f}, {0, 0, 0}, {0.45f, 0.95f, 1.0f, 1}, 60);
    d->gameObject().SetActive(false);
    diamondFx->listDiamondIMG.push_back(d);
  }

  // The controllers.
  host::GameObject* controllerObj = world.CreateObject("InGameUIController", out.root);
  auto* board = controllerObj->AddComponent<InGameUIController>();
  board->noteCamera = noteCamera;
  board->bgCamera = bgCamera;
  board->touchEffect = glowObj;
  board->poolRoot = poolRoot;
  board->lineRoot = lineRoot;
  board->perfectRoot = perfectRoot;
  board->perfectImage = perfectImage;
  board->perfectControl = perfect;
  board->screenTouchPos = world.CreateObject("ScreenTouchPos", lineRoot);
  board->bottomRightLocation = world.CreateObject("BottomRight", camObj);
  board->line = lines;
  board->factory = factory;
  board->sound.audio1 = sound;
  // The first good press anchors the song to its tile.
  board->sound.shouldRepositionAudio = true;
  board->startObj = factory->MakeStart("start");
  factory->hud = hud;
  factory->boardAligned = linesObj;
  factory->perfectRoot = perfectRoot;
  factory->backdrop = sky;
  factory->ApplyScreenScale(InGameUIController::GetScaleByScreen());
  out.board = board;
  board->inputSources.push_back([holder, board] { holder->lanes.Poll(*board); });

  host::GameObject* streamObj = world.CreateObject("ChordiaGamePlay", out.root);
  auto* stream = streamObj->AddComponent<ChordiaGamePlay>();
  stream->tilesContainer = panel;
  stream->endlessLabel = endless;
  stream->recordviewStars = stars;
  stream->recordviewCrowns = crowns;
  stream->infoTile = info;
  stream->lbScoreDisplay = score;
  stream->countInLabel = countIn;
  // The awards change the background; both live and go with the board.
  stream->bgAnimator = [scenery](const std::string& trigger) { scenery->Trigger(trigger); };
  stream->particles = [scenery](const char* effect, bool shown, bool playing, int most) {
    scenery->SetEffect(effect, shown, playing, most);
  };
  out.stream = stream;
  ready->board = board;
  ready->stream = stream;

  // The tutorial's spotlight on the screen and its prompt over it; the board prepares the
  // tutorial (or none) for the mode the menus asked for.
  DepthMaskController* spotlight = DepthMaskController::Build(camObj);
  board->objTutorial = TutorialScreenShot::Build(*out.root, spotlight);
  board->SetTutorial();
  return out;
}

void GameBoard::StartRun() {
  if (stream == nullptr || board == nullptr) return;
  // The stream sets the board up when it starts; a run may begin before the first frame.
  if (!stream->isInit) stream->Start();
  stream->PrepareNewGame();
  // Keys rebound since the board was built play from this run on.
  if (root != nullptr) {
    if (auto* holder = root->GetComponent<FactoryHolder>())
      holder->lanes.bindings = KeyBindings::Load();
  }
  board->gameStarted = true;
  board->canTouch = true;
}
