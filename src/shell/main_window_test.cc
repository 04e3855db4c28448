#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace shell {
namespace {

// `built` and `fail_with` are public so that a test can set the outcome before the hook runs and
// read the requests after it.
class FakeApp final : public platform::webview::App {
 public:
  explicit FakeApp(std::vector<platform::webview::WindowConfig> windows) {
    context_.windows = std::move(windows);
  }
  const platform::webview::Context& context() const override { return context_; }
  platform::webview::ManagedState& state() override { return state_; }
  std::expected<platform::webview::WindowHandle, std::string> build_window(
      const platform::webview::WindowConfig& config, platform::webview::Rgba background) override {
    // Recorded before the failure is decided, so a refused window counts as a request too. An
    // empty `fail_with` means success.
    built.emplace_back(config, background);
    if (!fail_with.empty()) {
      return std::unexpected(fail_with);
    }
    return platform::webview::WindowHandle{};
  }

  std::vector<std::pair<platform::webview::WindowConfig, platform::webview::Rgba>> built;
  std::string fail_with;

 private:
  platform::webview::Context context_;
  platform::webview::ManagedState state_;
};

platform::webview::WindowConfig window(const char* label, const char* title) {
  platform::webview::WindowConfig config;
  config.label = label;
  config.title = title;
  return config;
}

SetupHook paper_hook() {
  return SetupHook{CommandSet{}, {247, 246, 243}};
}

TEST(MainWindow, BuildsTheFirstWindowLabelledMainWithTheStartupColour) {
  // Two windows share the label, and neither comes first in the list, so the title "first" shows
  // that the search goes by label and stops at the first match.
  FakeApp app({window("other", "a"), window("main", "first"), window("main", "second")});
  ASSERT_TRUE(setup_main_window(paper_hook(), app));
  ASSERT_EQ(app.built.size(), 1u);
  EXPECT_EQ(app.built[0].first.title, "first");
  EXPECT_EQ(app.built[0].second, (platform::webview::Rgba{247, 246, 243, 255}));
  const auto registry = app.state().get<TypedEventRegistry>();
  ASSERT_NE(registry, nullptr);
  EXPECT_TRUE(registry->events.empty());
}

TEST(MainWindow, WithoutAWindowLabelledExactlyMainNothingIsBuilt) {
  // Another case and a trailing space: the label has to match exactly.
  FakeApp app({window("Main", "a"), window("main ", "b")});
  const auto result = setup_main_window(paper_hook(), app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kNoMainWindowText);
  EXPECT_TRUE(app.built.empty());
  // The registry is made before the window is looked for, so it is there despite the error.
  EXPECT_NE(app.state().get<TypedEventRegistry>(), nullptr);
}

TEST(MainWindow, TheFrameworksFailureIsPassedOnUnchanged) {
  FakeApp app({window("main", "a")});
  app.fail_with = "the web view cannot be made";
  const auto result = setup_main_window(paper_hook(), app);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "the web view cannot be made");
}

}  // namespace
}  // namespace shell
