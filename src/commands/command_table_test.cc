/*
 * Checks the program's own command table against the catalogue: order, exact lookup, and the
 * arguments each body reads. The argument tests take a command's parameters from its signature,
 * give the registered body a payload that falls short, and run it with the services of a
 * CommandRig. The exact error text then shows which argument the body was asking for, so no list
 * of expectations per command is kept here.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/testing/command_rig.h"
#include "dto/command_argument.h"
#include "dto/command_descriptions.h"

namespace commands {
namespace {

using dto::description::CommandParameter;
using dto::description::CommandSignature;
using dto::description::ParameterKind;

// State and handle parameters are dropped because the payloads built here carry no key for them.
// The rest keep their order, which the tests rely on when they take front() and back().
std::vector<CommandParameter> arguments_of(const CommandSignature& signature) {
  std::vector<CommandParameter> out;
  for (const CommandParameter& p : signature.parameters)
    if (p.kind != ParameterKind::kState && p.kind != ParameterKind::kHandle)
      out.push_back(p);
  return out;
}

// An unknown name fails the test but still yields a reference, the catalogue's first signature, so
// the catalogue must not be empty.
const CommandSignature& signature_of(std::string_view name) {
  for (const CommandSignature& s : dto::description::command_signatures())
    if (s.name == name)
      return s;
  ADD_FAILURE() << "no signature for " << name;
  return dto::description::command_signatures().front();
}

// A value of the argument's kind that any reader accepts.
std::string sample_value(const CommandParameter& p) {
  switch (p.kind) {
    case ParameterKind::kBool:
      return "false";
    case ParameterKind::kI32:
      return "0";
    case ParameterKind::kTextList:
    case ParameterKind::kBytes:
      return "[]";
    case ParameterKind::kChannel:
      return "\"__CHANNEL__:1\"";
    case ParameterKind::kRecord:
      // A record named `req` gets a whole object; any other record counts as optional, and null is
      // enough for it.
      if (p.name == "req")
        return R"({"type":"","parentId":"","contextId":"","contextType":"","position":0})";
      return "null";
    default:
      return "\"\"";
  }
}

// Writes the first `count` parameters as one JSON object, so `count` must not exceed the list. A
// count of 0 gives "{}".
std::string payload_of(const std::vector<CommandParameter>& parameters, std::size_t count) {
  std::string out = "{";
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0)
      out += ",";
    out += "\"" + dto::description::argument_key(parameters[i].name) +
           "\":" + sample_value(parameters[i]);
  }
  return out + "}";
}

TEST(CommandTable, FollowsTheCatalogueOrderAndFindsEveryName) {
  const auto signatures = dto::description::command_signatures();
  std::size_t next = 0;
  for (const CommandEntry& entry : command_table()) {
    // The cursor never moves back. An entry that belongs before it finds no match ahead, runs
    // `next` to the end and fails the check below.
    while (next < signatures.size() && signatures[next].name != entry.name)
      ++next;
    ASSERT_LT(next, signatures.size()) << entry.name << " is out of the catalogue's order";
    EXPECT_EQ(find_command(entry.name), &entry);
  }
  EXPECT_NE(find_command("get_info"), nullptr);
  EXPECT_NE(find_command("open_url"), nullptr);
}

TEST(CommandTable, RefusesEveryNameThatIsNotExact) {
  // The last name is given its length of 9 so that the view keeps the trailing zero byte; measured
  // as a C string it would be the valid eight-character name.
  for (std::string_view name : std::vector<std::string_view>{
           "Get_info", "get_info ", " get_info", "get_inf", "get_infoo", "GET_INFO", "", "get",
           "abcdefghijklmnopqrstuvwxyz123", std::string_view("get_info\0", 9)})
    EXPECT_EQ(find_command(name), nullptr) << name;
}

// Every registered body reads exactly the catalogue's keys, in order and of their kinds: with all
// but the last argument given, the call fails on the missing last key, never earlier and never
// with the reader's order check.
TEST(CommandTable, EveryBodyReadsTheCatalogueArgumentsInOrder) {
  testing::CommandRig fixture;
  for (const CommandEntry& entry : command_table()) {
    const auto parameters = arguments_of(signature_of(entry.name));
    if (parameters.empty())
      continue;
    const CommandParameter& last = parameters.back();
    // A call without an optional record may succeed, or fail for a reason of its own, so the only
    // demand on it is that the order check stays silent.
    const bool last_is_optional = last.kind == ParameterKind::kRecord && last.name != "req";
    // One argument short: a command with a single argument is called with "{}".
    const Answer answer = fixture.call(entry.name, payload_of(parameters, parameters.size() - 1));
    const std::string key = dto::description::argument_key(last.name);
    if (last_is_optional) {
      if (!answer) {
        EXPECT_EQ(answer.error().find("out of its declared order"), std::string::npos)
            << entry.name << ": " << answer.error();
      }
      continue;
    }
    ASSERT_FALSE(answer) << entry.name;
    EXPECT_EQ(answer.error(),
              dto::invalid_args_text(key, entry.name, dto::missing_key_text(entry.name, key)))
        << entry.name;
  }
}

TEST(CommandTable, ABytesPayloadFailsOnTheFirstArgument) {
  testing::CommandRig fixture;
  for (const CommandEntry& entry : command_table()) {
    const auto parameters = arguments_of(signature_of(entry.name));
    if (parameters.empty())
      continue;
    // A bytes payload has no keys, so the first argument must already fail, even when it is an
    // optional record.
    const auto payload = dto::Payload::bytes({1, 2, 3});
    const Call call{entry.name,         payload,           fixture.state(), fixture.dialogs(),
                    fixture.launcher(), fixture.channels()};
    const Answer answer = run_command(entry, call);
    const std::string key = dto::description::argument_key(parameters.front().name);
    ASSERT_FALSE(answer) << entry.name;
    EXPECT_EQ(answer.error(),
              dto::invalid_args_text(key, entry.name, dto::bytes_payload_text(entry.name, key)))
        << entry.name;
  }
}

}  // namespace
}  // namespace commands
