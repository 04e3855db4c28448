#include "json/scanner.h"

#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace gocompat::json {

std::string_view kind_name(JsonKind kind) {
  switch (kind) {
    case JsonKind::Null:
      return "null";
    case JsonKind::Bool:
      return "bool";
    case JsonKind::Number:
      return "number";
    case JsonKind::String:
      return "string";
    case JsonKind::Array:
      return "array";
    case JsonKind::Object:
      return "object";
  }
  return "null";
}

namespace detail {

// A chain of blocks handed out front to back. Nodes placed here are never
// destroyed one by one: they own nothing (only a root owns storage, and a
// root is never placed here), so releasing the blocks releases the tree.
//
// Records are scanned one after another, each tree dropped once decoded: each
// thread keeps the last released block of a modest size for the next tree, so
// that a folder's reading scans into pages already in use instead of taking
// fresh ones from the system for every file.
class TreeStorage {
 public:
  // `input_bytes`: the size of the text scanned, which the first block is sized from.
  explicit TreeStorage(std::size_t input_bytes) : next_capacity_(first_capacity(input_bytes)) {}
  TreeStorage(const TreeStorage&) = delete;
  TreeStorage& operator=(const TreeStorage&) = delete;
  ~TreeStorage() {
    while (head_ != nullptr) {
      Block* next = head_->next;
      release(head_);
      head_ = next;
    }
  }

  // Room for `bytes` bytes aligned for any node. REQUIRES: bytes > 0.
  char* allocate(std::size_t bytes) {
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (head_ == nullptr || used_ + bytes > head_->capacity)
      grow(bytes);
    char* at = head_->data() + used_;
    used_ += bytes;
    return at;
  }

 private:
  struct Block {
    Block* next;
    std::size_t capacity;
    char* data() { return reinterpret_cast<char*>(this) + kHeader; }
  };
  static constexpr std::size_t kHeader =
      (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
  static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;
  static constexpr std::size_t kMinBlock = 4096 - kHeader;
  // The largest block a thread keeps for its next tree.
  static constexpr std::size_t kSpareMax = std::size_t{256} << 10;

  // Indented record text holds a value every twenty bytes or so, each node
  // forty bytes: a block twice the input holds most trees whole.
  static std::size_t first_capacity(std::size_t input_bytes) {
    const std::size_t wanted = input_bytes < kMaxBlock / 2 ? input_bytes * 2 : kMaxBlock;
    return wanted < kMinBlock ? kMinBlock : wanted;
  }

  // The block a thread keeps, freed with the thread.
  struct Spare {
    Block* block = nullptr;
    Spare() = default;
    Spare(const Spare&) = delete;
    Spare& operator=(const Spare&) = delete;
    ~Spare() { ::operator delete(block); }
  };
  static Spare& spare() {
    thread_local Spare kept;
    return kept;
  }

  static void release(Block* block) {
    Spare& kept = spare();
    if (block->capacity <= kSpareMax &&
        (kept.block == nullptr || kept.block->capacity < block->capacity)) {
      std::swap(kept.block, block);
    }
    ::operator delete(block);
  }

  void grow(std::size_t at_least) {
    const std::size_t capacity = at_least > next_capacity_ ? at_least : next_capacity_;
    next_capacity_ = next_capacity_ < kMaxBlock / 2 ? next_capacity_ * 2 : kMaxBlock;
    Block* block = nullptr;
    Spare& kept = spare();
    if (kept.block != nullptr && kept.block->capacity >= capacity) {
      block = kept.block;
      kept.block = nullptr;
      block->next = head_;
    } else {
      void* raw = ::operator new(kHeader + capacity);
      block = new (raw) Block{head_, capacity};
    }
    head_ = block;
    used_ = 0;
  }

  Block* head_ = nullptr;
  std::size_t used_ = 0;
  std::size_t next_capacity_;
};

void release_tree_storage(TreeStorage* storage) noexcept {
  delete storage;
}

}  // namespace detail

namespace scan {
namespace {

// Bytes that end the plain run of a string: the quote, the backslash and the
// control characters.
constexpr auto kStringStop = [] {
  struct Table {
    bool stop[256];
  } t{};
  for (int c = 0; c < 0x20; ++c)
    t.stop[c] = true;
  t.stop[static_cast<unsigned char>('"')] = true;
  t.stop[static_cast<unsigned char>('\\')] = true;
  return t;
}();

constexpr bool is_hex(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool is_digit(unsigned char c) {
  return c >= '0' && c <= '9';
}

struct Frame {
  bool object;
  std::size_t start;        // offset of the opening bracket
  std::size_t child_begin;  // first pending child in values_ or members_
};

// The pending children and open frames of a scan. A thread keeps one set from
// scan to scan, so that scanning many small texts does not grow fresh vectors
// for each.
struct Pending {
  std::vector<Frame> frames;
  std::vector<ScannedValue> values;    // pending elements of the open arrays
  std::vector<ScannedMember> members;  // pending members of the open objects
  bool in_use = false;

  // Empties the set; what a large text grew is given back rather than kept.
  void clear() {
    clear_keeping(frames);
    clear_keeping(values);
    clear_keeping(members);
  }

 private:
  static constexpr std::size_t kKeptBytes = std::size_t{64} << 10;
  template <class T>
  static void clear_keeping(std::vector<T>& pending) {
    if (pending.capacity() * sizeof(T) > kKeptBytes)
      std::vector<T>().swap(pending);
    else
      pending.clear();
  }
};

// The thread's kept set while no scan of the thread uses it, else a set of its own.
class PendingLease {
 public:
  PendingLease() {
    thread_local Pending kept;
    if (!kept.in_use) {
      kept.in_use = true;
      pending_ = &kept;
    } else {
      own_ = std::make_unique<Pending>();
      pending_ = own_.get();
    }
  }
  PendingLease(const PendingLease&) = delete;
  PendingLease& operator=(const PendingLease&) = delete;
  ~PendingLease() {
    pending_->clear();
    if (!own_)
      pending_->in_use = false;
  }
  Pending& get() { return *pending_; }

 private:
  Pending* pending_ = nullptr;
  std::unique_ptr<Pending> own_;
};

class Scanner {
 public:
  Scanner(std::string_view input, Pending& pending)
      : in_(input),
        n_(input.size()),
        frames_(pending.frames),
        values_(pending.values),
        members_(pending.members) {}

  std::expected<ScannedValue, JsonError> run();

 private:
  using Failure = std::unexpected<JsonError>;

  static Failure fail(std::size_t offset, std::string_view reason) {
    return Failure(JsonError::syntax(offset, reason));
  }

  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(in_[i]); }

  void skip_ws() {
    while (pos_ < n_) {
      const unsigned char c = at(pos_);
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
        return;
      ++pos_;
    }
  }

  // Returns the offset of the first byte at or after `i` that ends a plain
  // run of string content (quote, backslash, control character), or n_.
  // Eight bytes at a time while they last.
  std::size_t skip_plain_string_bytes(std::size_t i) const {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (i + 8 <= n_) {
      std::uint64_t w;
      std::memcpy(&w, in_.data() + i, 8);
      const std::uint64_t quote = w ^ (kOnes * '"');
      const std::uint64_t backslash = w ^ (kOnes * '\\');
      // Flags bytes that are a quote, a backslash or below 0x20; bytes of
      // 0x80 and above never flag. Borrows can flag bytes above a true match
      // but never below one, so the lowest flag is exact.
      const std::uint64_t found =
          ((quote - kOnes) | (backslash - kOnes) | (w - kOnes * 0x20)) & ~w & kHigh;
      if (found != 0)
        return i + static_cast<std::size_t>(std::countr_zero(found) / 8);
      i += 8;
    }
    while (i < n_ && !kStringStop.stop[at(i)])
      ++i;
    return i;
  }

  std::string_view span_from(std::size_t start) const { return in_.substr(start, pos_ - start); }

  std::expected<void, JsonError> scan_string(ScannedValue& out);
  std::expected<std::string_view, JsonError> scan_string_span();
  std::expected<void, JsonError> scan_key(ScannedKey& key);
  std::expected<void, JsonError> scan_number(ScannedValue& out);
  std::expected<void, JsonError> scan_literal(ScannedValue& out);

  // Moves the pending children [first, last) into the tree's storage.
  template <class It>
  auto place(It first, It last) {
    using T = typename std::iterator_traits<It>::value_type;
    static_assert(sizeof(detail::NodeListHeader) % alignof(T) == 0);
    if (!storage_)
      storage_ = std::make_unique<detail::TreeStorage>(n_);
    const auto count = static_cast<std::size_t>(last - first);
    char* raw = storage_->allocate(sizeof(detail::NodeListHeader) + count * sizeof(T));
    new (raw) detail::NodeListHeader{count, storage_.get()};
    T* nodes = reinterpret_cast<T*>(raw + sizeof(detail::NodeListHeader));
    for (std::size_t i = 0; i < count; ++i)
      new (nodes + i) T(std::move(first[i]));
    return NodeList<T>(nodes);
  }

  std::string_view in_;
  std::size_t n_;
  std::unique_ptr<detail::TreeStorage> storage_;
  std::size_t pos_ = 0;
  std::vector<Frame>& frames_;
  std::vector<ScannedValue>& values_;    // pending elements of the open arrays
  std::vector<ScannedMember>& members_;  // pending members of the open objects
};

std::expected<std::string_view, JsonError> Scanner::scan_string_span() {
  const std::size_t q = pos_;
  std::size_t i = q + 1;
  if (i >= n_)
    return fail(n_, "unterminated string");
  for (;;) {
    i = skip_plain_string_bytes(i);
    if (i >= n_)
      return fail(n_, "unterminated string");
    const unsigned char c = at(i);
    if (c == '"')
      break;
    if (c < 0x20)
      return fail(i + 1, "control character in string");
    // A backslash.
    if (i + 1 >= n_)
      return fail(n_, "invalid escape");
    const unsigned char e = at(i + 1);
    switch (e) {
      case '"':
      case '/':
      case '\\':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        i += 2;
        break;
      case 'u':
        for (std::size_t k = i + 2; k < i + 6; ++k) {
          if (k >= n_)
            return fail(n_, "invalid \\u escape");
          if (!is_hex(at(k)))
            return fail(k + 1, "invalid \\u escape");
        }
        i += 6;
        break;
      default:
        return fail(i + 2, "invalid escape");
    }
  }
  pos_ = i + 1;
  return span_from(q);
}

std::expected<void, JsonError> Scanner::scan_string(ScannedValue& out) {
  auto span = scan_string_span();
  if (!span)
    return std::unexpected(std::move(span.error()));
  out.kind = JsonKind::String;
  out.span = *span;
  return {};
}

std::expected<void, JsonError> Scanner::scan_key(ScannedKey& key) {
  skip_ws();
  if (pos_ >= n_ || at(pos_) != '"')
    return fail(pos_, "expected a string key");
  auto span = scan_string_span();
  if (!span)
    return std::unexpected(std::move(span.error()));
  key.span = *span;
  skip_ws();
  if (pos_ >= n_)
    return fail(n_, "expected : after a key");
  if (at(pos_) != ':')
    return fail(pos_ + 1, "expected : after a key");
  ++pos_;
  return {};
}

std::expected<void, JsonError> Scanner::scan_number(ScannedValue& out) {
  const std::size_t start = pos_;
  if (at(pos_) == '-')
    ++pos_;
  if (pos_ >= n_ || !is_digit(at(pos_)))
    return fail(pos_, "expected a digit");
  if (at(pos_) == '0') {
    ++pos_;
  } else {
    while (pos_ < n_ && is_digit(at(pos_)))
      ++pos_;
  }
  if (pos_ < n_ && at(pos_) == '.') {
    ++pos_;
    if (pos_ >= n_ || !is_digit(at(pos_)))
      return fail(pos_, "expected a digit");
    while (pos_ < n_ && is_digit(at(pos_)))
      ++pos_;
  }
  if (pos_ < n_ && (at(pos_) == 'e' || at(pos_) == 'E')) {
    ++pos_;
    if (pos_ < n_ && (at(pos_) == '+' || at(pos_) == '-'))
      ++pos_;
    if (pos_ >= n_ || !is_digit(at(pos_)))
      return fail(pos_, "expected a digit");
    while (pos_ < n_ && is_digit(at(pos_)))
      ++pos_;
  }
  out.kind = JsonKind::Number;
  out.span = span_from(start);
  return {};
}

std::expected<void, JsonError> Scanner::scan_literal(ScannedValue& out) {
  std::string_view word;
  switch (at(pos_)) {
    case 't':
      word = "true";
      out.kind = JsonKind::Bool;
      out.flag = true;
      break;
    case 'f':
      word = "false";
      out.kind = JsonKind::Bool;
      break;
    default:
      word = "null";
      out.kind = JsonKind::Null;
      break;
  }
  if (in_.substr(pos_, word.size()) != word)
    return fail(pos_, "invalid literal");
  out.span = in_.substr(pos_, word.size());
  pos_ += word.size();
  return {};
}

std::expected<ScannedValue, JsonError> Scanner::run() {
  ScannedValue current;
  for (;;) {
    // Scan one value at the position; containers that are not empty push a
    // frame and continue with their first child.
    skip_ws();
    if (pos_ >= n_)
      return fail(n_, "expected a value");
    const unsigned char c = at(pos_);
    bool complete = true;
    switch (c) {
      case '{':
      case '[': {
        if (frames_.size() >= kMaxNesting)
          return Failure(JsonError::too_deep());
        const std::size_t start = pos_;
        const bool object = c == '{';
        ++pos_;
        skip_ws();
        if (pos_ < n_ && at(pos_) == (object ? '}' : ']')) {
          ++pos_;
          current = ScannedValue();
          current.kind = object ? JsonKind::Object : JsonKind::Array;
          current.span = span_from(start);
          break;
        }
        if (object) {
          frames_.push_back(Frame{true, start, members_.size()});
          ScannedMember& m = members_.emplace_back();
          if (auto r = scan_key(m.key); !r)
            return Failure(std::move(r.error()));
        } else {
          frames_.push_back(Frame{false, start, values_.size()});
        }
        complete = false;
        break;
      }
      case '"':
        current = ScannedValue();
        if (auto r = scan_string(current); !r)
          return Failure(std::move(r.error()));
        break;
      case 't':
      case 'f':
      case 'n':
        current = ScannedValue();
        if (auto r = scan_literal(current); !r)
          return Failure(std::move(r.error()));
        break;
      default:
        if (c == '-' || is_digit(c)) {
          current = ScannedValue();
          if (auto r = scan_number(current); !r)
            return Failure(std::move(r.error()));
          break;
        }
        return fail(pos_, "expected a value");
    }
    if (!complete)
      continue;

    // A value is complete: hand it to the innermost frame, closing frames
    // for as long as their closers follow.
    for (;;) {
      if (frames_.empty()) {
        skip_ws();
        if (pos_ < n_)
          return fail(pos_, "text after the top-level value");
        if (storage_) {
          current.adopt_tree();
          static_cast<void>(storage_.release());
        }
        return current;
      }
      Frame& f = frames_.back();
      skip_ws();
      if (!f.object) {
        values_.push_back(std::move(current));
        if (pos_ >= n_)
          return fail(n_, "expected , or ] in array");
        const unsigned char d = at(pos_);
        if (d == ',') {
          ++pos_;
          break;
        }
        if (d != ']')
          return fail(pos_ + 1, "expected , or ] in array");
        ++pos_;
        current = ScannedValue();
        current.kind = JsonKind::Array;
        current.span = span_from(f.start);
        const auto first = values_.begin() + static_cast<std::ptrdiff_t>(f.child_begin);
        current.elements = place(first, values_.end());
        values_.erase(first, values_.end());
        frames_.pop_back();
      } else {
        members_.back().value = std::move(current);
        if (pos_ >= n_)
          return fail(n_, "expected , or } in object");
        const unsigned char d = at(pos_);
        if (d == ',') {
          ++pos_;
          ScannedMember& m = members_.emplace_back();
          if (auto r = scan_key(m.key); !r)
            return Failure(std::move(r.error()));
          break;
        }
        if (d != '}')
          return fail(pos_ + 1, "expected , or } in object");
        ++pos_;
        current = ScannedValue();
        current.kind = JsonKind::Object;
        current.span = span_from(f.start);
        const auto first = members_.begin() + static_cast<std::ptrdiff_t>(f.child_begin);
        current.members = place(first, members_.end());
        members_.erase(first, members_.end());
        frames_.pop_back();
      }
    }
  }
}

}  // namespace

std::expected<ScannedValue, JsonError> scan(std::string_view input) {
  PendingLease pending;
  Scanner scanner(input, pending.get());
  return scanner.run();
}

}  // namespace scan
}  // namespace gocompat::json
