#include "engine/render/LineBreak.h"

#include <linebreak.h>

#include <algorithm>
#include <mutex>

namespace engine::text {

namespace {

size_t utf8Length(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The code point starting at `at` (a broken sequence reads as one unknown character per byte).
char32_t codePointAt(std::string_view s, size_t at, size_t& length) {
    auto lead = static_cast<unsigned char>(s[at]);
    length = std::min(utf8Length(lead), s.size() - at);
    if (length == 1) return lead < 0x80 ? lead : 0xFFFD;
    char32_t cp = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        auto c = static_cast<unsigned char>(s[at + i]);
        if ((c & 0xC0) != 0x80) {
            length = 1;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
}

// Letters of the scripts whose lines break between characters: kana, CJK ideographs, Hangul.
bool isCjkLetter(char32_t c) {
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The conditional Japanese starters of UAX #14 (class CJ: small kana, the prolonged sound mark):
// Japanese and Chinese text breaks strictly, treating them as non-starters as the rules allow, so no
// line begins with ゃ, ッ or ー.
bool isConditionalStarter(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC:
            return true;
        default:
            return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF70);
    }
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
    // The ideographic space of Chinese and Japanese text, too.
    while (s.size() >= 3 && s.substr(s.size() - 3) == "\xE3\x80\x80") s.remove_suffix(3);
    return s;
}

// A last line holding a single character of a CJK script (closing marks and spaces beside it do not
// count): what Japanese, Chinese and Korean typesetting avoids.
bool isLoneCharacter(std::string_view line) {
    int cjk = 0, others = 0;
    for (size_t at = 0, n = 0; at < line.size(); at += n) {
        char32_t c = codePointAt(line, at, n);
        if (isCjkLetter(c)) {
            ++cjk;
        } else if (c < 0x80 && ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))) {
            ++others;
        }
    }
    return cjk == 1 && others == 0;
}

bool isLanguage(std::string_view language, std::string_view code) {
    return language.substr(0, 2) == code &&
           (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

bool isKorean(std::string_view language) {
    return isLanguage(language, "ko");
}

bool breaksStrictly(std::string_view language) {
    return isLanguage(language, "ja") || isLanguage(language, "zh");
}

// One paragraph (no line feed) into lines no wider than `width`.
void wrapParagraph(std::string_view para, std::string_view language, int width, const Measure& measure,
                   std::vector<std::string>& out) {
    if (para.empty() || measure(trimRight(para)) <= width) {
        out.emplace_back(trimRight(para));
        return;
    }
    std::vector<size_t> all = breakOpportunities(para, language);
    all.push_back(para.size());
    // Korean breaks between words where it can: the opportunities after a space come first.
    std::vector<size_t> words;
    if (isKorean(language))
        for (size_t p : all)
            if (p == para.size() || isAsciiSpace(para[p - 1])) words.push_back(p);
    const size_t firstLine = out.size();
    std::vector<size_t> starts;
    auto fits = [&](size_t from, size_t to) {
        return measure(trimRight(para.substr(from, to - from))) <= width;
    };
    // The furthest opportunity in `list` after `from` whose line still fits, or 0.
    auto furthest = [&](const std::vector<size_t>& list, size_t from) {
        size_t best = 0;
        for (size_t p : list) {
            if (p <= from) continue;
            if (!fits(from, p)) break;
            best = p;
        }
        return best;
    };
    size_t start = 0;
    while (start < para.size()) {
        size_t end = words.empty() ? 0 : furthest(words, start);
        if (end == 0) end = furthest(all, start);
        if (end == 0) {
            // Nothing breakable fits: as many whole characters as fit, at least one.
            size_t n = 0;
            end = start;
            codePointAt(para, end, n);
            end += n;
            while (end < para.size()) {
                codePointAt(para, end, n);
                if (!fits(start, end + n)) break;
                end += n;
            }
        }
        starts.push_back(start);
        out.emplace_back(trimRight(para.substr(start, end - start)));
        start = end;
    }
    // A lone character on the last line takes the unit before it along.
    const size_t lines = out.size() - firstLine;
    if (lines >= 2 && isLoneCharacter(out.back())) {
        const size_t prevStart = starts[lines - 2], lastStart = starts[lines - 1];
        size_t cut = 0;
        for (size_t p : all)
            if (p > prevStart && p < lastStart) cut = p;
        if (cut != 0 && fits(cut, para.size()) &&
            !trimRight(para.substr(prevStart, cut - prevStart)).empty()) {
            out[out.size() - 2] = std::string(trimRight(para.substr(prevStart, cut - prevStart)));
            out.back() = std::string(trimRight(para.substr(cut)));
        }
    }
}

}  // namespace

std::vector<size_t> breakOpportunities(std::string_view paragraph, std::string_view language) {
    static std::once_flag ready;
    std::call_once(ready, [] { init_linebreak(); });
    std::vector<size_t> out;
    if (paragraph.empty()) return out;
    std::vector<char> brks(paragraph.size());
    const std::string lang(language);
    set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(paragraph.data()), paragraph.size(),
                        lang.empty() ? nullptr : lang.c_str(), brks.data());
    const bool strict = breaksStrictly(language);
    for (size_t i = 0; i + 1 < paragraph.size(); ++i) {
        if (brks[i] != LINEBREAK_ALLOWBREAK && brks[i] != LINEBREAK_MUSTBREAK) continue;
        size_t n = 0;
        if (strict && brks[i] == LINEBREAK_ALLOWBREAK &&
            isConditionalStarter(codePointAt(paragraph, i + 1, n)))
            continue;
        out.push_back(i + 1);
    }
    return out;
}

std::vector<std::string> wrapLines(std::string_view text, std::string_view language, int width,
                                   const Measure& measure) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (width > 0) {
            wrapParagraph(para, language, width, measure, out);
        } else {
            out.emplace_back(para);
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::string wrapText(std::string_view text, std::string_view language, int width, const Measure& measure) {
    std::string joined;
    for (const std::string& line : wrapLines(text, language, width, measure)) {
        joined += line;
        joined += '\n';
    }
    if (!joined.empty()) joined.pop_back();
    return joined;
}

}  // namespace engine::text
