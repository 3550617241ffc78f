#include "shell/MonoLanguage.h"

#include "engine/Object.h"
#include "shell/LocalizationLanguage.h"

void MonoLanguage::start() {
    // A TextMesh is also a Text: tell the two apart so each is filled once.
    for (auto* t : object().getComponents<engine::Text>()) {
        if (auto* mesh = dynamic_cast<engine::TextMesh*>(t))
            textMesh = engine::handleOf(mesh);
        else if (!text)
            text = engine::handleOf(t);
    }
    if (key.find_first_not_of(" \t\r\n") == std::string::npos) return;
    LocalizationLanguage* table = LocalizationLanguage::Instance();
    if (!table) return;
    std::string value = table->GetText(key);
    // A key missing from the table (the error is logged) keeps the layout's own text.
    bool known = table->localizationLanguage && table->localizationLanguage->language.count(key) > 0;
    if (!known) return;
    if (engine::Text* t = text.get()) t->text = value;
    if (engine::TextMesh* m = textMesh.get()) m->text = value;
}
