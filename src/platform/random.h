#pragma once
// The operating system's cryptographic random source.

#include <cstddef>
#include <expected>
#include <span>
#include <system_error>

namespace platform {

// Fills `out` entirely with bytes from the kernel's cryptographic random
// source, waiting for it to be seeded when the system has just started. An
// interrupted call is repeated. Any other failure is returned as the system
// error and `out` holds no usable bytes; there is no weaker fallback source.
// Thread-safe.
std::expected<void, std::error_code> fill_random(std::span<std::byte> out);

}  // namespace platform
