#include "text/StringMasterTable.h"

namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();  // text brought in by `to` is not scanned again in this pass
    }
}

}  // namespace

const StringMaster* StringMasterTable::Find(std::string_view key) const {
    for (const auto& record : All())
        if (record.key() == key) return &record;
    return nullptr;
}

const std::string& StringMasterTable::TextByLang(const StringMaster& record, std::string_view lang) {
    if (lang == "ko") return record.ko();
    if (lang == "tc") return record.tc();
    if (lang == "sc") return record.sc();
    if (lang == "ja") return record.ja();
    return record.en();
}

std::string StringMasterTable::Get(std::string_view key, std::string_view lang,
                                   const std::vector<std::optional<std::string>>* args) const {
    const StringMaster* record = Find(key);
    if (!record) return {};
    std::string text = TextByLang(*record, lang);
    if (args) {
        // In order of N over the text left by the previous step, so an argument holding a later
        // placeholder has it filled as well.
        for (size_t n = 1; n <= args->size(); ++n) {
            const auto& arg = (*args)[n - 1];
            replaceAll(text, "[p" + std::to_string(n) + "]",
                       arg ? std::string_view(*arg) : std::string_view());
        }
    }
    replaceAll(text, "\\n", "\n");
    return text;
}
