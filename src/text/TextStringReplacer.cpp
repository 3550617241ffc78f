/*
 * Sets a label's text and font from the current language; start() and Refresh() share one path, so
 * it can be repeated after a language change.
 */
#include "text/TextStringReplacer.h"

#include "engine/Resources.h"
#include "engine/World.h"
#include "text/StringMasterManager.h"

void TextStringReplacer::UpdateData() {
    if (!txt) {
        txt = engine::handleOf(object().getComponent<engine::Text>());
        if (!txt) return;
    }
    StringMasterManager* strings = StringMasterManager::Instance();
    if (!strings) return;
    if (!stringKey.empty()) {
        txt->text = replaceArgs ? strings->Get(stringKey, *replaceArgs) : strings->Get(stringKey);
    }
    std::string lang = strings->GetCurrentLangName();
    std::string folder = lang == "en" ? "ja" : lang;
    std::string font = "Font/" + folder + "/" + std::to_string(fontId);
    // Without such a font the label keeps the one it has.
    if (world().resources().findFont(font)) txt->font = font;
}
