#include "ui/AlbumPanel.h"

#include <algorithm>
#include <cstdlib>

#include "device/ScreenShot.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "text/StringMasterManager.h"

namespace {
std::string get(const char* key, std::vector<std::optional<std::string>> args = {}) {
    StringMasterManager* s = StringMasterManager::Instance();
    return args.empty() ? s->Get(key) : s->Get(key, args);
}
}  // namespace

void AlbumPanel::start() {
    if (ScreenShot* shots = ScreenShot::Instance())
        files_ = std::make_unique<album::PhotoFolder>(shots->folder());
    if (files_) photos_ = album::listPhotos(*files_);
    show();
}

int AlbumPanel::pages() const {
    return std::max(1, static_cast<int>((photos_.size() + kPerPage - 1) / kPerPage));
}

std::string AlbumPanel::photoLabel(const album::Photo& photo) const {
    if (!photo.day) return "";
    return get("ALBUM_PHOTO", {std::to_string(*photo.day), photo.size});
}

void AlbumPanel::show() {
    album::PictureCache& cache = world().perWorld<album::PictureCache>();
    if (auto* g = grid.get()) g->setActive(!showTimeline_);
    if (auto* t = timeline.get()) t->setActive(showTimeline_);
    if (auto* l = viewButtonLabel.get()) l->text = get(showTimeline_ ? "ALBUM_PHOTOS" : "ALBUM_TIMELINE");
    for (size_t i = 0; i < cells.size(); ++i) {
        size_t index = static_cast<size_t>(page_) * kPerPage + i;
        engine::Object* button = cells[i].button.get();
        if (!button) continue;
        const bool shown = index < photos_.size();
        button->setActive(shown);
        if (!shown) continue;
        // Read when its page is shown, not before.
        if (auto* picture = cells[i].picture.get(); picture && files_) {
            auto bytes = cache.get(*files_, photos_[index].file.filename().string());
            if (picture->texture != bytes) picture->setTexture(std::move(bytes));
        }
        if (auto* label = cells[i].label.get()) label->text = photoLabel(photos_[index]);
    }
    if (auto* e = emptyLabel.get()) e->text = photos_.empty() ? get("ALBUM_EMPTY") : "";
    if (auto* p = pageLabel.get())
        p->text = photos_.empty() ? "" : std::to_string(page_ + 1) + " / " + std::to_string(pages());
    if (auto* p = prev.get()) p->setActive(!showTimeline_ && page_ > 0);
    if (auto* n = next.get()) n->setActive(!showTimeline_ && page_ + 1 < pages());

    if (auto* t = timelineText.get()) {
        std::string lines;
        for (const album::Milestone& m : album::milestones(world().prefs())) {
            std::string day = std::to_string(m.day), date = m.at.substr(0, 10);
            std::string line = m.kind == "adoption" ? get("MILESTONE_ADOPTION", {day, date})
                               : m.kind == "home"
                                   ? get("MILESTONE_HOME", {day, date, std::to_string(m.level)})
                               : m.kind == "forgiven" ? get("MILESTONE_FORGIVEN", {day, date})
                                                      : std::string();
            if (line.empty()) continue;
            if (!lines.empty()) lines += "\n";
            lines += line;
        }
        t->text = lines;
    }

    engine::Object* fullView = full.get();
    const bool fullShown = fullIndex_ >= 0 && fullIndex_ < static_cast<int>(photos_.size());
    if (fullView) fullView->setActive(fullShown);
    if (fullShown) {
        const album::Photo& photo = photos_[static_cast<size_t>(fullIndex_)];
        if (auto* picture = fullPicture.get(); picture && files_)
            picture->setTexture(cache.get(*files_, photo.file.filename().string()));
        if (auto* label = fullLabel.get()) label->text = photoLabel(photo);
    }
}

void AlbumPanel::OnButtonClick(const std::string& name) {
    if (name == "close") {
        world().destroy(object());
        return;
    }
    if (name == "next" && page_ + 1 < pages())
        ++page_;
    else if (name == "prev" && page_ > 0)
        --page_;
    else if (name == "view")
        showTimeline_ = !showTimeline_;
    else if (name == "full")
        fullIndex_ = -1;
    else if (name.rfind("photo_", 0) == 0) {
        int i = std::atoi(name.c_str() + 6);
        int index = page_ * kPerPage + i;
        if (i >= 0 && i < kPerPage && index < static_cast<int>(photos_.size())) fullIndex_ = index;
    } else {
        return;
    }
    show();
}
