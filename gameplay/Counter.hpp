// The run tally: points by key and the perfect/good/bad counts, read by the result screen.
// The storage lives in RunState, so a process reset clears it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class Counter {
 public:
  static inline const std::string KeyScore = "Score";
  static inline const std::string KeyHeart = "Heart";
  static inline const std::string KeyBonus = "Bonus";
  static inline const std::string KeyStar = "Star";
  static inline const std::string KeyCrown = "Crown";

  static inline int pefect = 0;
  static inline int good = 0;
  static inline int bad = 0;

  // Adds value to key's total (creating it); amounts under "Score" are also listed. New total.
  static int Count(const std::string& key, int value);
  // Key's total; 0 when absent.
  static int GetQuantity(const std::string& key);
  // Sum of every amount added under "Score": a second account of the score.
  static int GetHideScore();
  static void Clear();
  static void Remove(const std::string& key);

  static std::unordered_map<std::string, int>& countData();
  static std::vector<int>& listScore();
};
