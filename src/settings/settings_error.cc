/*
 * Turns each kind of settings failure into the text a user reads, and builds the errors that need
 * more than a plain constructor. A custom error category lets exhausted temporary names travel as
 * an ordinary std::error_code, and so inside an Io error.
 */
#include "settings/settings_error.h"

#include "json/os_error.h"
#include "json/text.h"

namespace settings {
namespace {

class NoFreeNameCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "settings"; }
  std::string message(int) const override { return "no free temporary file name"; }
  // Makes the code compare equal to std::errc::file_exists, whatever its number.
  std::error_condition default_error_condition(int) const noexcept override {
    return std::errc::file_exists;
  }
};

}  // namespace

std::string SettingsError::display() const {
  return std::visit(
      [](const auto& error) -> std::string {
        using T = std::decay_t<decltype(error)>;
        if constexpr (std::is_same_v<T, Io>) {
          return std::string(error.verb) + " " + gocompat::strings::to_valid_utf8(error.path) +
                 ": " + gocompat::strings::os_error_text(error.error);
        } else if constexpr (std::is_same_v<T, Parse>) {
          return gocompat::strings::to_valid_utf8(error.path) + ": " +
                 gocompat::json::to_string(error.error);
        } else if constexpr (std::is_same_v<T, Encode>) {
          return "encoding settings: " + gocompat::json::to_string(error.error);
        } else if constexpr (std::is_same_v<T, Message>) {
          return error.text;
        } else {
          // Persist by elimination; it recurses into the wrapped error, whose own prefix follows
          // this one.
          return "persisting defaults: " + error.error->display();
        }
      },
      value);
}

SettingsError io_error_at(std::string_view path, std::string_view verb, std::error_code error) {
  return SettingsError::Io{verb, std::string(path), error};
}

SettingsError persist_error(SettingsError inner) {
  // Held by pointer because a type cannot contain itself by value; copies share the inner error.
  return SettingsError::Persist{std::make_shared<const SettingsError>(std::move(inner))};
}

std::error_code no_free_temporary_name() {
  // Static because an error_code keeps only a reference to its category, and categories compare by
  // address.
  static const NoFreeNameCategory category;
  return std::error_code(1, category);
}

}  // namespace settings
