#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "platform/file_io.h"
#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr const char* kUserAgent = "Torvik Panel";
constexpr long kMaxRedirects = 5;
// Used when libcurl does not say where its CA bundle is.
constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";

// The system's bundle holds every public CA; far below this in practice.
constexpr size_t kMaxSystemBundleBytes = 16 * 1024 * 1024;
constexpr const char* kCaFileVariable = "TORVIK_CA_FILE";

// An error page is read to its end, up to this size, so the connection stays usable.
constexpr size_t kMaxErrorBody = 64 * 1024;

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
        return sink->discarded <= kMaxErrorBody ? n : 0;
    }
    const size_t room = sink->limit - sink->body->size();
    sink->body->append(data, std::min(n, room));
    if (n > room) {
        *sink->truncated = true;
        return 0;
    }
    return n;
}

// The response of a finished transfer: its status, and the error unless it was stopped on purpose.
void finishResponse(HttpResponse& response, CURL* curl, CURLcode result, const char* errorText) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    if (result == CURLE_WRITE_ERROR && (response.truncated || !response.reachable()))
        return;  // stopped on purpose
    if (result != CURLE_OK) {
        response.timedOut = result == CURLE_OPERATION_TIMEDOUT;
        response.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);
        if (response.error.back() == '\n')
            response.error.pop_back();
    }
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

std::string urlWithoutUserInfo(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    const size_t host = scheme + 3;
    const size_t authorityEnd = std::min(url.find_first_of("/?#", host), url.size());
    const size_t at = url.substr(host, authorityEnd - host).rfind('@');
    if (at == std::string_view::npos)
        return std::string(url);
    return std::string(url.substr(0, host)) + std::string(url.substr(host + at + 1));
}

HttpOptions defaultHttpOptions() {
    HttpOptions options;
    if (build::kExtraCaFile[0] != '\0')
        options.extraCaFiles.emplace_back(build::kExtraCaFile);
    if (const char* env = std::getenv(kCaFileVariable); env && *env)
        options.extraCaFiles.emplace_back(env);
    return options;
}

std::vector<std::string> extraCaNotices() {
    std::vector<std::string> lines;
    const std::string name = std::string("extra trusted certificate: ");
    if (build::kExtraCaFile[0] != '\0')
        lines.push_back(name + build::kExtraCaFile + " (build setting " + kCaFileVariable + ")");
    if (const char* env = std::getenv(kCaFileVariable); env && *env)
        lines.push_back(name + env + " (environment variable " + kCaFileVariable + ")");
    return lines;
}

std::vector<HttpResponse> HttpClient::getPrefixAll(const std::vector<std::string>& urls,
                                                   size_t nBytes, HttpDeadline deadline) {
    std::vector<HttpResponse> responses;
    responses.reserve(urls.size());
    for (const std::string& url : urls)
        responses.push_back(getPrefix(url, nBytes, deadline));
    return responses;
}

struct CurlHttpClient::Impl {
    CURL* curl = nullptr;
    // Runs getPrefixAll's transfers; made at its first use, and keeps their connections.
    CURLM* multi = nullptr;
    HttpOptions options;
    // The system's CA bundle with the extra files; empty when there are none.
    std::string caBundle;
    // Set when the client could not be set up; every request then fails with it.
    std::string setupError;
    char errorText[CURL_ERROR_SIZE] = {};

    // The options every handle of the client shares.
    void configure(CURL* c);
    // The time left until `deadline`, or a response that says why no request is made.
    [[nodiscard]] long millisecondsLeft(const std::string& url, HttpDeadline deadline,
                                        HttpResponse& refusal) const;
    HttpResponse request(const std::string& url, size_t maxBytes, const char* range,
                         HttpDeadline deadline);
};

void CurlHttpClient::Impl::configure(CURL* c) {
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
                     static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    if (!options.reuseConnections) {
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    if (!caBundle.empty()) {
        curl_blob blob{caBundle.data(), caBundle.size(), CURL_BLOB_COPY};
        if (curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
            setupError = "libcurl cannot take a CA bundle from memory";
    }
}

CurlHttpClient::CurlHttpClient(HttpOptions options) : impl_(std::make_unique<Impl>()) {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->options = std::move(options);
    CURL* c = curl_easy_init();
    impl_->curl = c;
    if (!c) {
        impl_->setupError = "curl_easy_init failed";
        return;
    }
    if (!impl_->options.extraCaFiles.empty()) {
        // CURLOPT_CAINFO would replace the system's bundle; one bundle of both keeps it.
        const char* systemBundle = nullptr;
        if (curl_easy_getinfo(c, CURLINFO_CAINFO, &systemBundle) != CURLE_OK || !systemBundle)
            systemBundle = kSystemCaBundle;
        std::string bundle;
        // A system without a bundle file still has the CA folder that libcurl keeps using.
        if (!readRegularFile(systemBundle, kMaxSystemBundleBytes, bundle).empty())
            bundle.clear();
        for (const std::string& path : impl_->options.extraCaFiles) {
            std::string extra;
            if (const std::string why = readRegularFile(path, kMaxCaFileBytes, extra);
                !why.empty()) {
                impl_->setupError = "cannot use the CA file " + why;
                return;
            }
            bundle += '\n';
            bundle += extra;
        }
        impl_->caBundle = std::move(bundle);
    }
    impl_->configure(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errorText);
}

CurlHttpClient::~CurlHttpClient() {
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
    if (impl_->curl)
        curl_easy_cleanup(impl_->curl);
}

long CurlHttpClient::Impl::millisecondsLeft(const std::string& url, HttpDeadline deadline,
                                            HttpResponse& refusal) const {
    if (!setupError.empty()) {
        refusal.error = setupError;
        return 0;
    }
    if (!isHttpsUrl(url)) {
        refusal.error = "refused: not an https:// address: " + urlWithoutUserInfo(url);
        return 0;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - HttpClock::now()).count();
    if (left <= 0) {
        refusal.timedOut = true;
        refusal.error = "time limit reached before the request";
        return 0;
    }
    return static_cast<long>(left);
}

HttpResponse CurlHttpClient::Impl::request(const std::string& url, size_t maxBytes,
                                           const char* range, HttpDeadline deadline) {
    HttpResponse response;
    const long left = millisecondsLeft(url, deadline, response);
    if (left <= 0)
        return response;
    Sink sink{curl, &response.body, maxBytes, &response.truncated};
    errorText[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_RANGE, range);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    finishResponse(response, curl, curl_easy_perform(curl), errorText);
    return response;
}

HttpResponse CurlHttpClient::get(const std::string& url, size_t maxBytes, HttpDeadline deadline) {
    return impl_->request(url, maxBytes, nullptr, deadline);
}

HttpResponse CurlHttpClient::getPrefix(const std::string& url, size_t nBytes,
                                       HttpDeadline deadline) {
    if (nBytes == 0)
        return impl_->request(url, 0, nullptr, deadline);
    const std::string range = "0-" + std::to_string(nBytes - 1);
    return impl_->request(url, nBytes, range.c_str(), deadline);
}

std::vector<HttpResponse> CurlHttpClient::getPrefixAll(const std::vector<std::string>& urls,
                                                       size_t nBytes, HttpDeadline deadline) {
    std::vector<HttpResponse> responses(urls.size());
    if (!impl_->multi) {
        impl_->multi = curl_multi_init();
        if (!impl_->multi)
            return HttpClient::getPrefixAll(urls, nBytes, deadline);
        curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kMaxParallelConnections);
    }

    struct Transfer {
        CURL* easy = nullptr;
        size_t index = 0;
        Sink sink{};
        char errorText[CURL_ERROR_SIZE] = {};
    };
    const std::string range = nBytes == 0 ? std::string() : "0-" + std::to_string(nBytes - 1);
    // Stable addresses: libcurl holds pointers to the sinks and error buffers.
    std::vector<std::unique_ptr<Transfer>> transfers;
    for (size_t i = 0; i < urls.size(); ++i) {
        HttpResponse& response = responses[i];
        const long left = impl_->millisecondsLeft(urls[i], deadline, response);
        if (left <= 0)
            continue;
        auto t = std::make_unique<Transfer>();
        t->easy = curl_easy_init();
        if (!t->easy) {
            response.error = "curl_easy_init failed";
            continue;
        }
        t->index = i;
        t->sink = Sink{t->easy, &response.body, nBytes, &response.truncated};
        impl_->configure(t->easy);
        curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(t->easy, CURLOPT_URL, urls[i].c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(t->easy, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, left);
        curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, &t->sink);
        curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
        if (curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
            curl_easy_cleanup(t->easy);
            response.error = "curl_multi_add_handle failed";
            continue;
        }
        transfers.push_back(std::move(t));
    }

    // Every transfer has its own time-out, so the loop ends by the deadline at the latest.
    constexpr int kPollMs = 100;
    int running = static_cast<int>(transfers.size());
    std::string multiError;
    while (running > 0) {
        if (const CURLMcode mc = curl_multi_perform(impl_->multi, &running); mc != CURLM_OK) {
            multiError = curl_multi_strerror(mc);
            break;
        }
        if (running > 0)
            (void)curl_multi_poll(impl_->multi, nullptr, 0, kPollMs, nullptr);
        for (int queued = 0; CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued);) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            finishResponse(responses[t->index], t->easy, msg->data.result, t->errorText);
            curl_multi_remove_handle(impl_->multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
        }
    }
    for (const auto& t : transfers) {
        if (!t->easy)
            continue;
        responses[t->index].error = multiError.empty() ? "transfer did not finish" : multiError;
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
    }
    return responses;
}

}  // namespace torvik
