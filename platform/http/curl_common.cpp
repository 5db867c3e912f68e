#include "platform/http/curl_common.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "platform/file_io.h"

namespace torvik::curl {

namespace {

constexpr const char* kUserAgent = "Torvik Panel";
constexpr long kMaxRedirects = 5;
// Used when libcurl does not say where its CA bundle is.
constexpr const char* kSystemCaBundle = "/etc/ssl/certs/ca-certificates.crt";
// The system's bundle holds every public CA; far below this in practice.
constexpr size_t kMaxSystemBundleBytes = 16 * 1024 * 1024;
// An error page is read to its end, up to this size, so the connection stays usable.
constexpr size_t kMaxErrorBody = 64 * 1024;

}  // namespace

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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

Setup::Setup(HttpOptions options) : options_(std::move(options)) {
    initialiseOnce();
    if (options_.extraCaFiles.empty())
        return;
    // A CA bundle in memory replaces libcurl's bundle file but not its CA folder. Where that
    // folder holds the system's CAs (hashed, read per certificate as needed), the bundle needs
    // only the extra files and a connection parses only those; otherwise it holds the system's
    // bundle as well.
    CURL* probe = curl_easy_init();
    const char* systemBundle = nullptr;
    const char* systemFolder = nullptr;
    if (probe != nullptr) {
        (void)curl_easy_getinfo(probe, CURLINFO_CAINFO, &systemBundle);
        (void)curl_easy_getinfo(probe, CURLINFO_CAPATH, &systemFolder);
    }
    std::string bundle;
    struct stat st {};
    const bool folderHoldsSystem =
        systemFolder != nullptr && ::stat(systemFolder, &st) == 0 && S_ISDIR(st.st_mode);
    // A system without a bundle file still has the CA folder that libcurl keeps using.
    if (!folderHoldsSystem &&
        !readRegularFile(systemBundle != nullptr ? systemBundle : kSystemCaBundle,
                         kMaxSystemBundleBytes, bundle)
             .empty())
        bundle.clear();
    if (probe != nullptr)
        curl_easy_cleanup(probe);
    for (const std::string& path : options_.extraCaFiles) {
        std::string extra;
        if (const std::string why = readRegularFile(path, kMaxCaFileBytes, extra); !why.empty()) {
            error_ = "cannot use the CA file " + why;
            return;
        }
        bundle += '\n';
        bundle += extra;
    }
    caBundle_ = std::move(bundle);
}

std::string Setup::configure(CURL* c) const {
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
                     static_cast<long>(options_.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeBody);
    if (!options_.reuseConnections) {
        curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    }
    if (!caBundle_.empty()) {
        curl_blob blob{const_cast<char*>(caBundle_.data()), caBundle_.size(), CURL_BLOB_COPY};
        if (curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK)
            return "libcurl cannot take a CA bundle from memory";
    }
    return {};
}

long Setup::millisecondsLeft(const std::string& url, HttpDeadline deadline,
                             HttpResponse& refusal) const {
    if (!error_.empty()) {
        refusal.error = error_;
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

CURL* Setup::newTransfer(const std::string& url, size_t maxBytes, bool prefix, long timeoutMs,
                         Sink& sink, char* errorText, std::string& error) const {
    CURL* c = curl_easy_init();
    if (c == nullptr) {
        error = "curl_easy_init failed";
        return nullptr;
    }
    error = configure(c);
    if (!error.empty()) {
        curl_easy_cleanup(c);
        return nullptr;
    }
    sink.curl = c;
    sink.limit = maxBytes;
    errorText[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // libcurl copies the text.
    const std::string range = "0-" + std::to_string(maxBytes == 0 ? 0 : maxBytes - 1);
    curl_easy_setopt(c, CURLOPT_RANGE, prefix && maxBytes > 0 ? range.c_str() : nullptr);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    return c;
}

}  // namespace torvik::curl
