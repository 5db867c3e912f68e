#include "platform/http/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/http/curl_common.h"
#include "torvik/build_config.h"

namespace torvik {

namespace {

constexpr const char* kCaFileVariable = "TORVIK_CA_FILE";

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

HttpOptions HttpClient::options() const {
    return defaultHttpOptions();
}

struct CurlHttpClient::Impl {
    explicit Impl(HttpOptions options) : setup(std::move(options)) {}

    const curl::Setup setup;
    CURL* curl = nullptr;
    // Runs getPrefixAll's transfers; made at its first use, and keeps their connections.
    CURLM* multi = nullptr;
    // Set when the client could not be set up; every request then fails with it.
    std::string setupError;
    char errorText[CURL_ERROR_SIZE] = {};

    HttpResponse request(const std::string& url, size_t maxBytes, bool prefix,
                         HttpDeadline deadline);
};

CurlHttpClient::CurlHttpClient(HttpOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    CURL* c = curl_easy_init();
    impl_->curl = c;
    if (!c) {
        impl_->setupError = "curl_easy_init failed";
        return;
    }
    impl_->setupError = impl_->setup.configure(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errorText);
}

CurlHttpClient::~CurlHttpClient() {
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
    if (impl_->curl)
        curl_easy_cleanup(impl_->curl);
}

HttpResponse CurlHttpClient::Impl::request(const std::string& url, size_t maxBytes, bool prefix,
                                           HttpDeadline deadline) {
    HttpResponse response;
    if (!setupError.empty()) {
        response.error = setupError;
        return response;
    }
    const long left = setup.millisecondsLeft(url, deadline, response);
    if (left <= 0)
        return response;
    curl::Sink sink{curl, &response.body, maxBytes, &response.truncated};
    errorText[0] = '\0';
    // libcurl copies the texts.
    const std::string range = "0-" + std::to_string(maxBytes == 0 ? 0 : maxBytes - 1);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_RANGE, prefix && maxBytes > 0 ? range.c_str() : nullptr);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl::finishResponse(response, curl, curl_easy_perform(curl), errorText);
    return response;
}

HttpResponse CurlHttpClient::get(const std::string& url, size_t maxBytes, HttpDeadline deadline) {
    return impl_->request(url, maxBytes, false, deadline);
}

HttpResponse CurlHttpClient::getPrefix(const std::string& url, size_t nBytes,
                                       HttpDeadline deadline) {
    return impl_->request(url, nBytes, true, deadline);
}

HttpOptions CurlHttpClient::options() const {
    return impl_->setup.options();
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
        curl::Sink sink{};
        char errorText[CURL_ERROR_SIZE] = {};
    };
    // Stable addresses: libcurl holds pointers to the sinks and error buffers.
    std::vector<std::unique_ptr<Transfer>> transfers;
    for (size_t i = 0; i < urls.size(); ++i) {
        HttpResponse& response = responses[i];
        const long left = impl_->setup.millisecondsLeft(urls[i], deadline, response);
        if (left <= 0)
            continue;
        auto t = std::make_unique<Transfer>();
        t->index = i;
        t->sink.body = &response.body;
        t->sink.truncated = &response.truncated;
        std::string error;
        t->easy =
            impl_->setup.newTransfer(urls[i], nBytes, true, left, t->sink, t->errorText, error);
        if (!t->easy) {
            response.error = error;
            continue;
        }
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
            curl::finishResponse(responses[t->index], t->easy, msg->data.result, t->errorText);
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
