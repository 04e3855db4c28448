/*
 * Keeps one entry per identity and decides how each mention of a type is answered. register_type
 * first makes a missing entry, through a filler that may itself register more types, and then
 * either points to the entry or expands the type in place. These nested calls share the inline
 * switch, so it is set and restored around each callback.
 */
#include "dto/registry.h"

#include <utility>

namespace dto::description {

namespace {

// Sets the inline switch for one scope and restores it on every way out.
class SwitchScope {
 public:
  SwitchScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  SwitchScope(const SwitchScope&) = delete;
  SwitchScope& operator=(const SwitchScope&) = delete;
  ~SwitchScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

bool is_channel(const NamedRecordDescription& entry) {
  return entry.name == kChannelName && entry.module_path == kChannelModulePath;
}

}  // namespace

TypeDescription DescriptionRegistry::register_type(std::string_view identity,
                                                   GenericArguments arguments, bool inline_request,
                                                   const Filler& fill,
                                                   const DefinitionBuilder& build,
                                                   SourceLocation location) {
  bool channel_made_now = false;
  if (entries_.find(identity) == entries_.end()) {
    NamedRecordDescription filled;
    filled.identity = std::string(identity);
    filled.location = location;
    // The in-progress entry is what a self-reference made by the filler finds.
    entries_.emplace(std::string(identity), Entry{false, filled});
    {
      SwitchScope off(inline_switch_, false);
      fill(*this, filled);
    }
    if (is_channel(filled)) {
      filled.definition.reset();
      channel_made_now = true;
    }
    // The filler worked on a separate object; the stored entry stays incomplete until this
    // assignment.
    auto slot = entries_.find(identity);
    slot->second = Entry{true, std::move(filled)};
  }

  // A plain reference does not call build, and an existing entry does not call fill, so each may
  // be null in that case.
  if ((!inline_request && !inline_switch_) || channel_made_now) {
    return EntryReference{std::string(identity), std::move(arguments)};
  }
  // With the switch on but no inline request, the switch goes off here, so types nested in this
  // one expand only on their own request.
  SwitchScope during(inline_switch_, inline_switch_ && inline_request);
  TypeDescription in_place = build(*this);
  return InlineReference{std::string(identity), std::move(in_place)};
}

TypeDescription DescriptionRegistry::with_inline_switch(
    const std::function<TypeDescription()>& step) {
  SwitchScope on(inline_switch_, true);
  return step();
}

const DescriptionRegistry::Entry* DescriptionRegistry::find(std::string_view identity) const {
  auto it = entries_.find(identity);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace dto::description
