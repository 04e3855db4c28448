#pragma once
// Archives for the backup tests: ZIP files written byte by byte (stored entries, any names, any
// modes, a broken checksum on request), the instant the backups are stamped with, and the system's
// unzip tools as an independent reader. Test code only.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "json/go_time.h"

namespace migration::testing {

// 2026-03-04T05:06:07+01:00.
inline gocompat::json::GoTime sample_instant() {
  return gocompat::json::GoTime{1772597167, 0, 3600};
}

struct RawEntry {
  std::string name;
  std::string data;
  std::uint32_t unix_mode = 0100644;
  bool break_checksum = false;
};

inline std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// A ZIP file of stored entries in the given order, names exactly as given (duplicates, NULs and
// all), made on Unix with the given modes.
inline std::string raw_zip(const std::vector<RawEntry>& entries, std::string_view comment = "") {
  std::string out;
  std::string directory;
  for (const RawEntry& entry : entries) {
    std::uint32_t crc = crc32_of(entry.data);
    if (entry.break_checksum)
      crc ^= 1;
    const auto offset = static_cast<std::uint32_t>(out.size());
    const auto size = static_cast<std::uint32_t>(entry.data.size());
    const auto name_length = static_cast<std::uint32_t>(entry.name.size());
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc);
    put32(out, size);
    put32(out, size);
    put16(out, name_length);
    put16(out, 0);
    out += entry.name;
    out += entry.data;

    put32(directory, 0x02014b50);
    put16(directory, (3u << 8) | 20u);
    put16(directory, 20);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, size);
    put32(directory, size);
    put16(directory, name_length);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, entry.unix_mode << 16);
    put32(directory, offset);
    directory += entry.name;
  }
  const auto directory_offset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directory_offset);
  put16(out, static_cast<std::uint32_t>(comment.size()));
  out += comment;
  return out;
}

inline void write_bytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

// The standard output of `command` run by the shell.
inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.append(buffer.data(), got);
  ::pclose(pipe);
  return out;
}

inline bool have_unzip_tools() {
  return command_output(
             "command -v zipinfo >/dev/null 2>&1 && command -v unzip >/dev/null 2>&1 "
             "&& echo yes") == "yes\n";
}

}  // namespace migration::testing
