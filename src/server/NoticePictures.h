#pragma once
// The pictures of the server's own notices, fetched from wherever the operator put them and handed
// on from this server's origin (/noticePicture): a web page may read a picture of another site only
// when that site allows it (CORS), which a picture host rarely does, while the server may fetch
// anything. Only addresses that the notice store names are ever fetched (never one from a request),
// over http or https, without following redirects, within the game's own limits for a picture
// (PNG or JPEG, at most maxBytes); what came back, or the failure, is kept a while, so the players
// of a new notice cost its host one fetch. Safe to call from many threads; one fetch per address at
// a time, the other callers waiting for it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace server {

class NoticePictures {
public:
    struct Options {
        size_t maxBytes = 8 * 1024 * 1024;  // the game's server.maxPictureBytes
        std::chrono::milliseconds timeout{10'000};
        std::chrono::seconds keep{600};        // a picture fetched
        std::chrono::seconds keepFailure{60};  // a failure
        size_t maxEntries = 64;                // addresses kept; the oldest goes first
    };
    struct Picture {
        std::string bytes;
        std::string contentType;  // "image/png" or "image/jpeg", from the bytes themselves
    };

    NoticePictures() : NoticePictures(Options{}) {}
    explicit NoticePictures(Options options);

    // The picture at `url`, or null with `error` saying why (not an http(s) address, the host's
    // answer, too large, not a PNG or JPEG, a time-out).
    std::shared_ptr<const Picture> get(const std::string& url, std::string& error);
    // Fetches made so far (tests).
    int fetches() const;

private:
    struct Entry {
        std::shared_ptr<const Picture> picture;
        std::string error;
        std::chrono::steady_clock::time_point until{};
        bool fetching = false;
    };
    std::shared_ptr<const Picture> fetch(const std::string& url, std::string& error) const;

    Options options_;
    mutable std::mutex mutex_;
    std::condition_variable fetched_;
    std::map<std::string, Entry> entries_;
    int fetches_ = 0;
};

// "image/png" or "image/jpeg" for bytes that start like one, else "".
std::string pictureType(const std::string& bytes);

}  // namespace server
