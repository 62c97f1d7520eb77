// The timing summary of the result screen.
#include "results/TimingSummary.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gameplay/PressTiming.hpp"
#include "host/ui/Localization.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

namespace {

// Draws a run's press timing as a row of bars with a line of counts above and a tendency line
// below. Build creates the widgets once with empty labels and flat bars, and Refresh then fills
// them from a PressTiming. Both place the bars from the same base height, so the two values must
// change together.
constexpr float kBinWidth = 22.0f;

// With 15 bins the middle is 7: bins 0 to 6 are early, 8 to 14 late. An even count would leave no
// true centre bin.
host::Color BinColour(int bin) {
  const int middle = TimingSummary::kBins / 2;
  if (bin == middle) return kGold;
  return bin < middle ? kBlue : host::Color{0.95f, 0.55f, 0.25f, 1.0f};
}

}  // namespace

TimingSummary* TimingSummary::Build(host::GameObject* parent, float x, float y) {
  auto* panel =
      Kit::Rounded(parent, "TimingSummary", {x, y}, {440, 210}, {0.93f, 0.94f, 0.99f, 1}, 18);
  host::GameObject* p = &panel->gameObject();
  auto* summary = p->AddComponent<TimingSummary>();
  summary->countsLabel = Kit::Text(p, "Counts", "", {0, 76}, 24, {420, 34}, kInk);
  // Half the row's width: 15 bins of 22 start at -165, which puts bin 7's centre at 0, under the
  // perfect mark.
  const float left = -kBinWidth * static_cast<float>(kBins) / 2.0f;
  const float base = -45.0f;
  Kit::Rounded(p, "Baseline", {0, base - 2.0f}, {kBinWidth * kBins + 8.0f, 3.0f}, kGrey, 1);
  Kit::Rounded(p, "PerfectMark", {0, base + kBarHeight / 2.0f}, {2.0f, kBarHeight + 10.0f},
               {0.3f, 0.3f, 0.35f, 0.35f}, 1);
  for (int i = 0; i < kBins; ++i) {
    auto* bar = Kit::Rounded(p, "Bin", {left + kBinWidth * (static_cast<float>(i) + 0.5f), base},
                             {kBinWidth - 4.0f, 0.0f}, BinColour(i), 3);
    summary->bars[static_cast<std::size_t>(i)] = bar;
  }
  Kit::Key(p, "Early", "res_early", {left - 10.0f, base - 18.0f}, 17, {70, 24}, kSoftInk);
  Kit::Key(p, "Late", "res_late", {-left + 10.0f, base - 18.0f}, 17, {70, 24}, kSoftInk);
  summary->tendencyLabel = Kit::Text(p, "Tendency", "", {0, -88}, 20, {420, 26}, kSoftInk);
  return summary;
}

std::string TimingSummary::TendencyText(const PressTiming& timing) {
  // Without presses there is no mean to show, so the text ends here.
  if (timing.Count() == 0) return host::Localization::Instance().Get("res_no_timed");
  const int mean = static_cast<int>(std::lround(timing.MeanMs()));
  std::string text = ResultTexts::Filled("res_tendency", {{"e", timing.EarlyCount(kDeadZoneMs)},
                                                          {"l", timing.LateCount(kDeadZoneMs)}});
  // The sign shows the side: "+12 ms" late on average, "-8 ms" early.
  const std::string signedMean = (mean > 0 ? "+" : "") + std::to_string(mean);
  // Filled writes plain numbers without a plus sign, so {ms} is left out of its values and
  // replaced here; 4 is the mark's length.
  if (const auto at = text.find("{ms}"); at != std::string::npos) text.replace(at, 4, signedMean);
  return text;
}

void TimingSummary::Refresh(int perfect, int good, int bad, const PressTiming& timing) {
  countsLabel->SetText(
      ResultTexts::Filled("res_counts", {{"p", perfect}, {"g", good}, {"b", bad}}));
  const std::vector<int> bins = timing.Histogram(kBins, kRangeMs);
  // The floor of 1 keeps the division below valid when every bin is empty.
  const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
  const float base = -45.0f;
  for (int i = 0; i < kBins; ++i) {
    host::UISprite* bar = bars[static_cast<std::size_t>(i)];
    const int n = bins[static_cast<std::size_t>(i)];
    // A bin with presses is never drawn flat.
    const float h = n == 0 ? 0.0f : std::max(4.0f, kBarHeight * static_cast<float>(n) / most);
    // The bar is positioned by its centre, so raising it by half its height keeps its foot on the
    // base: at height 70 the centre is -10 and the foot -45.
    bar->size.y = h;
    bar->gameObject().localPosition.y = base + h / 2.0f;
    bar->gameObject().SetActive(n > 0);
  }
  tendencyLabel->SetText(TendencyText(timing));
}
