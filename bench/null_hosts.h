#pragma once
// Hosts for benchmarks that run command bodies: every dialog is cancelled, nothing is opened and
// no channel exists. Thread-safe (they hold nothing).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/call.h"

namespace bench {

class NoDialogs final : public commands::files::DialogHost {
 public:
  std::expected<std::optional<std::string>, std::string> open_file(
      std::string_view, const std::optional<commands::files::FileFilter>&) override {
    return std::nullopt;
  }
  std::expected<std::optional<std::string>, std::string> choose_folder(std::string_view) override {
    return std::nullopt;
  }
};

class NoLauncher final : public opener::Launcher {
 public:
  opener::OpenResult open(std::string_view) override { return {}; }
};

class NoChannels final : public commands::ChannelOpener {
 public:
  std::shared_ptr<commands::Channel> open(std::uint64_t) override { return nullptr; }
};

}  // namespace bench
