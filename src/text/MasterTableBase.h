#pragma once
// A table of master records read from one comma-separated text resource. The header row names the
// record fields; every data row becomes one record, in file order.
//
// The format is the one our content tools write: quotes are balanced by counting them, not by
// tracking which quote opens a cell, so a quoted cell may hold commas and line breaks, and a doubled
// quote inside a quoted cell is one quote. Cells are never trimmed.
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "text/MasterBase.h"

namespace master_csv {

// White space that String.Trim would take off, as UTF-8: the ASCII controls and blank, NEL, NBSP and
// the other Unicode spaces. Answers the length of the white-space character at the front or back.
inline size_t spaceAtFront(std::string_view s) {
    if (s.empty()) return 0;
    char c = s.front();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    static constexpr std::string_view wide[] = {
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
        "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
        "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (auto w : wide)
        if (s.starts_with(w)) return w.size();
    return 0;
}

inline size_t spaceAtBack(std::string_view s) {
    if (s.empty()) return 0;
    char c = s.back();
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    for (size_t n : {size_t(2), size_t(3)}) {
        if (s.size() >= n && spaceAtFront(s.substr(s.size() - n)) == n) return n;
    }
    return 0;
}

inline std::string_view trim(std::string_view s) {
    while (size_t n = spaceAtFront(s)) s.remove_prefix(n);
    while (size_t n = spaceAtBack(s)) s.remove_suffix(n);
    return s;
}

inline std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            parts.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

inline bool oddQuotes(std::string_view s) {
    size_t count = 0;
    for (char c : s) count += c == '"';
    return count % 2 == 1;
}

// A cell wrapped in quotes loses them, and its doubled quotes become single; any other cell is kept
// exactly as written.
inline std::string unquote(std::string cell) {
    if (cell.size() < 2 || cell.front() != '"' || cell.back() != '"') return cell;
    std::string out;
    out.reserve(cell.size() - 2);
    for (size_t i = 1; i + 1 < cell.size(); ++i) {
        out += cell[i];
        if (cell[i] == '"' && i + 2 < cell.size() && cell[i + 1] == '"') ++i;
    }
    return out;
}

}  // namespace master_csv

template <typename T>
class MasterTableBase {
    static_assert(std::is_base_of_v<MasterBase, T>, "master records derive from MasterBase");
    static_assert(std::is_default_constructible_v<T>, "master records are built without arguments");

public:
    // Reads the text resource `filePath` (no extension, e.g. "Master/StringMaster") and rebuilds the
    // list. Answers false, with an error line in the log and in lastError(), when the resource is
    // missing (the list is untouched), when a quote is never closed (the list is untouched), or when a
    // cell is not a number of its field's type or the header repeats a column (the new list keeps the
    // rows read before that row). Rows whose cell count differs from the header are reported as a
    // warning and skipped.
    bool Load(const engine::Resources& res, std::string_view filePath);

    // The records in file order; empty before the first successful read.
    const std::vector<T>& All() const { return hasMasters_ ? masters_ : empty(); }
    // False until a Load got as far as rebuilding the list.
    bool hasMasters() const { return hasMasters_; }
    // Why the last Load failed; empty after one that succeeded.
    const std::string& lastError() const { return lastError_; }

private:
    static const std::vector<T>& empty() {
        static const std::vector<T> none;
        return none;
    }

    bool fail(std::string_view filePath, std::string message) {
        lastError_ = "master table \"" + std::string(filePath) + "\": " + message;
        engine::Log::error(lastError_);
        return false;
    }

    // One logical line: split into cells, rejoin quoted commas, unquote, and append a record.
    bool ParseLine(const std::string& line, const std::vector<std::string>& headerElements,
                   std::string& error);

    std::vector<T> masters_;
    bool hasMasters_ = false;
    std::string lastError_;
};

template <typename T>
bool MasterTableBase<T>::Load(const engine::Resources& res, std::string_view filePath) {
    auto resource = res.loadText(filePath);
    if (!resource) return fail(filePath, "no such text resource");
    lastError_.clear();

    std::string_view raw = *resource;
    if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);  // byte-order mark of the text file
    std::string text;
    text.reserve(raw.size() + 1);
    for (char c : master_csv::trim(raw))
        if (c != '\r') text += c;
    text += '\n';

    std::vector<std::string> physical = master_csv::split(text, '\n');
    std::vector<std::string> headerElements = master_csv::split(physical.front(), ',');

    // Join physical lines into logical ones until each holds an even number of quotes. Each logical
    // line remembers the physical line it starts on, for the messages.
    std::vector<std::string> lines(physical.begin() + 1, physical.end());
    std::vector<size_t> lineNumbers;
    for (size_t i = 0; i < lines.size(); ++i) lineNumbers.push_back(i + 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        while (master_csv::oddQuotes(lines[i])) {
            if (i + 1 >= lines.size())
                return fail(filePath,
                            "line " + std::to_string(lineNumbers[i]) + ": quote opened here is never closed");
            lines[i] += '\n';
            lines[i] += lines[i + 1];
            lines.erase(lines.begin() + std::ptrdiff_t(i) + 1);
            lineNumbers.erase(lineNumbers.begin() + std::ptrdiff_t(i) + 1);
        }
    }

    masters_.clear();
    hasMasters_ = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string error;
        if (!ParseLine(lines[i], headerElements, error))
            return fail(filePath, "line " + std::to_string(lineNumbers[i]) + ": " + error);
    }
    return true;
}

template <typename T>
bool MasterTableBase<T>::ParseLine(const std::string& line, const std::vector<std::string>& headerElements,
                                   std::string& error) {
    std::vector<std::string> cells = master_csv::split(line, ',');
    if (cells.size() == 1) return true;  // empty lines and lines without a comma carry no record

    for (size_t i = 0; i + 1 < cells.size();) {
        if (!master_csv::oddQuotes(cells[i])) {
            ++i;
            continue;
        }
        cells[i] += ',';
        cells[i] += cells[i + 1];
        cells.erase(cells.begin() + std::ptrdiff_t(i) + 1);
    }
    for (auto& cell : cells) cell = master_csv::unquote(std::move(cell));

    if (cells.size() != headerElements.size()) {
        engine::Log::warning("can't load: " + line);
        for (const auto& cell : cells) engine::Log::debug(cell);
        return true;
    }

    MasterBase::Params param;
    std::set<std::string_view> seen;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!seen.insert(headerElements[i]).second) {
            error = "the header names the column \"" + headerElements[i] + "\" twice";
            return false;
        }
        param.emplace_back(headerElements[i], cells[i]);
    }
    T record;
    if (!record.Load(param, error)) return false;
    masters_.push_back(std::move(record));
    return true;
}
