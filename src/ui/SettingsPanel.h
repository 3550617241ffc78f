#pragma once
// The settings page behind the menu's gear: text size, contrast, motion, quiet nights and the away
// card. Each row is a button that steps its setting on and shows the value in the player's
// language; every choice is written to the store at once and kept when the page closes.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class SettingsPanel : public engine::Component {
public:
    // The rows, by button name, top to bottom; "close" closes the page.
    static const std::vector<std::string>& rowNames();
    // The text sizes and night windows the rows step through ("" is quiet nights off).
    static const std::vector<double>& textScales();
    static const std::vector<std::string>& quietWindows();
    // The string-master key of the line under a row that says what its setting does.
    static std::string hintKey(const std::string& row);

    void start() override;
    void OnButtonClick(const std::string& buttonName);
    // Writes each row's label from the current values.
    void Refresh();

    // Row labels by button name (set by the template).
    std::vector<std::pair<std::string, engine::Handle<engine::Text>>> labels;

private:
    std::string labelFor(const std::string& row) const;
    void Close();
};
