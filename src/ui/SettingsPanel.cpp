/*
 * Turns button names into setting changes and current settings into row labels. OnButtonClick
 * steps one setting through its list or flips it, writes it through the world's settings, then
 * calls Refresh, which reads the values again through labelFor. The panel keeps no copy of a
 * setting, so a label follows what is in force. Close saves the store and destroys the page.
 */
#include "ui/SettingsPanel.h"

#include <cmath>

#include "device/QuietHours.h"
#include "engine/CheckedCast.h"
#include "engine/PlayerSettings.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "text/StringMasterManager.h"

namespace ps = engine::player_settings;

const std::vector<std::string>& SettingsPanel::rowNames() {
    static const std::vector<std::string> rows = {"text_size", "contrast", "motion", "quiet_hours",
                                                  "away_card"};
    return rows;
}

const std::vector<double>& SettingsPanel::textScales() {
    static const std::vector<double> scales = {1.0, 1.2, 1.4, 1.6};
    return scales;
}

const std::vector<std::string>& SettingsPanel::quietWindows() {
    static const std::vector<std::string> windows = {"22:00-08:00", "21:00-07:00", "23:00-09:00", ""};
    return windows;
}

std::string SettingsPanel::hintKey(const std::string& row) {
    if (row == "text_size") return "SETTINGS_TEXT_SIZE_HINT";
    if (row == "contrast") return "SETTINGS_CONTRAST_HINT";
    if (row == "motion") return "SETTINGS_MOTION_HINT";
    if (row == "quiet_hours") return "SETTINGS_QUIET_HINT";
    if (row == "away_card") return "SETTINGS_AWAY_CARD_HINT";
    return {};
}

void SettingsPanel::start() {
    Refresh();
}

namespace {

std::string onOff(bool on) {
    return StringMasterManager::Instance()->Get(on ? "SETTINGS_ON" : "SETTINGS_OFF");
}

// The next entry after `current` in `list`, the first one when `current` is not in it.
template <class T, class Same>
T nextOf(const std::vector<T>& list, const T& current, Same same) {
    // The modulo wraps the last entry round to the first. The list must not be empty, because
    // front() needs an element.
    for (size_t i = 0; i < list.size(); ++i)
        if (same(list[i], current)) return list[(i + 1) % list.size()];
    return list.front();
}

}  // namespace

std::string SettingsPanel::labelFor(const std::string& row) const {
    StringMasterManager* strings = StringMasterManager::Instance();
    const engine::World& w = world();
    // Rounding to a whole percent keeps floating-point error out of the label: 1.2 shows as 120%.
    if (row == "text_size")
        return strings->Get("SETTINGS_TEXT_SIZE",
                            std::to_string(engine::roundedTo<int>(ps::textScale(w) * 100)) + "%");
    if (row == "contrast")
        return strings->Get("SETTINGS_CONTRAST", onOff(ps::flag(w, ps::kHighContrast, false)));
    if (row == "motion")
        return strings->Get("SETTINGS_MOTION", onOff(ps::flag(w, ps::kReducedMotion, false)));
    if (row == "quiet_hours") {
        QuietHours quiet = QuietHours::inForce(w);
        return strings->Get("SETTINGS_QUIET", quiet.off() ? onOff(false) : quiet.text());
    }
    // This flag counts as on when nothing is stored, unlike contrast and motion. The default here
    // must match the one in OnButtonClick, or the first tap would store the value the row already
    // shows.
    if (row == "away_card")
        return strings->Get("SETTINGS_AWAY_CARD", onOff(ps::flag(w, ps::kAwayCard, true)));
    return {};
}

void SettingsPanel::Refresh() {
    for (auto& [row, label] : labels)
        if (auto* text = label.get()) text->text = labelFor(row);
}

void SettingsPanel::OnButtonClick(const std::string& buttonName) {
    engine::World& w = world();
    if (buttonName == "close") {
        Close();
        // Returns at once, so the Refresh below does not run on a page being destroyed.
        return;
    }
    if (buttonName == "text_size") {
        // The tolerance absorbs rounding in the stored scale and is well below the 0.2 between
        // entries. 1.2 steps to 1.4, 1.6 wraps to 1.0, and a scale matching no entry, such as 1.3,
        // also goes to 1.0.
        ps::setTextScale(w, nextOf(textScales(), ps::textScale(w),
                                   [](double a, double b) { return std::abs(a - b) < 0.05; }));
    } else if (buttonName == "contrast") {
        ps::setFlag(w, ps::kHighContrast, !ps::flag(w, ps::kHighContrast, false));
    } else if (buttonName == "motion") {
        ps::setFlag(w, ps::kReducedMotion, !ps::flag(w, ps::kReducedMotion, false));
    } else if (buttonName == "quiet_hours") {
        // Steps on from the window in force, compared as text. A window that is not in the list
        // moves to the first entry.
        w.prefs().setString(QuietHours::kKey,
                            nextOf(quietWindows(), QuietHours::inForce(w).text(),
                                   [](const std::string& a, const std::string& b) { return a == b; }));
    } else if (buttonName == "away_card") {
        ps::setFlag(w, ps::kAwayCard, !ps::flag(w, ps::kAwayCard, true));
    } else {
        // An unknown name changes nothing, so the labels need no refresh.
        return;
    }
    Refresh();
}

void SettingsPanel::Close() {
    // The choices are kept even if the game is killed before it next goes to the background.
    world().prefs().save();
    world().destroy(object());
}
