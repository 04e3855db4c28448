#include "linkpreview/https_get.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace linkpreview {
namespace {

// libcurl's global state, set up once per process before the first handle (its own set-up is
// not safe from several threads) and kept until the process ends.
bool curl_ready() {
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ready;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// A text holding a credential, wiped before its storage is given back.
struct SecretText {
  std::string text;
  SecretText() = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { OPENSSL_cleanse(text.data(), text.size()); }
};

// What the callbacks learn while the transfer runs.
struct Transfer {
  CURL* handle = nullptr;
  std::string body{};
  // The headers of the final answer are in: a failure from here on is the body's.
  bool answered = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line != "\r\n" && line != "\n")
    return length;
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200)
    return length;  // an interim answer; the real one follows
  transfer.answered = true;
  curl_off_t declared = -1;
  curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
  if (declared > static_cast<curl_off_t>(kBodyLimit))
    return 0;  // refused before any of it is read
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (length > kBodyLimit - transfer.body.size())
    return 0;  // a short count ends the transfer with a write error
  transfer.body.append(data, length);
  return length;
}

template <class Value>
bool set(CURL* handle, CURLoption option, Value value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

std::string basic_authorization(BasicCredentials credentials) {
  SecretText plain;
  plain.text.reserve(credentials.user.size() + 1 + credentials.password.size());
  plain.text.append(credentials.user);
  plain.text.push_back(':');
  plain.text.append(credentials.password);
  std::string header = "Basic ";
  const std::size_t prefix = header.size();
  header.resize(prefix + 4 * ((plain.text.size() + 2) / 3) + 1);
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(header.data() + prefix),
                                      reinterpret_cast<const unsigned char*>(plain.text.data()),
                                      static_cast<int>(plain.text.size()));
  header.resize(prefix + static_cast<std::size_t>(written));
  return header;
}

std::expected<HttpAnswer, HttpFailure> https_get(const std::string& url,
                                                 BasicCredentials credentials,
                                                 const Transport& transport) {
  const auto builder_error = [&] {
    return std::unexpected(HttpFailure{HttpFailure::Kind::Builder, url});
  };
  if (!curl_ready())
    return builder_error();
  std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle)
    return builder_error();
  CURL* easy = handle.get();

  SecretText authorization;
  authorization.text = "Authorization: " + basic_authorization(credentials);
  curl_slist* list = curl_slist_append(nullptr, authorization.text.c_str());
  std::unique_ptr<curl_slist, ListDeleter> headers(list);
  if (list == nullptr || curl_slist_append(list, "Accept: application/json") == nullptr)
    return builder_error();

  Transfer transfer{.handle = easy};
  bool ok = set(easy, CURLOPT_URL, url.c_str()) && set(easy, CURLOPT_HTTPGET, 1L) &&
            set(easy, CURLOPT_HTTPHEADER, list) &&
            // Only https, and no redirect: a Location could name another host or plain http,
            // and the credentials must reach no one but the site the link named.
            set(easy, CURLOPT_PROTOCOLS_STR, "https") && set(easy, CURLOPT_FOLLOWLOCATION, 0L) &&
            set(easy, CURLOPT_MAXREDIRS, 0L) && set(easy, CURLOPT_SSL_VERIFYPEER, 1L) &&
            set(easy, CURLOPT_SSL_VERIFYHOST, 2L) &&
            set(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
            set(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(kTimeLimit.count())) &&
            // Several transfers run at once on their own threads: no signals.
            set(easy, CURLOPT_NOSIGNAL, 1L) && set(easy, CURLOPT_HEADERFUNCTION, on_header) &&
            set(easy, CURLOPT_HEADERDATA, &transfer) && set(easy, CURLOPT_WRITEFUNCTION, on_body) &&
            set(easy, CURLOPT_WRITEDATA, &transfer);
  curl_slist* mapped = nullptr;
  for (const std::string& entry : transport.connect_to) {
    curl_slist* grown = curl_slist_append(mapped, entry.c_str());
    if (grown == nullptr) {
      curl_slist_free_all(mapped);
      return builder_error();
    }
    mapped = grown;
  }
  std::unique_ptr<curl_slist, ListDeleter> connect_to(mapped);
  if (connect_to)
    ok = ok && set(easy, CURLOPT_CONNECT_TO, connect_to.get()) && set(easy, CURLOPT_NOPROXY, "*");
  if (!transport.ca_file.empty()) {
    ok = ok && set(easy, CURLOPT_CAINFO, transport.ca_file.c_str()) &&
         set(easy, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  if (!ok)
    return builder_error();

  const CURLcode result = curl_easy_perform(easy);
  if (result != CURLE_OK) {
    if (transfer.answered)
      return std::unexpected(HttpFailure{HttpFailure::Kind::Body, {}});
    return std::unexpected(HttpFailure{HttpFailure::Kind::Sending, url});
  }
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return HttpAnswer{static_cast<std::uint16_t>(status), std::move(transfer.body)};
}

}  // namespace linkpreview
