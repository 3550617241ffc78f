#pragma once
// The naming panel: offers one of the suggested names, drawn without repetition across panels
// (the untaken indices live under "NAMEPATH"), and gives it to the pet on "ok".
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class NameInputPanel : public engine::Component {
public:
    static constexpr const char* localNamePath = "NAMEPATH";

    NameInputPanel();
    void start() override;

    std::string GetNameIndex();
    void OnButtonClick(const std::string* buttonName);
    void OnButtonClick(const std::string& buttonName) { OnButtonClick(&buttonName); }
    void OnTextChange() {}

    std::vector<std::string> nameList;
    engine::Handle<engine::Text> textName;
    std::vector<std::string> list;
    std::string index;

private:
    std::string GetNameStr() const;
    void DeleteNameIndex();
    void Close();
    engine::Routine DeselectInputField();
};
