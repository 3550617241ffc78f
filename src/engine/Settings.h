#pragma once
// The settings file (JSON): server address, analytics id, stand-in switches and answers.
// Values are read by dotted path, e.g. getString("server.baseUrl", "http://127.0.0.1:8787/").
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/NumberSettings.h"

namespace engine {

class Settings {
public:
    Settings() : json_(nlohmann::json::object()) {}
    explicit Settings(nlohmann::json json)
        : json_(json.is_object() ? std::move(json) : nlohmann::json::object()) {}

    // Reads a JSON file; on failure answers nullopt and sets `error`.
    static std::optional<Settings> load(const std::filesystem::path& file, std::string& error);

    bool has(std::string_view path) const { return find(path) != nullptr; }
    const nlohmann::json* find(std::string_view path) const;
    std::string getString(std::string_view path, std::string_view fallback = {}) const;
    int64_t getInt(std::string_view path, int64_t fallback = 0) const;
    double getDouble(std::string_view path, double fallback = 0) const;
    bool getBool(std::string_view path, bool fallback = false) const;
    // A number setting (NumberSettings.h): the value when the key holds a number (or a text that is
    // one) from setting.min to setting.max, whole where a whole number is wanted; the fallback when
    // the key is absent. Anything else (1e20, -5, a fraction of a byte, "nan", true) is refused: one
    // warning line names the key, what it holds and what it may hold, and the fallback is used. The
    // same refusal is told once per settings, however often the value is read.
    double number(const NumberSetting& setting) const;
    // A setting that names one of a few choices: the text when it is one of `allowed` (exactly), the
    // fallback when the key is absent. Anything else is refused as a number is: one warning line
    // names the key, what it holds and the choices, and the fallback is used.
    std::string choice(std::string_view path, std::initializer_list<std::string_view> allowed,
                       std::string_view fallback) const;
    // Sets a value by dotted path, creating objects on the way (flags override the file this way).
    void set(std::string_view path, nlohmann::json value);
    // Changes with every set(): what is worked out from the settings can be kept until it changes.
    uint64_t version() const { return version_; }

    const nlohmann::json& json() const { return json_; }

private:
    struct Told {
        std::mutex mutex;
        std::set<std::string> lines;
    };
    void warnOnce(const std::string& line) const;

    nlohmann::json json_;
    std::shared_ptr<Told> told_ = std::make_shared<Told>();  // shared by copies of these settings
    uint64_t version_ = 0;
};

}  // namespace engine
