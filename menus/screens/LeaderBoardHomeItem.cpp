// The home screen's top-player row.
#include "menus/screens/LeaderBoardHomeItem.hpp"

#include <algorithm>

#include "host/core/GameObject.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "player/PlayerDataService.hpp"

namespace {
// Draws one row of the top players and fills it from a score entry. Build creates the card and its
// empty labels once; Init can then run again and again on the same row, since it sets every text
// and colour that depends on the entry. Initial supplies the letter shown in place of a picture.
constexpr host::Color kBlack{0.05f, 0.05f, 0.08f, 1.0f};

// The first letter (a whole UTF-8 sequence) of a name, for the picture's place.
std::string Initial(const std::string& name) {
  if (name.empty()) return "?";
  std::size_t size = 1;
  const auto lead = static_cast<unsigned char>(name[0]);
  // The lead byte tells the length of the UTF-8 sequence, and the tests must run from high to low
  // because 0xF0 also passes the lower ones. A name starting with the bytes C3 89 gives size 2, so
  // the letter is not cut in half.
  if (lead >= 0xF0) {
    size = 4;
  } else if (lead >= 0xE0) {
    size = 3;
  } else if (lead >= 0xC0) {
    size = 2;
  }
  // A name that ends in the middle of a sequence yields just the bytes it has.
  return name.substr(0, std::min(size, name.size()));
}
}  // namespace

LeaderBoardHomeItem* LeaderBoardHomeItem::Build(host::GameObject* parent, const char* name) {
  auto* card = host::UiKit::Rounded(parent, name, {0, 0}, {520, 64}, kOtherRow, 16);
  card->raycastTarget = false;
  host::GameObject* c = &card->gameObject();
  auto* item = c->AddComponent<LeaderBoardHomeItem>();
  item->background = card;
  item->lblIndex = host::UiKit::Text(c, "Index", "", {-230, 0}, 24, {40, 40}, kBlack);
  item->avatar = host::UiKit::Rounded(c, "Avatar", {-180, 0}, {48, 48}, host::UiKit::kAccent, 24);
  item->avatar->raycastTarget = false;
  item->lblInitial =
      host::UiKit::Text(&item->avatar->gameObject(), "Initial", "", {0, 0}, 24, {44, 44});
  item->lblName = host::UiKit::Text(c, "Name", "", {-20, 0}, 22, {250, 40}, kBlack);
  item->lblName->align = host::HAlign::Left;
  host::UiKit::IconSprite(c, "CrownMark", host::Icon::Crown, {130, 0}, 28, host::UiKit::kGold);
  item->lblCrown = host::UiKit::Text(c, "Crowns", "", {165, 0}, 22, {40, 40}, kBlack);
  host::UiKit::IconSprite(c, "StarMark", host::Icon::Star, {205, 0}, 26, host::UiKit::kGold);
  item->lblStar = host::UiKit::Text(c, "Stars", "", {240, 0}, 22, {40, 40}, kBlack);
  return item;
}

void LeaderBoardHomeItem::Init(const UserCollectGrownModel& row, const std::string& index) {
  entry = row;
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  // Without a loaded player no row is the own one. The empty id is ruled out first, as two empty
  // ids would otherwise match.
  isMe = !row.fbId.empty() && player != nullptr && row.fbId == player->facebook_id;
  // Both cases assign the colours, so a row that showed the player before loses the highlight when
  // it gets another entry.
  background->color = isMe ? clDefault : kOtherRow;
  const host::Color numbers = isMe ? host::Color::White() : kBlack;
  for (host::Label* label : {lblIndex, lblName, lblCrown, lblStar}) label->color = numbers;
  lblIndex->SetText(index);
  lblInitial->SetData(Initial(row.userName));
  lblName->SetData(row.userName);
  lblCrown->SetText(std::to_string(row.totalGrown));
  lblStar->SetText(std::to_string(row.totalStar));
}
