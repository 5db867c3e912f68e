/*
 * Performs blocking HTTPS GETs through one reused libcurl easy handle. The constructor sets the
 * options that every transfer shares and merges any extra CA files with the system bundle. A setup
 * failure is stored, and every later request returns it. get and getPrefix both go through
 * Impl::request, which sets the per-call options and turns the curl result into an HttpResponse.
 * writeBody enforces the byte limit and drains error pages.
 */
#include "platform/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr const char* kUserAgent = "Torvik Panel";
constexpr long kMaxRedirects = 5;
// Used when libcurl does not say where its CA bundle is.
constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = std::move(text).str();
    return !in.bad();
}

// An error page is read to its end, up to this size, so the connection stays usable.
constexpr size_t kMaxErrorBody = 64 * 1024;

// Per-transfer state for writeBody, living on request()'s stack during curl_easy_perform;
// discarded counts the bytes of a non-success body, which are dropped.
struct Sink {
    CURL* curl;
    std::string* body;
    size_t limit;
    bool* truncated;
    size_t discarded = 0;
};

// Keeps at most `limit` bytes of a successful response; a longer body stops the transfer (the
// caller asked for no more). Other bodies are not kept.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 && status != 206) {
        sink->discarded += n;
        // An error page is read to its end so the connection can be reused; past kMaxErrorBody,
        // returning 0 aborts the transfer with CURLE_WRITE_ERROR.
        return sink->discarded <= kMaxErrorBody ? n : 0;
    }
    // body never grows past limit, so room cannot wrap. With limit 1024, a first chunk of 1500
    // bytes keeps 1024, sets truncated and returns 0, and request() treats that write error as
    // deliberate.
    const size_t room = sink->limit - sink->body->size();
    sink->body->append(data, std::min(n, room));
    if (n > room) {
        *sink->truncated = true;
        return 0;
    }
    return n;
}

}  // namespace

bool isHttpsUrl(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size())
        return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    }
    return true;
}

HttpOptions defaultHttpOptions() {
    HttpOptions options;
    if (build::kExtraCaFile[0] != '\0')
        options.extraCaFiles.emplace_back(build::kExtraCaFile);
    if (const char* env = std::getenv("TORVIK_CA_FILE"); env && *env)
        options.extraCaFiles.emplace_back(env);
    return options;
}

struct CurlHttpClient::Impl {
    CURL* curl = nullptr;
    HttpOptions options;
    // Set when the client could not be set up; every request then fails with it.
    std::string setupError;
    // libcurl writes its detailed message here through CURLOPT_ERRORBUFFER, so the buffer must
    // live as long as the handle.
    char errorText[CURL_ERROR_SIZE] = {};

    HttpResponse request(const std::string& url, size_t maxBytes, const char* range,
                         HttpDeadline deadline);
};

CurlHttpClient::CurlHttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
    // curl_global_init is not thread-safe and must run once before any handle is made, even when
    // clients are built on several threads.
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->options = std::move(options);
    CURL* c = curl_easy_init();
    impl_->curl = c;
    if (!c) {
        impl_->setupError = "curl_easy_init failed";
        return;
    }
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which a multi-threaded program
    // needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(impl_->options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errorText);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    if (!impl_->options.reuseConnections) {
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }

    if (!impl_->options.extraCaFiles.empty()) {
        // CURLOPT_CAINFO would replace the system's bundle; one bundle of both keeps it.
        const char* systemBundle = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_CAINFO, &systemBundle) != CURLE_OK || !systemBundle)
            systemBundle = kSystemCaBundle;
        std::string bundle;
        // A system without a bundle file still has the CA folder that libcurl keeps using.
        if (!readFile(systemBundle, bundle))
            bundle.clear();
        for (const std::string& path : impl_->options.extraCaFiles) {
            std::string extra;
            // An unreadable extra CA file makes every later request fail, while an unreadable
            // system bundle only leaves the bundle empty.
            if (!readFile(path, extra)) {
                impl_->setupError = "cannot read the CA file " + path;
                return;
            }
            // The newline keeps a file that lacks a final newline from running into the next
            // certificate.
            bundle += '\n';
            bundle += extra;
        }
        // CURL_BLOB_COPY makes libcurl keep its own copy, so the local string may go when the
        // constructor returns.
        curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
        if (curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
            impl_->setupError = "libcurl cannot take a CA bundle from memory";
    }
}

CurlHttpClient::~CurlHttpClient() {
    if (impl_->curl)
        curl_easy_cleanup(impl_->curl);
}

HttpResponse CurlHttpClient::Impl::request(const std::string& url, size_t maxBytes,
                                           const char* range, HttpDeadline deadline) {
    HttpResponse response;
    if (!setupError.empty()) {
        response.error = setupError;
        return response;
    }
    if (!isHttpsUrl(url)) {
        response.error = "refused: not an https:// address: " + url;
        return response;
    }
    // The time left is rounded up so a deadline still ahead never becomes 0 ms, which libcurl
    // reads as no limit: 0.3 ms left gives 1 ms.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - HttpClock::now()).count();
    if (left <= 0) {
        response.timedOut = true;
        response.error = "time limit reached before the request";
        return response;
    }
    Sink sink{curl, &response.body, maxBytes, &response.truncated};
    // The handle is reused, so every per-call option is set again here; a null range clears one
    // left by an earlier getPrefix.
    errorText[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // A write error that follows a cut at the limit, or one on a response that reachable()
    // rejects, is not a failure and carries no error text.
    if (result == CURLE_WRITE_ERROR && (response.truncated || !response.reachable()))
        return response;  // stopped on purpose
    if (result != CURLE_OK) {
        response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
        response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        if (response.error.back() == '\n')
            response.error.pop_back();
    }
    return response;
}

HttpResponse CurlHttpClient::get(const std::string& url, size_t maxBytes, HttpDeadline deadline) {
    return impl_->request(url, maxBytes, nullptr, deadline);
}

HttpResponse CurlHttpClient::getPrefix(const std::string& url, size_t nBytes,
                                       HttpDeadline deadline) {
    // nBytes - 1 would wrap for 0, so a zero prefix is a plain GET whose limit of 0 cuts any
    // successful body at once.
    if (nBytes == 0)
        return impl_->request(url, 0, nullptr, deadline);
    // Range ends are inclusive: nBytes 512 asks for 0-511, and a server that ignores the range is
    // cut at 512 by writeBody.
    const std::string range = "0-" + std::to_string(nBytes - 1);
    return impl_->request(url, nBytes, range.c_str(), deadline);
}

}  // namespace torvik
