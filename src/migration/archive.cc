/*
 * Reads entry names and link flags straight from a ZIP file's central directory, using positioned
 * reads on one descriptor. Opening the file records its length, and later reads are checked
 * against it, so opening has to come first. The end record is then searched for in the file's tail
 * and gives the directory's entry count, size and offset. That span is loaded whole and walked
 * record by record, and the first failure ends the reading with no partial list.
 */
#include "migration/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "store/fs.h"

namespace migration::archive {

namespace {

constexpr std::uint64_t kEndRecordSize = 22;
// The comment length is a 16-bit field, so the end record starts at most 22 + 65535 = 65557 bytes
// before the end.
constexpr std::uint64_t kLongestTail = kEndRecordSize + 65535;
constexpr std::uint64_t kCentralRecordSize = 46;

// Built by shifts, so host byte order and alignment don't matter: 0x50 0x4B gives 0x4B50. The
// caller must have checked that the bytes exist.
std::uint16_t le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(le16(p)) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}
std::uint64_t le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}
bool has_signature(const unsigned char* p, unsigned char third, unsigned char fourth) {
  return p[0] == 0x50 && p[1] == 0x4B && p[2] == third && p[3] == fourth;
}

// Owns the descriptor; copying is deleted because two copies would close it twice.
class ArchiveFile {
 public:
  explicit ArchiveFile(std::string path) : path_(std::move(path)) {}
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  ~ArchiveFile() {
    if (fd_ >= 0)
      ::close(fd_);
  }

  std::expected<void, MigrationError> open() {
    // A FIFO or a device at the archive's path fails at once, without waiting on it.
    auto opened = store::fs::open_regular_file(path_);
    if (!opened)
      return std::unexpected(MigrationError::io(path_, opened.error()));
    fd_ = *opened;
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
      return std::unexpected(system_error());
    length_ = static_cast<std::uint64_t>(st.st_size);
    return {};
  }

  std::uint64_t length() const { return length_; }

  // Exactly `size` bytes at `offset`, after checking that the span lies inside the file.
  std::expected<std::string, MigrationError> read_span(std::uint64_t offset, std::uint64_t size) {
    // Subtracting after the first test cannot wrap, whereas offset + size could, as both may come
    // from the file. With length 100, offset 90 and size 20, 20 > 10 is refused. The buffer below
    // is thus never larger than the file.
    if (offset > length_ || size > length_ - offset)
      return std::unexpected(refusal("a record runs past its end"));
    std::string bytes(size, '\0');
    std::uint64_t done = 0;
    while (done < size) {
      const ssize_t got =
          ::pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0) {
        if (errno == EINTR)
          continue;
        return std::unexpected(system_error());
      }
      // The span fitted the length taken at opening, so an early end means the file has shrunk
      // since.
      if (got == 0)
        return std::unexpected(MigrationError::text(path_, "failed to fill whole buffer"));
      done += static_cast<std::uint64_t>(got);
    }
    return bytes;
  }

  MigrationError refusal(std::string_view reason) const {
    return MigrationError::text(path_, "not a zip archive: " + std::string(reason));
  }

 private:
  // Reads errno, so it must be called before another call can change it.
  MigrationError system_error() const {
    return MigrationError::io(path_, std::error_code(errno, std::system_category()));
  }

  std::string path_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
};

struct DirectoryPlace {
  std::uint64_t entries = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

std::expected<DirectoryPlace, MigrationError> find_directory(ArchiveFile& file) {
  const std::uint64_t length = file.length();
  // Also keeps the subtraction of the record size in the search below from wrapping.
  if (length < kEndRecordSize)
    return std::unexpected(file.refusal("no end of central directory"));
  const std::uint64_t tail_size = length < kLongestTail ? length : kLongestTail;
  auto tail = file.read_span(length - tail_size, tail_size);
  if (!tail)
    return std::unexpected(std::move(tail.error()));
  const auto* bytes = reinterpret_cast<const unsigned char*>(tail->data());

  // The record counts only when its comment runs exactly to the end of the file.
  std::optional<std::uint64_t> record_at;  // index into the tail
  // Here i is the comment length a record at this position must state. The search runs backwards
  // from the end, so signature bytes inside a comment are passed over unless their length field
  // fits too. In a 30-byte tail, i = 0 tests index 8 and i = 8 tests index 0.
  for (std::uint64_t i = 0; i + kEndRecordSize <= tail_size; ++i) {
    const std::uint64_t start = tail_size - kEndRecordSize - i;
    const unsigned char* record = bytes + start;
    if (has_signature(record, 0x05, 0x06) && le16(record + 20) == i) {
      record_at = start;
      break;
    }
  }
  if (!record_at)
    return std::unexpected(file.refusal("no end of central directory"));

  const unsigned char* record = bytes + *record_at;
  DirectoryPlace place{le16(record + 10), le32(record + 12), le32(record + 16)};
  const std::uint64_t record_offset = length - tail_size + *record_at;
  const bool saturated =
      place.entries == 0xFFFF || place.size == 0xFFFFFFFF || place.offset == 0xFFFFFFFF;
  // The locator is the 20 bytes just before the end record. Without its signature the saturated
  // values stand as they are, so exactly 65535 entries can still be read.
  if (record_offset >= 20 && saturated) {
    auto locator = file.read_span(record_offset - 20, 20);
    if (!locator)
      return std::unexpected(std::move(locator.error()));
    const auto* loc = reinterpret_cast<const unsigned char*>(locator->data());
    if (has_signature(loc, 0x06, 0x07)) {
      auto end64 = file.read_span(le64(loc + 8), 56);
      if (!end64)
        return std::unexpected(std::move(end64.error()));
      const auto* e = reinterpret_cast<const unsigned char*>(end64->data());
      if (!has_signature(e, 0x06, 0x06))
        return std::unexpected(file.refusal("no zip64 end record"));
      // All three values are replaced, including any that were not saturated.
      place = {le64(e + 32), le64(e + 40), le64(e + 48)};
    }
  }
  return place;
}

}  // namespace

std::expected<std::vector<CentralEntry>, MigrationError> read_central_directory(
    std::string_view path) {
  ArchiveFile file{std::string(path)};
  if (auto opened = file.open(); !opened)
    return std::unexpected(std::move(opened.error()));
  auto place = find_directory(file);
  if (!place)
    return std::unexpected(std::move(place.error()));
  auto directory = file.read_span(place->offset, place->size);
  if (!directory)
    return std::unexpected(std::move(directory.error()));

  const auto* bytes = reinterpret_cast<const unsigned char*>(directory->data());
  const std::uint64_t size = directory->size();
  std::vector<CentralEntry> entries;
  std::uint64_t p = 0;
  for (std::uint64_t n = 0; n < place->entries; ++n) {
    // The step below adds lengths not yet checked, so p may lie past the end; testing that first
    // keeps size - p from wrapping.
    if (p > size || size - p < kCentralRecordSize || !has_signature(bytes + p, 0x01, 0x02))
      return std::unexpected(file.refusal("a broken central directory entry"));
    const unsigned char* record = bytes + p;
    const std::uint64_t name_length = le16(record + 28);
    if (size - p - kCentralRecordSize < name_length)
      return std::unexpected(file.refusal("a name runs past the directory"));
    CentralEntry entry;
    // Copied by length, so a NUL inside the name is kept.
    entry.name.assign(directory->data() + p + kCentralRecordSize, name_length);
    // The high byte of the version field names the system, 3 being Unix; only then are the upper
    // 16 attribute bits read as a mode.
    const unsigned made_on = record[5];
    const std::uint32_t mode = le32(record + 38) >> 16;
    entry.is_link = made_on == 3 && (mode & S_IFMT) == S_IFLNK;
    entries.push_back(std::move(entry));
    // The extra field and comment are skipped unread: a 5-byte name with 9 extra bytes and no
    // comment advances p by 60.
    p += kCentralRecordSize + name_length + le16(record + 30) + le16(record + 32);
  }
  return entries;
}

}  // namespace migration::archive
