#pragma once
// One HTTPS GET with Basic credentials, as a preview needs it: verified TLS, no redirect
// followed, an overall time limit and a cap on the body. Each call builds its own connection and
// keeps nothing afterwards; safe from any number of threads at once.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "linkpreview/preview_error.h"

namespace linkpreview {

// Covers connecting, the TLS handshake, sending, waiting for the answer and reading its body.
inline constexpr std::chrono::milliseconds kTimeLimit{10000};
// The largest body read; a longer one (declared or sent) fails the call as a body error.
inline constexpr std::size_t kBodyLimit = std::size_t{8} << 20;

// Where requests go and which certificates vouch for the server. The program always uses the
// empty value: host names as the system resolves them, the system's CA store, the environment's
// proxy settings. Only tests and benchmarks fill it, to reach a stand-in on the loopback; no
// command argument or setting reaches it.
struct Transport {
  // "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" entries: requests for HOST:PORT connect there
  // instead, while the name checked against the certificate stays HOST. When any is given, no
  // proxy is used.
  std::vector<std::string> connect_to;
  // A PEM file of the only certificates trusted, in place of the system's store; empty for the
  // store.
  std::string ca_file;
};

struct BasicCredentials {
  std::string_view user;
  std::string_view password;
};

struct HttpAnswer {
  std::uint16_t status = 0;
  std::string body;
};

// "Basic " and the padded standard Base64 of "{user}:{password}".
std::string basic_authorization(BasicCredentials credentials);

// GETs `url` with the headers "Authorization" (basic_authorization) and "Accept:
// application/json" and answers the status and the whole body, whatever the status; a redirect
// is answered as it came, never followed. Only https is spoken; the server's certificate and
// name are verified. A failure before the answer's headers arrived is Sending (or Builder) with
// `url`; one while its body was read is Body without an address. The credentials go only into
// the one header; nothing is logged.
std::expected<HttpAnswer, HttpFailure> https_get(const std::string& url,
                                                 BasicCredentials credentials,
                                                 const Transport& transport = {});

}  // namespace linkpreview
