/*
 * Downloads pictures with libcurl and keeps each result, picture or failure, in a map under one
 * mutex. For every request get decides under that lock whether a kept result still serves, another
 * thread's fetch is worth waiting for, or this caller must fetch. The lock is released during the
 * transfer, so a slow host holds up only callers of its own address. Pictures are handed out as
 * shared pointers and outlive the removal of their entry.
 */
#include "server/NoticePictures.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

namespace server {

namespace {

// One flag for the whole process: curl's global set-up runs once, however many NoticePictures are
// made.
std::once_flag curlStarted;

bool isWebAddress(const std::string& url) {
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return (head.rfind("http://", 0) == 0 && url.size() > 7) ||
           (head.rfind("https://", 0) == 0 && url.size() > 8);
}

// What collect gets through curl's user pointer. tooLarge records why the transfer was cut off,
// which curl itself reports merely as a write error.
struct Body {
    std::string bytes;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<Body*>(target);
    size_t n = size * count;
    // A body of exactly limit bytes still fits: with a limit of 10 and 6 bytes held, a piece of 4
    // is taken and one of 5 ends the transfer.
    if (body->bytes.size() + n > body->limit) {
        body->tooLarge = true;
        return 0;  // ends the transfer
    }
    body->bytes.append(data, n);
    return n;
}

}  // namespace

std::string pictureType(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) return "image/png";
    // char may be signed, and then the byte 0xFF reads as -1 and never equals 0xFF; hence the
    // casts.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "image/jpeg";
    return "";
}

NoticePictures::NoticePictures(Options options) : options_(options) {
    std::call_once(curlStarted, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int NoticePictures::fetches() const {
    std::lock_guard lock(mutex_);
    return fetches_;
}

std::shared_ptr<const NoticePictures::Picture> NoticePictures::get(const std::string& url,
                                                                   std::string& error) {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto it = entries_.find(url);
        if (it == entries_.end()) break;
        Entry& entry = it->second;
        if (entry.fetching) {
            // Someone fetches it now: wait for that (a little longer than the fetch may take).
            if (!fetched_.wait_for(lock, options_.timeout + std::chrono::seconds(1), [&] {
                    // Looked up afresh, because the entry may have been removed while the lock was
                    // released. All addresses share one condition variable, so a wake-up may
                    // concern another picture.
                    auto now = entries_.find(url);
                    return now == entries_.end() || !now->second.fetching;
                })) {
                error = "the picture is still being fetched";
                return nullptr;
            }
            // Starts over instead of returning, so the fresh result goes through the same expiry
            // test, and a vanished entry leads to a new fetch.
            continue;
        }
        // A kept failure is served too: null with its stored reason, without asking the host
        // again.
        if (std::chrono::steady_clock::now() < entry.until) {
            error = entry.error;
            return entry.picture;
        }
        break;
    }
    // An expired entry is refreshed in place and needs no room. If all entries are being fetched
    // none can go, and the map grows past maxEntries.
    if (entries_.size() >= options_.maxEntries && !entries_.count(url)) {
        // The entry that runs out first goes (none that is being fetched).
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (!it->second.fetching && (oldest == entries_.end() || it->second.until < oldest->second.until))
                oldest = it;
        if (oldest != entries_.end()) entries_.erase(oldest);
    }
    // Set before the lock is released, so later callers for this address wait rather than fetch as
    // well.
    entries_[url].fetching = true;
    ++fetches_;
    lock.unlock();

    std::string why;
    std::shared_ptr<const Picture> picture = fetch(url, why);

    lock.lock();
    // Still the same entry: removal passes over those being fetched.
    Entry& entry = entries_[url];
    entry.fetching = false;
    entry.picture = picture;
    entry.error = why;
    // The time counts from the end of the fetch; by default 600 seconds for a picture and 60 for a
    // failure, so a repaired address is tried again soon.
    entry.until = std::chrono::steady_clock::now() + (picture ? options_.keep : options_.keepFailure);
    fetched_.notify_all();
    error = why;
    return picture;
}

std::shared_ptr<const NoticePictures::Picture> NoticePictures::fetch(const std::string& url,
                                                                     std::string& error) const {
    if (!isWebAddress(url)) {
        error = "not an http or https address";
        return nullptr;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "cannot start a request";
        return nullptr;
    }
    Body body;
    body.limit = options_.maxBytes;
    char message[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed, so a 302 reaches the status check below and becomes an error.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-outs, which would be unsound with several threads
    // fetching.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    // Stops a transfer whose announced length is too large; collect catches one that announces
    // none.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBytes));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "hoglet-server");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
    CURLcode rc = curl_easy_perform(c);
    // Tested before the general error, which would otherwise describe collect's refusal as a
    // failed write.
    if (body.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        error = "the picture is larger than " + std::to_string(options_.maxBytes) + " bytes";
        return nullptr;
    }
    if (rc != CURLE_OK) {
        error = message[0] ? message : curl_easy_strerror(rc);
        return nullptr;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        error = "the picture's host answered " + std::to_string(status);
        return nullptr;
    }
    // The type comes from the bytes, not from the host's Content-Type, so an error page sent with
    // status 200 is refused.
    std::string type = pictureType(body.bytes);
    if (type.empty()) {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->bytes = std::move(body.bytes);
    picture->contentType = type;
    return picture;
}

}  // namespace server
