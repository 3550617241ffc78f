#pragma once
// Put on a label: fills it from its string-master key and switches its font to the current
// language's font ("Font/<folder>/<fontId>"; English uses the "ja" folder).
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class TextStringReplacer : public engine::Component {
public:
    TextStringReplacer() = default;
    explicit TextStringReplacer(std::string key, int font = 1) : stringKey(std::move(key)), fontId(font) {}

    void start() override { UpdateData(); }
    void Refresh() { UpdateData(); }

    std::string stringKey;
    std::optional<std::vector<std::optional<std::string>>> replaceArgs;
    int fontId = 1;

private:
    void UpdateData();
    engine::Handle<engine::Text> txt;
};
