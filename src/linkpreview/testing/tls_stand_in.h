#pragma once
// A stand-in for the cloud service in tests and benchmarks: an HTTPS server on 127.0.0.1 with a
// certificate authority and server certificate made afresh for each stand-in (no key exists
// before the test starts or after it ends), reached through the Transport it hands out. Each
// request is answered by the test's handler: a plain answer, a stall, or a long body sent in
// pieces. Test code only.
//
// The stand-in stops by itself: destroying it wakes every stalled or streaming connection, and
// no connection streams for longer than kLongestStream. Requests are recorded for the test to
// look at. Safe from any thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "linkpreview/https_get.h"
#include "linkpreview/link.h"

namespace linkpreview::testing {

// One request as the stand-in read it.
struct SeenRequest {
  std::string method;
  std::string target;  // the path and query
  std::vector<std::pair<std::string, std::string>> headers;

  // The value of the first header of that name (any case), or empty.
  std::string header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
      if (key.size() != name.size())
        continue;
      bool same = true;
      for (std::size_t i = 0; i < key.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(key[i])) ==
               std::tolower(static_cast<unsigned char>(name[i]));
      if (same)
        return value;
    }
    return {};
  }
};

// What the stand-in does with one request.
struct Reply {
  enum class Mode : std::uint8_t {
    Answer,       // the status, headers and body, then close
    StallAnswer,  // read the request, then send nothing until released or stopped
    Stream,       // the status and headers, then `stream_bytes` of body in pieces
  };
  Mode mode = Mode::Answer;
  // Answer: how long the service takes before it answers.
  std::chrono::milliseconds delay{0};
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers{};
  std::string body{};
  // Stream: how much, in pieces of `piece` bytes with `pause` after each. Without a declared
  // length the body runs until the connection closes.
  std::uint64_t stream_bytes = 0;
  std::size_t piece = 65536;
  std::chrono::milliseconds pause{0};
  bool declare_length = true;
};

using Handler = std::function<Reply(const SeenRequest&)>;

// The site labels the server certificate names (each followed by "." and the cloud domain).
inline const std::vector<std::string>& stand_in_sites() {
  static const std::vector<std::string> sites = {"team1", "acme", "docs"};
  return sites;
}

namespace detail {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "stand-in: %s\n", what);
  ERR_print_errors_fp(stderr);
  std::abort();
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

inline void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr || X509_add_ext(cert, extension, -1) != 1)
    fail("certificate extension");
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, signed by `issuer_key` (itself when no issuer).
inline Cert make_cert(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                      long serial, const std::vector<std::pair<int, std::string>>& extensions) {
  Cert cert(X509_new());
  if (!cert || X509_set_version(cert.get(), 2) != 1 ||
      ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) != 1 ||
      X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400) == nullptr ||
      X509_set_pubkey(cert.get(), key) != 1)
    fail("certificate");
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer == nullptr ? cert.get() : issuer;
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  for (const auto& [nid, value] : extensions)
    add_extension(cert.get(), signer, nid, value);
  if (X509_sign(cert.get(), issuer_key == nullptr ? key : issuer_key, EVP_sha256()) == 0)
    fail("signing");
  return cert;
}

}  // namespace detail

class TlsStandIn {
 public:
  // The longest a Stream reply runs, whatever it was asked for.
  static constexpr std::chrono::seconds kLongestStream{60};

  explicit TlsStandIn(Handler handler) : handler_(std::move(handler)) {
    // A client that leaves mid-body must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    make_folder();
    make_certificates();
    listen_on_loopback();
    acceptor_ = std::thread([this] { accept_loop(); });
  }

  ~TlsStandIn() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      for (int fd : open_fds_)
        ::shutdown(fd, SHUT_RDWR);
    }
    wake_.notify_all();
    ::shutdown(listen_fd_, SHUT_RDWR);
    acceptor_.join();
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (std::thread& connection : connections)
      connection.join();
    ::close(listen_fd_);
    SSL_CTX_free(context_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  TlsStandIn(const TlsStandIn&) = delete;
  TlsStandIn& operator=(const TlsStandIn&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }

  // Every request for any host and port goes to the stand-in, trusted through its own CA only.
  Transport transport() const {
    return Transport{.connect_to = {"::127.0.0.1:" + std::to_string(port_)}, .ca_file = ca_file_};
  }

  std::vector<SeenRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t request_count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }
  // Waits until `count` requests have been read, for at most `limit`; whether they were.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return seen_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
  }
  // Bytes of body written by Stream replies, over all connections.
  std::uint64_t streamed_bytes() const { return streamed_.load(); }
  // From now on, connections are accepted but TLS is never begun on them.
  void stall_handshakes() {
    std::lock_guard lock(mutex_);
    stall_handshakes_ = true;
  }
  // Lets every stalled connection answer as if its handler had said Answer with `reply`.
  void release_stalls(Reply reply) {
    {
      std::lock_guard lock(mutex_);
      released_ = std::move(reply);
      released_set_ = true;
    }
    wake_.notify_all();
  }

 private:
  void make_folder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ordelin-stand-in-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      detail::fail("mkdtemp");
    folder_ = pattern;
    ca_file_ = (folder_ / "ca.pem").string();
  }

  void make_certificates() {
    detail::Key ca_key(EVP_EC_gen("P-256"));
    detail::Key server_key(EVP_EC_gen("P-256"));
    if (!ca_key || !server_key)
      detail::fail("key generation");
    detail::Cert ca = detail::make_cert(ca_key.get(), "Ordelin test CA", nullptr, nullptr, 1,
                                        {{NID_basic_constraints, "critical,CA:TRUE"},
                                         {NID_key_usage, "critical,keyCertSign,cRLSign"}});
    std::string names;
    for (const std::string& site : stand_in_sites()) {
      if (!names.empty())
        names += ',';
      names += "DNS:" + site + "." + std::string(kCloudDomain);
    }
    detail::Cert server = detail::make_cert(server_key.get(), "stand-in", ca.get(), ca_key.get(), 2,
                                            {{NID_basic_constraints, "critical,CA:FALSE"},
                                             {NID_ext_key_usage, "serverAuth"},
                                             {NID_subject_alt_name, names}});
    std::FILE* out = std::fopen(ca_file_.c_str(), "w");
    if (out == nullptr || PEM_write_X509(out, ca.get()) != 1 || std::fclose(out) != 0)
      detail::fail("writing the CA file");
    context_ = SSL_CTX_new(TLS_server_method());
    if (context_ == nullptr || SSL_CTX_set_min_proto_version(context_, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate(context_, server.get()) != 1 ||
        SSL_CTX_use_PrivateKey(context_, server_key.get()) != 1)
      detail::fail("server context");
  }

  void listen_on_loopback() {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (listen_fd_ < 0 ||
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 128) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      detail::fail("listening on the loopback");
    port_ = ntohs(address.sin_port);
  }

  void accept_loop() {
    for (;;) {
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      std::lock_guard lock(mutex_);
      if (stopping_) {
        if (fd >= 0)
          ::close(fd);
        return;
      }
      if (fd < 0)
        continue;
      open_fds_.push_back(fd);
      connections_.emplace_back([this, fd] { serve(fd); });
    }
  }

  void forget(int fd) {
    {
      std::lock_guard lock(mutex_);
      std::erase(open_fds_, fd);
    }
    ::close(fd);
  }

  bool stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
  }

  // Waits until the stand-in stops or the stalls are released; the released reply, if any.
  std::optional<Reply> stall() {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return stopping_ || released_set_; });
    if (stopping_)
      return std::nullopt;
    return released_;
  }

  void serve(int fd) {
    SSL* ssl = SSL_new(context_);
    std::optional<SeenRequest> request;
    if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1)
      request = read_request(ssl);
    if (request) {
      const Reply reply = handler_(*request);
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(*request);
      }
      seen_.notify_all();
      if (reply.mode == Reply::Mode::StallAnswer) {
        std::optional<Reply> released = stall();
        if (released)
          send_reply(ssl, *released);
      } else {
        send_reply(ssl, reply);
      }
      SSL_shutdown(ssl);
    }
    SSL_free(ssl);
    forget(fd);
  }

  // The handshake, then the request head; nothing when the client left first.
  std::optional<SeenRequest> read_request(SSL* ssl) {
    bool stall_handshake = false;
    {
      std::lock_guard lock(mutex_);
      stall_handshake = stall_handshakes_;
    }
    if (stall_handshake) {
      stall();
      return std::nullopt;
    }
    if (SSL_accept(ssl) != 1)
      return std::nullopt;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (head.size() > 65536)
        return std::nullopt;
      const int read = SSL_read(ssl, buffer, sizeof(buffer));
      if (read <= 0)
        return std::nullopt;
      head.append(buffer, static_cast<std::size_t>(read));
    }
    return parse_head(head.substr(0, head.find("\r\n\r\n")));
  }

  static SeenRequest parse_head(const std::string& head) {
    SeenRequest request;
    std::size_t at = head.find("\r\n");
    const std::string line = head.substr(0, at);
    const std::size_t space = line.find(' ');
    request.method = line.substr(0, space);
    request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
    while (at != std::string::npos) {
      const std::size_t start = at + 2;
      at = head.find("\r\n", start);
      const std::string header = head.substr(start, at == std::string::npos ? at : at - start);
      const std::size_t colon = header.find(':');
      if (colon == std::string::npos)
        continue;
      std::size_t value = colon + 1;
      while (value < header.size() && header[value] == ' ')
        ++value;
      request.headers.emplace_back(header.substr(0, colon), header.substr(value));
    }
    return request;
  }

  static bool write_all(SSL* ssl, std::string_view bytes) {
    while (!bytes.empty()) {
      const int written = SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size()));
      if (written <= 0)
        return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  void send_reply(SSL* ssl, const Reply& reply) {
    if (reply.delay.count() > 0) {
      std::unique_lock lock(mutex_);
      if (wake_.wait_for(lock, reply.delay, [&] { return stopping_; }))
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Stand-in\r\n";
    for (const auto& [key, value] : reply.headers)
      head += key + ": " + value + "\r\n";
    if (reply.mode == Reply::Mode::Stream) {
      if (reply.declare_length)
        head += "Content-Length: " + std::to_string(reply.stream_bytes) + "\r\n";
    } else {
      head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    if (!write_all(ssl, head))
      return;
    if (reply.mode != Reply::Mode::Stream) {
      write_all(ssl, reply.body);
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLongestStream;
    const std::string piece(reply.piece, ' ');
    std::uint64_t sent = 0;
    while (sent < reply.stream_bytes && std::chrono::steady_clock::now() < deadline) {
      const std::size_t size = static_cast<std::size_t>(
          std::min<std::uint64_t>(piece.size(), reply.stream_bytes - sent));
      if (!write_all(ssl, std::string_view(piece).substr(0, size)))
        return;
      sent += size;
      streamed_ += size;
      if (reply.pause.count() > 0) {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, reply.pause, [&] { return stopping_; }))
          return;
      } else if (stopping()) {
        return;
      }
    }
  }

  Handler handler_;
  std::filesystem::path folder_;
  std::string ca_file_;
  SSL_CTX* context_ = nullptr;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable seen_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool stall_handshakes_ = false;
  bool released_set_ = false;
  Reply released_;
  std::vector<int> open_fds_;
  std::vector<std::thread> connections_;
  std::vector<SeenRequest> requests_;
  std::atomic<std::uint64_t> streamed_{0};
};

}  // namespace linkpreview::testing
