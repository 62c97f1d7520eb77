// Scores detected onset times against known ones (matches within a tolerance, precision,
// recall, F-measure) and finds the known ones' song times from a note file's times.
#include "tools/onset-table/OnsetScore.hpp"

#include <algorithm>
#include <cmath>

double OnsetScore::Precision() const {
  const int found = matched + extra;
  return found > 0 ? static_cast<double>(matched) / found : 0.0;
}

double OnsetScore::Recall() const {
  const int known = matched + missed;
  return known > 0 ? static_cast<double>(matched) / known : 0.0;
}

double OnsetScore::FMeasure() const {
  const int all = 2 * matched + extra + missed;
  return all > 0 ? 2.0 * matched / all : 0.0;
}

double OnsetScore::MeanOffset() const {
  return matched > 0 ? offset / matched : 0.0;
}

OnsetScore& OnsetScore::operator+=(const OnsetScore& o) {
  matched += o.matched;
  extra += o.extra;
  missed += o.missed;
  offset += o.offset;
  return *this;
}

OnsetScore ScoreOnsets(std::vector<double> reference, std::vector<double> detected,
                       double tolerance) {
  std::sort(reference.begin(), reference.end());
  std::sort(detected.begin(), detected.end());
  OnsetScore s;
  std::size_t i = 0, j = 0;
  while (i < reference.size() && j < detected.size()) {
    const double d = detected[j] - reference[i];
    if (std::fabs(d) <= tolerance) {
      // A later detection may sit closer to this reference onset and the current one closer
      // to nothing else: take the nearer of the two.
      if (j + 1 < detected.size() && std::fabs(detected[j + 1] - reference[i]) < std::fabs(d) &&
          (i + 1 >= reference.size() || std::fabs(detected[j] - reference[i + 1]) > tolerance)) {
        ++s.extra;
        ++j;
        continue;
      }
      ++s.matched;
      s.offset += d;
      ++i;
      ++j;
    } else if (d < 0) {
      ++s.extra;
      ++j;
    } else {
      ++s.missed;
      ++i;
    }
  }
  s.missed += static_cast<int>(reference.size() - i);
  s.extra += static_cast<int>(detected.size() - j);
  return s;
}

std::vector<double> MergeClose(std::vector<double> times, double gap) {
  std::sort(times.begin(), times.end());
  std::vector<double> out;
  for (double t : times) {
    if (out.empty() || t - out.back() >= gap) out.push_back(t);
  }
  return out;
}

double SongTime(double noteTime, const std::vector<float>& clip, const std::vector<float>& speed) {
  if (clip.empty()) return noteTime;
  const auto speedOf = [&](std::size_t k) {
    return k < speed.size() && speed[k] > 0.0f ? static_cast<double>(speed[k]) : 1.0;
  };
  std::size_t j = 0;
  for (std::size_t k = 0; k < clip.size(); ++k) {
    if (clip[k] <= noteTime) j = k;
  }
  double song = 0.0;
  for (std::size_t k = 1; k <= j; ++k) song += (clip[k] - clip[k - 1]) / speedOf(k - 1);
  return song + (noteTime - clip[j]) / speedOf(j);
}
