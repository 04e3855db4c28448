#pragma once
// The one form in which an operating-system error reaches the user: the system's message for the
// error, then " (os error ", its number and ")". Pure; safe from any thread.

#include <string>
#include <system_error>

namespace gocompat::strings {

// "Is a directory (os error 21)" for an error of the system (or generic) category; an error of
// any other category carries no system number and is its message alone (the file layer's "not a
// regular file", a write that took no byte).
std::string os_error_text(std::error_code error);

}  // namespace gocompat::strings
