// ordelin-json: a small command-line window onto the JSON dialect, for trying
// files and texts from a shell. Not installed.
//
//   ordelin-json check    reads standard input; prints "ok" or the error text
//   ordelin-json indent   compact JSON in, the stored file form out
//
// Every subcommand is one row of kCommands, with its body in a .cc file of its
// own in this folder. Exit status: 0 on success, 1 with the error text on
// standard error on failure, 2 for a usage error.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.h"
#include "json/indent.h"
#include "json/scanner.h"

namespace {

using Command = int (*)(std::span<const std::string> args, std::istream& in, std::ostream& out,
                        std::ostream& err);

std::string read_all(std::istream& in) {
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int check_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                  std::ostream& err) {
  if (!args.empty()) {
    err << "usage: ordelin-json check < JSON\n";
    return 2;
  }
  const std::string text = read_all(in);
  if (auto tree = gocompat::json::scan::scan(text); !tree) {
    err << gocompat::json::to_string(tree.error()) << "\n";
    return 1;
  }
  out << "ok\n";
  return 0;
}

// Whitespace outside strings dropped, so that text typed or piped with line
// breaks indents as the writer's compact output does.
std::string without_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  bool escape = false;
  for (const char c : text) {
    if (in_string) {
      if (escape) {
        escape = false;
      } else if (c == '\\') {
        escape = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    out.push_back(c);
  }
  return out;
}

int indent_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  if (!args.empty()) {
    err << "usage: ordelin-json indent < JSON\n";
    return 2;
  }
  const std::string text = read_all(in);
  if (auto tree = gocompat::json::scan::scan(text); !tree) {
    err << gocompat::json::to_string(tree.error()) << "\n";
    return 1;
  }
  out << gocompat::json::ser::indent(without_whitespace(text));
  return 0;
}

}  // namespace

// Bodies kept in their own files of this folder.
int time_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                 std::ostream& err);
int any_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                std::ostream& err);
int record_command(std::span<const std::string> args, std::istream& in, std::ostream& out,
                   std::ostream& err);

namespace {

struct CommandRow {
  std::string_view name;
  Command run;
  std::string_view usage;
};

constexpr CommandRow kCommands[] = {
    {"check", check_command, "check < JSON          prints ok or the error text"},
    {"indent", indent_command, "indent < JSON         prints the stored file form"},
    {"time", time_command, "time TEXT             reads an RFC 3339 instant"},
    {"any", any_command, "any < JSON            reads and rewrites a map of free values"},
    {"record", record_command, "record KIND < FILE     reads a stored record, prints it back"},
};

int usage(std::ostream& err) {
  err << "usage: ordelin-json COMMAND [ARGS]\n";
  for (const CommandRow& row : kCommands)
    err << "  " << row.usage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc < 2)
    return usage(std::cerr);
  const std::string_view name = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const CommandRow& row : kCommands) {
    if (row.name == name) {
      const int status = row.run(args, std::cin, std::cout, std::cerr);
      std::cout.flush();
      return status;
    }
  }
  return usage(std::cerr);
}
