// Pre-run panel texts.
#include "gameplay/InfoTile.hpp"

#include "gameplay/BoardLabel.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "player/GameConsts.hpp"

namespace {
// Showing a label also activates its direct parent, because an active object under an inactive
// parent still isn't drawn. Hiding touches the label alone, so a sibling under the same parent
// stays visible.
void Show(BoardLabel* label, bool shown) {
  if (label == nullptr) return;
  label->gameObject().SetActive(shown);
  if (label->gameObject().parent() != nullptr && shown)
    label->gameObject().parent()->SetActive(true);
}
// Tries the text form first and reads an integer only when the text is empty but the key exists. A
// key that was never stored gives "0", so the label isn't left blank.
std::string ScoreSetting(std::string_view key) {
  const std::string value = host::Settings::GetString(key, "");
  if (!value.empty()) return value;
  return host::Settings::HasKey(key) ? std::to_string(host::Settings::GetInt(key, 0)) : "0";
}
}  // namespace

// The two setters share one panel: each hides the other's pair of labels, so they can be called in
// either order.
void InfoTile::SetSongInfo(const std::string& title, int score) {
  Show(lbWorldScore, false);
  Show(lbYourScore, false);
  Show(lbHighScore, true);
  if (lbHighScore != nullptr) lbHighScore->text = std::to_string(score);
  Show(lbSongTitle, true);
  if (lbSongTitle != nullptr) lbSongTitle->text = title;
}

void InfoTile::SetScoreInfo() {
  Show(lbHighScore, false);
  Show(lbSongTitle, false);
  Show(lbYourScore, true);
  Show(lbWorldScore, true);
  if (lbYourScore != nullptr) lbYourScore->text = ScoreSetting(GameConsts::LOCAL_CHALLENGE_MYSCORE);
  if (lbWorldScore != nullptr) {
    lbWorldScore->text = ScoreSetting(GameConsts::LOCAL_CHALLENGE_WORLDSCORE);
  }
}
