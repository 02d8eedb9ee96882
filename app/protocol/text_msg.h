// Device text messages: KEY=VALUE lines carried by codes 56 (wireless list),
// 57 (queries and their answers) and 58 (settings, commands and their results),
// and the device identification (code 0).
#pragma once

#include <cstdint>

constexpr uint8_t TEXT_CODE_WIFI = 56;
constexpr uint8_t TEXT_CODE_QUERY = 57;
constexpr uint8_t TEXT_CODE_SET = 58;
