// What a reward video pays.
#pragma once

#include <cstdint>

#include "util/JsonSerializer.hpp"

enum class TypeReward : std::int32_t { Life = 0, Ruby = 1 };
TILES_JSON_ENUM(TypeReward, Life, Ruby);
