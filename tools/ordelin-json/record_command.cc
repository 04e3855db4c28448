// `ordelin-json record KIND`: reads a stored record file of that kind from standard input and
// prints it back in its stored file form, exactly as the store would write the record it read.
// A read or write failure prints the error text on standard error and exits with 1.

#include <iostream>
#include <iterator>
#include <span>
#include <string>

#include "json/error.h"
#include "store/codec/record_echo.h"

int record_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  constexpr std::string_view kUsage =
      "usage: ordelin-json record KIND < FILE\n"
      "  KIND: task, project, node, wiki, meeting, standup, topic, thread, message, deadline,\n"
      "        reminder, status, taskgroup, actor, checklistitem, topiclink\n";
  if (args.size() != 1) {
    err << kUsage;
    return 2;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto echoed = store::codec::echo_record(args[0], text, store::codec::EchoForm::Indented);
  if (!echoed.has_value()) {
    err << kUsage;
    return 2;
  }
  if (!echoed->has_value()) {
    err << gocompat::json::to_string(echoed->error()) << "\n";
    return 1;
  }
  out << **echoed;
  return 0;
}
