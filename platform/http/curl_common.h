#pragma once

// Internal to the HTTPS backend: what every libcurl transfer of the program shares, the
// synchronous client's and the network worker's alike.

#include <curl/curl.h>

#include <string>

#include "platform/http/http_client.h"

namespace torvik::curl {

// Where one transfer's body goes.
struct Sink {
    CURL* curl = nullptr;
    std::string* body = nullptr;
    size_t limit = 0;
    bool* truncated = nullptr;
    size_t discarded = 0;
};

// CURLOPT_WRITEFUNCTION for a Sink: keeps at most `limit` bytes of a successful response; a longer
// body stops the transfer (the caller asked for no more). Other bodies are not kept.
size_t writeBody(char* data, size_t size, size_t count, void* user);

// The response of a finished transfer: its status, and the error unless it was stopped on purpose.
void finishResponse(HttpResponse& response, CURL* curl, CURLcode result, const char* errorText);

// The options every handle of one client shares, with the CA bundle made once.
class Setup {
  public:
    explicit Setup(HttpOptions options);

    // Why no request can be made (a CA file that cannot be used); empty when they can.
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const HttpOptions& options() const { return options_; }

    // Sets the shared options on a handle. Empty on success, else why not.
    [[nodiscard]] std::string configure(CURL* c) const;

    // The time left until `deadline` in milliseconds, or 0 with `refusal` saying why no request
    // is made (the setup failed, not an https:// address, no time left).
    [[nodiscard]] long millisecondsLeft(const std::string& url, HttpDeadline deadline,
                                        HttpResponse& refusal) const;

    // A configured handle for a GET of `url`: the first `maxBytes` only (a range request) with
    // `prefix`, ending after `timeoutMs`, its body into `sink` (whose curl member is set), its
    // error text into `errorText` (CURL_ERROR_SIZE bytes). Null with `error` set when none.
    [[nodiscard]] CURL* newTransfer(const std::string& url, size_t maxBytes, bool prefix,
                                    long timeoutMs, Sink& sink, char* errorText,
                                    std::string& error) const;

  private:
    HttpOptions options_;
    // The system's CA bundle with the extra files; empty when there are none.
    std::string caBundle_;
    std::string error_;
};

// libcurl's global set-up, once per process.
void initialiseOnce();

}  // namespace torvik::curl
