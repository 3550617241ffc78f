/*
 * Escapes each line once, echoes it if its level allows, and keeps it in a bounded buffer, with
 * all state behind one mutex. Log::write() escapes before taking the lock and stores the line
 * whether or not it was shown. escapeForLog() walks the text by code point, relying on
 * codePointAt() to tell well-formed UTF-8 from stray bytes. The sink runs with the mutex held, so
 * it must not call back into Log.
 */
#include "engine/Log.h"

#include <cstdio>
#include <deque>

namespace engine {
namespace {

constexpr size_t kMaxCaptured = 20000;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Warning;
    std::function<void(std::string_view)> sink;
};

LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

// The code point of well-formed UTF-8 at `pos` and its length in bytes; length 0 when the bytes
// there are not (a stray continuation byte, an overlong form, a surrogate, a cut-off sequence).
struct CodePoint {
    char32_t value = 0;
    size_t length = 0;
};
CodePoint codePointAt(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    size_t length;
    char32_t cp;
    if (lead < 0x80) return {lead, 1};
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
    // them counts as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {};
    }
    if (pos + length > text.size()) return {};
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80) return {};
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. E0 80 AF decodes to
    // 0x2F, below 0x800, so it is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {};
    return {cp, length};
}

bool escaped(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0x200E || cp == 0x200F || cp == 0x061C;
}

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    // Highest digit first: 0x1b with two digits takes shift 4 for '1', then shift 0 for 'b'.
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

std::string escapeForLog(std::string_view text) {
    // Most lines are plain printable ASCII: those are copied as they are.
    size_t plain = 0;
    while (plain < text.size() && static_cast<unsigned char>(text[plain]) >= 0x20 &&
           static_cast<unsigned char>(text[plain]) < 0x7F)
        ++plain;
    std::string out(text.substr(0, plain));
    if (plain == text.size()) return out;
    out.reserve(text.size() + 16);
    for (size_t pos = plain; pos < text.size();) {
        const CodePoint cp = codePointAt(text, pos);
        if (cp.length == 0) {
            appendHex(out, "\\x", static_cast<unsigned char>(text[pos]), 2);
            // Skips one byte only, so a valid character right after a bad byte is still decoded.
            ++pos;
            continue;
        }
        if (!escaped(cp.value)) {
            out.append(text.substr(pos, cp.length));
        } else if (cp.value == '\n') {
            out += "\\n";
        } else if (cp.value == '\r') {
            out += "\\r";
        } else if (cp.value == '\t') {
            out += "\\t";
        } else if (cp.value < 0x80) {
            appendHex(out, "\\x", cp.value, 2);
        } else {
            // Every code point escaped() picks is below 0x10000, so four digits are enough.
            appendHex(out, "\\u", cp.value, 4);
        }
        pos += cp.length;
    }
    return out;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "debug";
}

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    // Compares with logLevelName(), so both directions share one spelling; the match is exact, and
    // "Error" gives nothing.
    for (LogLevel level : {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        if (name == logLevelName(level)) return level;
    return std::nullopt;
}

void Log::write(LogLevel level, std::string_view raw, bool trace) {
    std::string text = escapeForLog(raw);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Relies on LogLevel being declared from least to most severe.
    bool shown = trace ? s.echoLevel == LogLevel::Debug : level >= s.echoLevel;
    if (shown && (s.echo || s.sink)) {
        std::string line = std::string("[") + logLevelName(level) + "] ";
        line.append(text);
        line += '\n';
        if (s.echo) std::fwrite(line.data(), 1, line.size(), stderr);
        if (s.sink) s.sink(line);
    }
    // Moves the text away, so this has to stay after the echo has copied it.
    s.lines.push_back({level, std::move(text)});
    if (s.lines.size() > kMaxCaptured) s.lines.pop_front();
}

std::vector<LogLine> Log::take() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Copied and cleared under one lock, so a line from another thread is neither lost nor
    // returned twice.
    std::vector<LogLine> out(s.lines.begin(), s.lines.end());
    s.lines.clear();
    return out;
}

std::vector<LogLine> Log::snapshot() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

bool Log::echo() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.echo;
}

void Log::setEchoLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

LogLevel Log::echoLevel() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.echoLevel;
}

void Log::setSink(std::function<void(std::string_view line)> sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // write() calls the sink under this same mutex, so the old sink is no longer running once this
    // returns.
    s.sink = std::move(sink);
}

// The echo flag is shared by the whole process, so overlapping silencers must end in reverse order
// to restore it correctly.
ScopedLogSilencer::ScopedLogSilencer() : previous_(Log::echo()) {
    Log::setEcho(false);
}
ScopedLogSilencer::~ScopedLogSilencer() {
    Log::setEcho(previous_);
}

bool logContains(LogLevel level, std::string_view needle) {
    // Searches a copy of the escaped text, so a needle holding a real line break never matches.
    for (const auto& line : Log::snapshot()) {
        if (line.level == level && line.text.find(needle) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine
