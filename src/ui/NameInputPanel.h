#pragma once
// The naming panel: offers one of the suggested names, drawn without repetition across panels
// (the untaken indices live under "NAMEPATH"), and gives it to the pet on "ok". The built-in
// suggestions speak the player's language (keys "NAME_SUGGEST_0" to "NAME_SUGGEST_43", one per
// position); a name is trimmed of spaces and line breaks, and an empty one is refused, as is one
// longer than MAX_NAME_LENGTH characters: the panel says so under the field (as soon as the typed
// name is too long, and again on "ok") and stays open, the name as typed, for the player to shorten.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class NameInputPanel : public engine::Component {
public:
    static constexpr const char* localNamePath = "NAMEPATH";
    // The longest name the pet takes, in characters.
    static constexpr int MAX_NAME_LENGTH = 16;

    NameInputPanel();
    void start() override;

    std::string GetNameIndex();
    void OnButtonClick(const std::string* buttonName);
    void OnButtonClick(const std::string& buttonName) { OnButtonClick(&buttonName); }
    void OnTextChange() {}

    // The built-in list, in Simplified Chinese; the string master holds every language's names.
    static const std::vector<std::string>& defaultNames();
    // What the pet would be called: leading and trailing spaces gone, line breaks removed.
    static std::string cleanName(const std::string& typed);
    // Characters (code points) of a name.
    static int nameLength(const std::string& name);
    // Shows or clears the message under the field for what the field now holds.
    void OnNameTyped();

    std::vector<std::string> nameList;
    engine::Handle<engine::Text> textName;
    // The field the player types in; it gets the focus back when an empty name is refused.
    engine::Handle<engine::InputField> inputName;
    // The line under the field that tells why a name is refused (empty while it is not).
    engine::Handle<engine::Text> message;
    std::vector<std::string> list;
    std::string index;

private:
    std::string GetNameStr() const;
    std::string suggestion(size_t at) const;
    void DeleteNameIndex();
    void Close();
    engine::Routine DeselectInputField();
};
