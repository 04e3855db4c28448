#pragma once
// The window's colour behind the page until the page paints, chosen by the saved theme.

#include <array>
#include <cstdint>

#include "settings/words.h"

namespace shell {

// One byte per theme (default lowest, then neon, then paper), one constant per component.
inline constexpr std::uint32_t kStartupRed = 0xF70B13;
inline constexpr std::uint32_t kStartupGreen = 0xF60813;
inline constexpr std::uint32_t kStartupBlue = 0xF32015;

// Red, green and blue for the theme: default (19, 19, 21), neon (11, 8, 32), paper (247, 246, 243).
constexpr std::array<std::uint8_t, 3> startup_colour(::settings::Theme theme) {
  const unsigned shift = 8 * static_cast<unsigned>(theme);
  return {static_cast<std::uint8_t>(kStartupRed >> shift),
          static_cast<std::uint8_t>(kStartupGreen >> shift),
          static_cast<std::uint8_t>(kStartupBlue >> shift)};
}

}  // namespace shell
