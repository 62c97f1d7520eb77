// Interface of a level generator: raw song data in, an ordered list of tiles out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "song/Types.hpp"

class INoteGenerator {
 public:
  // progress 0..1 with the list built so far.
  using ProgressCallback = std::function<void(float, const std::vector<NoteData>&)>;
  // The finished level, handed over.
  using CompleteCallback = std::function<void(std::vector<NoteData>)>;
  using ErrorCallback = std::function<void(const std::string&)>;

  virtual ~INoteGenerator() = default;

  // Builds the level of `difficulty` from `source` and reports through the callbacks (any may
  // be empty). When the source cannot be read at all, no callback is called and the reader's
  // error is returned instead; otherwise the result is nullopt.
  virtual std::optional<std::string> GenerateNotes(std::span<const std::uint8_t> source,
                                                   Difficulty difficulty,
                                                   const ProgressCallback& OnProgress,
                                                   const CompleteCallback& OnComplete,
                                                   const ErrorCallback& OnError) = 0;
};
