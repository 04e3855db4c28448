#pragma once
// The description registry: one entry per described record or generic shape, keyed by identity
// (module path, "::", name). A registration makes the entry at the first mention of its
// identity, running the entry's filler once; every later mention, also one made while the
// entry is still being filled (a record that refers to itself), only refers to it. Filled once
// at start-up on one thread; no lock guards it.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "dto/description.h"

namespace dto::description {

class DescriptionRegistry;

// Fills a new entry's name, doc comment, module path, generic parameters and (for a record)
// its definition. The entry arrives holding its identity and source location.
using Filler = std::function<void(DescriptionRegistry&, NamedRecordDescription&)>;

// Gives the definition for the generic arguments of one use.
using DefinitionBuilder = std::function<TypeDescription(DescriptionRegistry&)>;

// The name and module path under which the web-view framework's channel type is registered; an
// entry with both loses its definition when it is made.
inline constexpr char kChannelName[] = "Channel";
inline constexpr char kChannelModulePath[] = "shell::ipc";

class DescriptionRegistry {
 public:
  struct Entry {
    // False while the entry's filler runs.
    bool complete = false;
    NamedRecordDescription description{};
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  using Entries = std::map<std::string, Entry, std::less<>>;

  DescriptionRegistry() = default;

  // Registers `identity` if it has no entry yet (running `fill` with the inline switch off) and
  // answers its use: an EntryReference with `arguments`, or, when `inline_request` is set or the
  // inline switch is on, an InlineReference carrying what `build` gives (the switch stays on
  // during `build` only if it was on and inline was requested). A channel entry made by this
  // call keeps no definition and is always answered by reference. Never fails.
  TypeDescription register_type(std::string_view identity, GenericArguments arguments,
                                bool inline_request, const Filler& fill,
                                const DefinitionBuilder& build, SourceLocation location);

  // Runs `step` with the inline switch on, and puts the switch back as it was.
  TypeDescription with_inline_switch(const std::function<TypeDescription()>& step);

  bool inline_switch() const { return inline_switch_; }

  // The entry under `identity`, or nullptr.
  const Entry* find(std::string_view identity) const;
  const Entries& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  friend bool operator==(const DescriptionRegistry& a, const DescriptionRegistry& b) {
    return a.entries_ == b.entries_ && a.inline_switch_ == b.inline_switch_;
  }

 private:
  Entries entries_{};
  bool inline_switch_ = false;
};

}  // namespace dto::description
