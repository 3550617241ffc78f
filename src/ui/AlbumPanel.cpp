/*
 * Shows the photo album and milestone timeline by redrawing the whole panel from a few state
 * fields. On start the photos are listed and split by pet; choose then lays one section out as a
 * flat photo list plus page ranges into it. A button click changes the page, section, view or full
 * photo, and show brings the widgets in line with that state. Both page_ and fullIndex_ refer to
 * the chosen section, so choose resets them whenever it rebuilds the lists.
 */
#include "ui/AlbumPanel.h"

#include <algorithm>
#include <cstdlib>

#include "device/ScreenShot.h"
#include "engine/Clock.h"
#include "engine/Object.h"
#include "engine/Png.h"
#include "engine/World.h"
#include "sim/TimeManager.h"
#include "text/StringMasterManager.h"

namespace {

std::string get(const char* key, std::vector<std::optional<std::string>> args = {}) {
    StringMasterManager* s = StringMasterManager::Instance();
    // Without arguments the plain lookup is used, which leaves any placeholders as written.
    return args.empty() ? s->Get(key) : s->Get(key, args);
}

// The picture's size inside `box`, keeping its own shape (a photo of a window of another shape, or
// one that is not a PNG, is drawn as large as it fits).
engine::Vec2 fitted(const std::shared_ptr<const std::vector<unsigned char>>& png, engine::Vec2 box) {
    int w = 0, h = 0;
    if (!png || !engine::pngSize(*png, w, h) || w <= 0 || h <= 0) return box;
    // The tighter side decides: a 200x100 photo in a 56x100 box gives min(0.28, 1) = 0.28, so it
    // is drawn 56x28. Small photos are enlarged by the same rule.
    const float scale = std::min(box.x / static_cast<float>(w), box.y / static_cast<float>(h));
    return {static_cast<float>(w) * scale, static_cast<float>(h) * scale};
}

void setPicture(engine::RawImage& raw, std::shared_ptr<const std::vector<unsigned char>> bytes,
                engine::Vec2 box) {
    if (auto* rect = raw.object().getComponent<engine::UIRect>()) {
        const engine::Vec2 size = fitted(bytes, box);
        // Centred where the template put it.
        const engine::Vec2 centre{(rect->offsetMin.x + rect->offsetMax.x) / 2,
                                  (rect->offsetMin.y + rect->offsetMax.y) / 2};
        rect->setFixed(rect->anchorMin, centre, size);
    }
    // This compares the shared buffer, not its bytes, so a redraw with the same picture does not
    // set the texture again. The move comes last because fitted still needs the bytes above.
    if (raw.texture != bytes) raw.setTexture(std::move(bytes));
}

}  // namespace

void AlbumPanel::start() {
    // With no ScreenShot there is no folder: the photo list stays empty and pictures are skipped,
    // but the timeline still works.
    if (ScreenShot* shots = ScreenShot::Instance())
        files_ = std::make_unique<album::PhotoFolder>(shots->folder());
    if (files_) photos_ = album::listPhotos(*files_);
    // The current pet must be known before sorting, which splits the photos by it, and choose
    // needs the sorted sections.
    pet_ = TimeManager::currentPet(world());
    sections_ = album::sortByPet(photos_, pet_);
    choose(Section::Current);
    show();
}

void AlbumPanel::choose(Section section) {
    section_ = section;
    sectionPhotos_.clear();
    pages_.clear();
    auto addPages = [&](const std::vector<album::Photo>& photos, int pet) {
        // Page starts count from the photos already in the section, so the insert must follow this
        // loop. Earlier pets with 8 and 3 photos give pages (first 0, count 6), (6, 2) and (8, 3).
        // A pet without photos gets no page.
        for (size_t at = 0; at < photos.size(); at += kPerPage)
            pages_.push_back(
                {sectionPhotos_.size() + at, std::min<size_t>(kPerPage, photos.size() - at), pet});
        sectionPhotos_.insert(sectionPhotos_.end(), photos.begin(), photos.end());
    };
    if (section == Section::Current) {
        addPages(sections_.current, -1);
    } else {
        // Each earlier pet's photos start on a page of their own, under its name.
        for (size_t i = 0; i < sections_.earlier.size(); ++i)
            addPages(sections_.earlier[i].photos, static_cast<int>(i));
    }
    page_ = 0;
    // An index kept from the previous section would open a different photo in the new list.
    fullIndex_ = -1;
}

int AlbumPanel::pages() const {
    // An empty section still counts as one page here although pages_ is empty, so code that
    // indexes pages_ checks its real size first.
    return std::max(1, static_cast<int>(pages_.size()));
}

std::vector<album::Photo> AlbumPanel::shownPhotos() const {
    if (page_ >= static_cast<int>(pages_.size())) return {};
    const Page& p = pages_[static_cast<size_t>(page_)];
    return {sectionPhotos_.begin() + static_cast<std::ptrdiff_t>(p.first),
            sectionPhotos_.begin() + static_cast<std::ptrdiff_t>(p.first + p.count)};
}

namespace {

// The local date a photo was taken: its note's, else its file's.
std::string dateOf(const engine::World& world, const album::Photo& photo) {
    // A note's time too short to hold a full date falls back to the file's time.
    if (photo.takenAt.size() >= 10) return photo.takenAt.substr(0, 10);
    return engine::formatLocalIso8601(world.clock(), photo.when).substr(0, 10);
}

}  // namespace

std::string AlbumPanel::headingText() const {
    if (section_ == Section::Current) {
        if (!pet_.adopted) return pet_.name;
        return get("ALBUM_PET_SINCE", {pet_.name, pet_.adoptedText.substr(0, 10)});
    }
    // No earlier photos means no page and so no pet to name.
    if (page_ >= static_cast<int>(pages_.size())) return "";
    const album::EarlierPet& pet =
        sections_.earlier[static_cast<size_t>(pages_[static_cast<size_t>(page_)].pet)];
    // Photos run newest first, so front is the newest and back the oldest. Both exist, because a
    // page is only made for a pet with at least one photo.
    const std::string newest = dateOf(world(), pet.photos.front());
    if (pet.pet.adopted)
        return get("ALBUM_EARLIER_PET", {pet.pet.name, pet.pet.adoptedText.substr(0, 10), newest});
    // Without an adoption date, the span from oldest to newest photo describes the pet.
    return get("ALBUM_EARLIER_UNNAMED", {dateOf(world(), pet.photos.back()), newest});
}

std::string AlbumPanel::cellText(const album::Photo& photo) const {
    // A photo without a note that can be read shows only when it was taken.
    if (!photo.day) return dateOf(world(), photo);
    return get("ALBUM_CELL", {std::to_string(*photo.day), photo.size, dateOf(world(), photo)});
}

std::string AlbumPanel::fullText(const album::Photo& photo) const {
    std::string when = dateOf(world(), photo);
    // Only the earlier section mixes several pets, so only there does the date carry the pet's
    // name.
    if (section_ == Section::Earlier && photo.pet && !photo.pet->name.empty())
        when = photo.pet->name + " · " + when;
    if (!photo.day) return when;
    return get("ALBUM_PHOTO", {std::to_string(*photo.day), photo.size}) + "\n" + when;
}

// Changes none of the panel's state, so it can be called after any change. Each widget handle is
// checked, and one that is gone is simply skipped.
void AlbumPanel::show() {
    album::PictureCache& cache = world().perWorld<album::PictureCache>();
    if (auto* g = grid.get()) g->setActive(!showTimeline_);
    if (auto* t = timeline.get()) t->setActive(showTimeline_);
    if (auto* t = tabs.get()) t->setActive(!showTimeline_);
    // The button names the view it leads to, not the one on screen.
    if (auto* l = viewButtonLabel.get()) l->text = get(showTimeline_ ? "ALBUM_PHOTOS" : "ALBUM_TIMELINE");
    for (auto [tab, mine] :
         {std::pair{currentTab.get(), Section::Current}, {earlierTab.get(), Section::Earlier}}) {
        if (!tab) continue;
        // The section shown is the tab pressed in; the other one stands back.
        if (auto* image = tab->getComponent<engine::Image>()) {
            image->sprite = section_ == mine ? "Sprites/UI/button_pressed" : "Sprites/UI/button";
            image->color = section_ == mine ? engine::Color::white() : engine::Color{1, 1, 1, 0.6f};
        }
    }
    const std::vector<album::Photo> shown = shownPhotos();
    for (size_t i = 0; i < cells.size(); ++i) {
        engine::Object* button = cells[i].button.get();
        if (!button) continue;
        // On a page of 2 photos, cells 0 and 1 are filled and the rest hidden. The loop follows
        // the template's cells, so fewer than kPerPage of them would leave photos unshown.
        const bool has = i < shown.size();
        button->setActive(has);
        if (!has) continue;
        // Read when its page is shown, not before.
        if (auto* picture = cells[i].picture.get(); picture && files_)
            setPicture(*picture, cache.get(*files_, shown[i].file.filename().string()), cellPictureSize);
        if (auto* label = cells[i].label.get()) label->text = cellText(shown[i]);
    }
    if (auto* e = emptyLabel.get())
        e->text = !sectionPhotos_.empty()        ? ""
                  : section_ == Section::Current ? get("ALBUM_EMPTY")
                                                 : get("ALBUM_EARLIER_EMPTY");
    if (auto* h = heading.get()) h->text = headingText();
    // page_ counts from 0: the first page of 9 current photos reads "1 / 2". An empty section
    // shows nothing rather than "1 / 1".
    if (auto* p = pageLabel.get())
        p->text = sectionPhotos_.empty() ? "" : std::to_string(page_ + 1) + " / " + std::to_string(pages());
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
            // A milestone of an unknown kind, or one whose text is empty, takes no line, not even
            // a blank one.
            if (line.empty()) continue;
            if (!lines.empty()) lines += "\n";
            lines += line;
        }
        t->text = lines;
    }

    engine::Object* fullView = full.get();
    // The index runs over the whole section, not the page; -1 fails the test and hides the full
    // view.
    const bool fullShown = fullIndex_ >= 0 && fullIndex_ < static_cast<int>(sectionPhotos_.size());
    if (fullView) fullView->setActive(fullShown);
    if (fullShown) {
        const album::Photo& photo = sectionPhotos_[static_cast<size_t>(fullIndex_)];
        if (auto* picture = fullPicture.get(); picture && files_)
            setPicture(*picture, cache.get(*files_, photo.file.filename().string()), fullPictureSize);
        if (auto* label = fullLabel.get()) label->text = fullText(photo);
    }
}

void AlbumPanel::OnButtonClick(const std::string& name) {
    if (name == "close") {
        // Returns without show, since the panel is on its way out.
        world().destroy(object());
        return;
    }
    // A name whose condition fails, such as "next" on the last page or a tab while the timeline is
    // shown, matches no later branch and returns without a redraw.
    if (name == "next" && page_ + 1 < pages())
        ++page_;
    else if (name == "prev" && page_ > 0)
        --page_;
    else if (name == "view")
        showTimeline_ = !showTimeline_;
    else if (name == "current" && !showTimeline_)
        choose(Section::Current);
    else if (name == "earlier" && !showTimeline_)
        choose(Section::Earlier);
    else if (name == "full")
        fullIndex_ = -1;
    else if (name.rfind("photo_", 0) == 0) {
        int i = std::atoi(name.c_str() + 6);
        // The number is a cell on the current page: on a page starting at 6, "photo_1" opens photo
        // 7 of the section. The count check ignores cells the last page leaves unfilled.
        if (i >= 0 && i < kPerPage && page_ < static_cast<int>(pages_.size()) &&
            i < static_cast<int>(pages_[static_cast<size_t>(page_)].count))
            fullIndex_ = static_cast<int>(pages_[static_cast<size_t>(page_)].first) + i;
    } else {
        return;
    }
    show();
}
