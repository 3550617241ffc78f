/*
 * Reads settings out of a JSON tree by dotted path, and lets callers override them in memory. The
 * getters go through find() and differ in how they treat a value of the wrong kind: the plain ones
 * convert what they can and otherwise quietly use the fallback, while number() and choice() refuse
 * it with a warning. warnOnce() keeps the lines already told, so reading a bad value repeatedly
 * does not flood the log. set() changes only the tree in memory and raises the version.
 */
#include "engine/Settings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/CharConv.h"
#include "engine/CheckedCast.h"
#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

std::optional<Settings> Settings::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read settings file " + file.string();
        return std::nullopt;
    }
    std::string why;
    nlohmann::json j = parseJson(std::string(std::istreambuf_iterator<char>(in), {}), &why);
    if (j.is_discarded()) {
        error = "settings file " + file.string() + " is not valid JSON: " + why;
        return std::nullopt;
    }
    // The constructor would silently turn an array or a bare value into empty settings, so it is
    // refused here, where the caller can still be told.
    if (!j.is_object()) {
        error = "settings file " + file.string() + " must hold a JSON object";
        return std::nullopt;
    }
    return Settings(std::move(j));
}

// Walks one object level per path segment. The pointer leads into json_ itself, so a later set()
// may change or invalidate what it points to.
const nlohmann::json* Settings::find(std::string_view path) const {
    const nlohmann::json* node = &json_;
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string key(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!node->is_object()) return nullptr;
        auto it = node->find(key);
        if (it == node->end()) {
            // Keys may themselves contain dots ("ads.ready.level_win" as one key in "ads").
            if (dot != std::string_view::npos) {
                // Only the whole remainder is tried, and only when the next segment is missing. If
                // "ads" has an object "ready", the search goes into it and never comes back for a
                // key "ready.level_win" beside it.
                std::string rest(path.substr(start));
                auto whole = node->find(rest);
                if (whole != node->end()) return &*whole;
            }
            return nullptr;
        }
        node = &*it;
        if (dot == std::string_view::npos) return node;
        start = dot + 1;
    }
    return nullptr;
}

std::string Settings::getString(std::string_view path, std::string_view fallback) const {
    const auto* v = find(path);
    // A null counts as absent here, although has() answers true for it.
    if (!v || v->is_null()) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    if (v->is_number_integer()) return std::to_string(v->get<int64_t>());
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    // Fractions, arrays and objects come back as their JSON text.
    return v->dump();
}

int64_t Settings::getInt(std::string_view path, int64_t fallback) const {
    const auto* v = find(path);
    if (!v) return fallback;
    // Must come before the integer test, which is true for unsigned values as well: 2^63 would
    // otherwise turn negative instead of giving the fallback.
    if (v->is_number_unsigned())
        return v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                   ? fallback
                   : static_cast<int64_t>(v->get<uint64_t>());
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) {
        // Converting a float outside the 64-bit range (or not a number) is undefined: such a setting
        // is as good as absent. 2^63 itself is one past the largest value.
        return truncatedTo<int64_t>(v->get<double>()).value_or(fallback);
    }
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_string()) {
        try {
            size_t used = 0;
            auto s = v->get<std::string>();
            int64_t n = std::stoll(s, &used);
            // The whole text must be used up: "42" gives 42, but "42px" stops after two of four
            // characters and gives the fallback. Text without digits or out of range throws and
            // ends there too.
            if (used == s.size()) return n;
        } catch (...) {
        }
    }
    return fallback;
}

// Does no range check, unlike number(): a text such as "inf" or "nan" is returned as stod reads
// it. A boolean gives the fallback.
double Settings::getDouble(std::string_view path, double fallback) const {
    const auto* v = find(path);
    if (!v) return fallback;
    if (v->is_number()) return v->get<double>();
    if (v->is_string()) {
        try {
            size_t used = 0;
            auto s = v->get<std::string>();
            double d = std::stod(s, &used);
            if (used == s.size()) return d;
        } catch (...) {
        }
    }
    return fallback;
}

namespace {

// A number as a setting may hold it: a JSON number, or a text that is one (in full, finite).
std::optional<double> numberIn(const nlohmann::json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        double d = 0;
        auto [end, ec] = floatFromChars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc() && end == text.data() + text.size() && !text.empty()) return d;
    }
    return std::nullopt;
}

// 30, 0.1, 1e+20, inf: as short as it reads.
std::string shown(double v) {
    char text[32];
    // "%g" keeps six digits and would show 1234567 as 1.23457e+06, so whole numbers below 1e15 are
    // printed in full. Either form fits the buffer.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string held(const nlohmann::json& v) {
    if (v.is_number()) return shown(v.get<double>());
    return v.dump();
}

}  // namespace

double Settings::number(const NumberSetting& setting) const {
    const nlohmann::json* v = find(setting.key);
    if (!v) return setting.fallback;
    const std::optional<double> n = numberIn(*v);
    // Both limits are included. The finite test comes first so that "nan" or "inf" is refused
    // whatever the limits are; 2.5 fails where a whole number is wanted, 2.0 passes.
    if (n && std::isfinite(*n) && *n >= setting.min && *n <= setting.max &&
        (!setting.whole || *n == std::trunc(*n)))
        return *n;
    // `unit` must not be null; an empty one drops the " of ..." part. A refusal then reads like
    // "is 90: not a whole number of seconds from 1 to 60; using 10".
    std::string unit = *setting.unit ? std::string(" of ") + setting.unit : std::string();
    warnOnce(std::string("setting ") + setting.key + " is " + held(*v) + ": not a " +
             (setting.whole ? "whole number" : "number") + unit + " from " + shown(setting.min) + " to " +
             shown(setting.max) + "; using " + shown(setting.fallback));
    return setting.fallback;
}

// The match is case-sensitive, and the fallback is returned without checking that it is among
// `allowed`.
std::string Settings::choice(std::string_view path, std::initializer_list<std::string_view> allowed,
                             std::string_view fallback) const {
    const nlohmann::json* v = find(path);
    if (!v) return std::string(fallback);
    if (v->is_string()) {
        const std::string& text = v->get_ref<const std::string&>();
        for (std::string_view a : allowed)
            if (text == a) return text;
    }
    std::string choices;
    for (std::string_view a : allowed) {
        if (!choices.empty()) choices += ", ";
        choices += a;
    }
    warnOnce(std::string("setting ") + std::string(path) + " is " + v->dump() + ": not one of " + choices +
             "; using " + std::string(fallback));
    return std::string(fallback);
}

void Settings::warnOnce(const std::string& line) const {
    {
        std::lock_guard lock(told_->mutex);
        // The whole line is the key, so a setting changed to another bad value is told again. The
        // lock ends before logging, so it is not held during output.
        if (!told_->lines.insert(line).second) return;
    }
    Log::warning(line);
}

bool Settings::getBool(std::string_view path, bool fallback) const {
    const auto* v = find(path);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        auto s = v->get<std::string>();
        // Only these lower-case spellings count; "True" gives the fallback.
        if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
        if (s == "false" || s == "0" || s == "no" || s == "off") return false;
    }
    return fallback;
}

void Settings::set(std::string_view path, nlohmann::json value) {
    // Raised even when the new value equals the old one.
    ++version_;
    nlohmann::json* node = &json_;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string key(
            path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        // A plain value in the way is replaced: setting "a.b" to 1 over {"a": 5} leaves {"a":
        // {"b": 1}}. A null, as made for a missing key below, becomes an object here too.
        if (!node->is_object()) *node = nlohmann::json::object();
        if (dot == std::string_view::npos) {
            (*node)[key] = std::move(value);
            return;
        }
        // Every dot opens a level, so a key that itself contains dots is not matched; find() meets
        // the nested value first.
        node = &(*node)[key];
        start = dot + 1;
    }
}

}  // namespace engine
