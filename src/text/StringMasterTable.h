#pragma once
// The string master: every text the game shows, by key, in five languages.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"
#include "text/MasterTableBase.h"
#include "text/StringMaster.h"

class StringMasterTable : public MasterTableBase<StringMaster> {
public:
    static constexpr const char* FilePath = "Master/StringMaster";

    using MasterTableBase<StringMaster>::Load;
    // Reads FilePath.
    bool Load(const engine::Resources& res) { return Load(res, FilePath); }

    // The first record whose key is exactly `key`, in file order; null when there is none.
    const StringMaster* Find(std::string_view key) const;

    // The text of `key` in the language `lang` ("ja", "en", "tc", "sc", "ko"; anything else reads
    // English), with the placeholders [p1], [p2], ... replaced by `args` in order (an absent argument
    // removes its placeholder) and every backslash-n turned into a line break. A key not in the table,
    // or an empty cell, gives the empty text; there is no fallback to another language. Without
    // `args` the placeholders stay as written.
    std::string Get(std::string_view key, std::string_view lang,
                    const std::vector<std::optional<std::string>>* args) const;

    // The cell of `record` for `lang`, picked as Get picks it.
    static const std::string& TextByLang(const StringMaster& record, std::string_view lang);
};
