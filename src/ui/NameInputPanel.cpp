#include "ui/NameInputPanel.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Log.h"
#include "engine/World.h"
#include "shell/KelPrefs.h"
#include "shell/YuansHTPanel.h"
#include "sim/Player.h"

NameInputPanel::NameInputPanel()
    : nameList{
          "乖仔",   "怪仔",   "小怪", "小乖",   "哎哟猬", "猬什么",   "小可爱",         "猬星", "干净又猬生",
          "大猬王", "猬公公", "猬龙", "小宝",   "小刺猬", "波仔",     "团团",           "球球", "奇奇",
          "小Q",    "乐乐",   "贝贝", "果冻",   "猬在吗", "猬你写诗", "猬来战士",       "豆豆", "毛毛",
          "小王子", "小公主", "小肥", "小火焰", "小米粒", "桃太郎",   "芋圆",           "果冻", "布丁",
          "糍粑",   "芝麻",   "奶糖", "白虎",   "壮壮",   "小虎",     "猬猬一笑很倾城", "九猬"} {}

void NameInputPanel::start() {
    GetNameIndex();
    int i = -1;
    std::from_chars(index.data(), index.data() + index.size(), i);
    if (auto* t = textName.get()) {
        if (i >= 0 && i < static_cast<int>(nameList.size())) t->text = nameList[static_cast<size_t>(i)];
    }
    engine::Log::debug("name panel: index " + index);
}

std::string NameInputPanel::GetNameIndex() {
    std::string saved = KelPrefs::GetStr(localNamePath, "");
    bool blank = true;
    for (unsigned char c : saved) blank = blank && std::isspace(c);
    list.clear();
    if (blank) {
        for (size_t i = 0; i < nameList.size(); ++i) list.push_back(std::to_string(i));
        engine::Log::errorTrace(GetNameStr());
        KelPrefs::SetStr(localNamePath, GetNameStr());
    } else {
        size_t start = 0;
        for (size_t i = 0; i <= saved.size(); ++i) {
            if (i == saved.size() || saved[i] == ',') {
                list.push_back(saved.substr(start, i - start));
                start = i + 1;
            }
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
        DeleteNameIndex();
        if (auto* player = world().find<Player>())
            player->SetPlayerName(textName ? textName->text : std::string());
        Close();
    } else if (*buttonName == "cancel") {
        Close();
    }
}

void NameInputPanel::Close() {
    world().destroy(object());
    if (auto* widgets = YuansHTPanel::Instance()) widgets->SetYuans(false, YUANSTYPE::DOWN);
}

engine::Routine NameInputPanel::DeselectInputField() {
    co_await engine::nextFrame();
    co_await engine::nextFrame();
}
