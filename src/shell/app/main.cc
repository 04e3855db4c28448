/*
 * Hands the command line to shell::main_entry and returns its result as the exit status.
 */
#include "shell/startup.h"

int main(int argc, char** argv) {
  return shell::main_entry(argc, argv);
}
