// `ordelin-json time TEXT`: reads an instant from RFC 3339 text and prints its parts, so that the
// instant reader can be tried from a shell.

#include <iostream>
#include <span>
#include <string>

#include "json/go_time.h"

int time_command(std::span<const std::string> args, std::istream& /*in*/, std::ostream& out,
                 std::ostream& err) {
  if (args.size() != 1) {
    err << "usage: ordelin-json time TEXT\n";
    return 2;
  }
  auto instant = gocompat::json::time::parse_rfc3339(args[0]);
  if (!instant) {
    err << gocompat::json::to_string(instant.error()) << "\n";
    return 1;
  }
  out << "seconds=" << instant->seconds << " nanos=" << instant->nanoseconds
      << " offset=" << instant->offset << "\n";
  return 0;
}
