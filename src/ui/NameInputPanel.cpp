/*
 * Offers a name, checks what the player makes of it and hands it to the pet. start() draws an
 * index from the saved pool of unused suggestions and puts the matching name in the field. While
 * typing, and again on "ok", the text is cleaned and measured by the same two helpers, so message
 * and refusal agree. Only an accepted name takes the drawn index out of the pool; "cancel" leaves
 * it available for a later panel.
 */
#include "ui/NameInputPanel.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/KelPrefs.h"
#include "shell/YuansHTPanel.h"
#include "sim/Player.h"
#include "text/StringMasterManager.h"

const std::vector<std::string>& NameInputPanel::defaultNames() {
    // The position in this list is the identity of a name: the saved pool and the NAME_SUGGEST_
    // keys both refer to it. Inserting or reordering entries would make stored indices point to
    // other names. A name listed twice, as at 21 and 34, counts as two separate suggestions.
    static const std::vector<std::string> names{
        "乖仔",   "怪仔",   "小怪", "小乖",   "哎哟猬", "猬什么",   "小可爱",         "猬星", "干净又猬生",
        "大猬王", "猬公公", "猬龙", "小宝",   "小刺猬", "波仔",     "团团",           "球球", "奇奇",
        "小Q",    "乐乐",   "贝贝", "果冻",   "猬在吗", "猬你写诗", "猬来战士",       "豆豆", "毛毛",
        "小王子", "小公主", "小肥", "小火焰", "小米粒", "桃太郎",   "芋圆",           "果冻", "布丁",
        "糍粑",   "芝麻",   "奶糖", "白虎",   "壮壮",   "小虎",     "猬猬一笑很倾城", "九猬"};
    return names;
}

NameInputPanel::NameInputPanel() : nameList(defaultNames()) {}

std::string NameInputPanel::cleanName(const std::string& typed) {
    std::string name;
    for (char c : typed)
        if (c != '\n' && c != '\r') name.push_back(c);
    // Spaces at either end, the ideographic space of Chinese and Japanese keyboards included.
    const std::string ideographicSpace = "\xE3\x80\x80";
    // Each pass takes one space off one end, and the loop ends after a pass that finds none. This
    // way ordinary and ideographic spaces can be mixed in any order. Spaces inside the name stay.
    bool trimmed = true;
    while (trimmed && !name.empty()) {
        trimmed = false;
        // The cast is needed because isspace is undefined for negative values, which bytes of
        // UTF-8 text can be where char is signed.
        if (std::isspace(static_cast<unsigned char>(name.front()))) {
            name.erase(0, 1);
            trimmed = true;
        } else if (std::isspace(static_cast<unsigned char>(name.back()))) {
            name.pop_back();
            trimmed = true;
        } else if (name.rfind(ideographicSpace, 0) == 0) {
            name.erase(0, ideographicSpace.size());
            trimmed = true;
        } else if (name.size() >= ideographicSpace.size() &&
                   name.compare(name.size() - ideographicSpace.size(), ideographicSpace.size(),
                                ideographicSpace) == 0) {
            name.erase(name.size() - ideographicSpace.size());
            trimmed = true;
        }
    }
    return name;
}

int NameInputPanel::nameLength(const std::string& name) {
    int count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. "小Q" has 4 bytes,
    // two of them continuations, so its length is 2.
    for (unsigned char c : name) count += (c & 0xC0) != 0x80;
    return count;
}

void NameInputPanel::OnNameTyped() {
    auto* shown = message.get();
    if (!shown) return;
    // Measured after cleaning, so spaces at the ends do not count towards the limit. 16 characters
    // clear the message; 17 bring it up with both numbers.
    const int length = nameLength(cleanName(textName ? textName->text : std::string()));
    shown->text = length > MAX_NAME_LENGTH ? StringMasterManager::Instance()->Get(
                                                 "NAME_TOO_LONG",
                                                 std::vector<std::optional<std::string>>{
                                                     std::to_string(MAX_NAME_LENGTH), std::to_string(length)})
                                           : std::string();
}

std::string NameInputPanel::suggestion(size_t at) const {
    if (at >= nameList.size()) return {};
    // A layout's own list is shown as it is; the built-in one in the player's language.
    if (nameList == defaultNames()) {
        std::string translated = StringMasterManager::Instance()->Get("NAME_SUGGEST_" + std::to_string(at));
        if (!translated.empty()) return translated;
    }
    return nameList[at];
}

void NameInputPanel::start() {
    GetNameIndex();
    // Stays -1 when the index is empty or not a number, and the field then keeps the text it
    // already has.
    int i = -1;
    std::from_chars(index.data(), index.data() + index.size(), i);
    if (auto* t = textName.get()) {
        if (i >= 0 && i < static_cast<int>(nameList.size())) t->text = suggestion(static_cast<size_t>(i));
    }
    engine::Log::debug("name panel: index " + index);
}

// Loads the pool of unused indices into list and draws one into index. The draw itself removes
// nothing; that is left to DeleteNameIndex.
std::string NameInputPanel::GetNameIndex() {
    std::string saved = KelPrefs::GetStr(localNamePath, "");
    // Blank covers both the first use and a pool whose last index has been taken, so the
    // suggestions begin again with the full list.
    bool blank = true;
    for (unsigned char c : saved) blank = blank && std::isspace(c);
    list.clear();
    if (blank) {
        for (size_t i = 0; i < nameList.size(); ++i) list.push_back(std::to_string(i));
        engine::Log::debug(GetNameStr());
        KelPrefs::SetStr(localNamePath, GetNameStr());
    } else {
        size_t start = 0;
        bool damaged = false;
        // Runs one step past the end so that the last entry, which has no comma after it, is
        // closed too: "3,17" is cut at positions 1 and 4.
        for (size_t i = 0; i <= saved.size(); ++i) {
            if (i == saved.size() || saved[i] == ',') {
                std::string entry = saved.substr(start, i - start);
                int at = -1;
                auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), at);
                // An entry must be a number to its last character and lie within nameList. With
                // the 44 built-in names, "44", "3x" and an empty entry each discard the whole
                // pool.
                damaged = damaged || ec != std::errc() || end != entry.data() + entry.size() || at < 0 ||
                          at >= static_cast<int>(nameList.size());
                list.push_back(entry);
                start = i + 1;
            }
        }
        // A pool that names no suggestion would offer a blank name: it starts over instead.
        if (damaged) {
            engine::Log::warning("name panel: " + std::string(localNamePath) + " \"" + saved +
                                 "\" is damaged; the suggestions start over");
            list.clear();
            for (size_t i = 0; i < nameList.size(); ++i) list.push_back(std::to_string(i));
            KelPrefs::SetStr(localNamePath, GetNameStr());
        }
    }
    int r = world().random().range(0, static_cast<int>(list.size()));
    index = list.empty() ? std::string() : list[static_cast<size_t>(r)];
    return index;
}

std::string NameInputPanel::GetNameStr() const {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) joined += ",";
        joined += list[i];
    }
    return joined;
}

// Takes the drawn index out of the pool and saves the rest, so later panels no longer draw it.
void NameInputPanel::DeleteNameIndex() {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != index) continue;
        auto first = std::find(list.begin(), list.end(), index);
        list.erase(first);
    }
    KelPrefs::SetStr(localNamePath, GetNameStr());
}

void NameInputPanel::OnButtonClick(const std::string* buttonName) {
    if (!buttonName) return;
    if (*buttonName == "ok") {
        std::string name = cleanName(textName ? textName->text : std::string());
        if (name.empty()) {
            // Nothing to call the pet: the panel stays, and the player goes on typing.
            if (auto* field = inputName.get()) field->focused = true;
            engine::Log::debug("name panel: an empty name is refused");
            return;
        }
        if (nameLength(name) > MAX_NAME_LENGTH) {
            // Refused whole rather than cut: the player sees why and shortens it.
            OnNameTyped();
            if (auto* field = inputName.get()) field->focused = true;
            engine::Log::debug("name panel: a name of " + std::to_string(nameLength(name)) +
                               " characters is refused (at most " + std::to_string(MAX_NAME_LENGTH) + ")");
            return;
        }
        // Reached only with an acceptable name. The drawn suggestion is used up even if the player
        // typed a different name.
        DeleteNameIndex();
        if (auto* player = world().find<Player>()) player->SetPlayerName(name);
        Close();
    } else if (*buttonName == "cancel") {
        Close();
    }
}

// Also takes back the widgets that the "name" button switched on when it opened this panel.
void NameInputPanel::Close() {
    world().destroy(object());
    if (auto* widgets = YuansHTPanel::Instance()) widgets->SetYuans(false, YUANSTYPE::DOWN);
}

engine::Routine NameInputPanel::DeselectInputField() {
    co_await engine::nextFrame();
    co_await engine::nextFrame();
}
