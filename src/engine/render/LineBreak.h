#pragma once
// Breaking a text into lines that fit a width, by the Unicode line-breaking rules (UAX #14, through
// libunibreak) for the text's language: Latin and Korean text breaks at spaces, Japanese and
// Chinese between characters, and no line starts with a closing mark (。、」）！ and the like) or
// ends with an opening one; Japanese and Chinese break strictly (no line starts with a small kana or
// ー, the rules' own strict option). On top of the rules, two choices of layout: Korean keeps its words whole
// where a line can hold them (breaking inside a word only when the word alone is too wide), and the
// last line of a Japanese, Chinese or Korean paragraph never holds a lone character (one more unit
// comes down from the line above). Needs no font: the caller measures.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// The width of a piece of text, in whatever units `width` is given in.
using Measure = std::function<int(std::string_view)>;

// `text` in lines no wider than `width` (a line break in the text always ends a line). `language`
// is a BCP 47 code ("ja", "en", "ko", "zh-Hans", "zh-Hant"; empty: the rules' defaults). A piece
// with no break opportunity that is wider than a line (a long name, a web address) is broken between
// characters. Spaces where a line is broken are dropped. An empty text is one empty line.
std::vector<std::string> wrapLines(std::string_view text, std::string_view language, int width,
                                   const Measure& measure);

// The same lines joined with line feeds.
std::string wrapText(std::string_view text, std::string_view language, int width, const Measure& measure);

// Byte offsets within `paragraph` (no line feed in it) after which a line may be broken, in order,
// by the rules for `language` (the end of the paragraph is not included).
std::vector<size_t> breakOpportunities(std::string_view paragraph, std::string_view language);

}  // namespace engine::text
