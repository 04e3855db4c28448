#pragma once
// The command catalogue: the 140 IPC commands in registration order, each with its parameters
// (including the application state and the application handle, which the framework supplies and
// which are no arguments), its success type and its documentation, and the machine-readable
// description of each built against a DescriptionRegistry. Building the catalogue registers
// every record that an argument or result reaches. The signature table is a constant, safe to
// read from any thread; building changes only the registry given.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dto/description.h"
#include "dto/description_record.h"
#include "dto/registry.h"

namespace dto::description {

enum class ParameterKind {
  kState,   // the application state; supplied by the framework, no argument
  kHandle,  // the application handle; supplied by the framework, no argument
  kText,
  kBool,
  kI32,
  kTextList,
  kBytes,    // a list of 8-bit unsigned integers
  kRecord,   // an argument record (`record` names it)
  kChannel,  // the channel of migration events
};

struct CommandParameter {
  // Lower-case words joined by underscores, as declared.
  std::string_view name;
  ParameterKind kind = ParameterKind::kText;
  const RecordDescriber* record = nullptr;  // for kRecord
};

enum class ResultKind {
  kUnit,  // nothing, answered as null
  kString,
  kBool,
  kI32,
  kRecord,  // one `record`
  kList,    // a list of `record`
  kOption,  // `record` or null
};

struct CommandSignature {
  std::string_view name;
  std::vector<CommandParameter> parameters;
  ResultKind result = ResultKind::kUnit;
  const RecordDescriber* result_record = nullptr;  // for kRecord, kList, kOption
  std::string_view doc;
};

struct CommandDescription {
  std::string name;
  bool is_async = true;
  // (argument name, description) in parameter order; no entry for state or handle.
  std::vector<std::pair<std::string, TypeDescription>> arguments;
  // The result shape with T = the success type and E = text.
  std::optional<TypeDescription> result;
  std::string doc;
  std::optional<std::string> deprecation;
  friend bool operator==(const CommandDescription&, const CommandDescription&) = default;
};

// The 140 commands in registration order; the dispatcher answers exactly these names.
std::span<const CommandSignature> command_signatures();

// The key under which an argument travels: the name split at underscores, every part after the
// first with an upper-case first letter, joined (`json_data_dir` -> `jsonDataDir`).
std::string argument_key(std::string_view name);

// One command's description: its arguments described in parameter order (registering what they
// reach), then, unless `no_result`, its result. REQUIRES: `result_record` set for a result kind
// that names a record, and every kRecord parameter carries its record.
CommandDescription command_type_builder(bool is_async, std::string_view name,
                                        DescriptionRegistry& registry,
                                        std::span<const CommandParameter> parameters,
                                        std::string_view doc,
                                        std::optional<std::string> deprecation, bool no_result,
                                        ResultKind result, const RecordDescriber* result_record);

// The catalogue: the descriptions of command_signatures() in order. Never fails.
std::vector<CommandDescription> collect_command_types(DescriptionRegistry& registry);

}  // namespace dto::description
