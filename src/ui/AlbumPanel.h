#pragma once
// The growth album, a page of the menu: the photos of the pet now in the home, newest first, six to
// a page with the day count, size and date of each; the photos of earlier pets in a section of their
// own, each pet's starting on a page of its own under its name and dates; one photo in full; and the
// pet's milestones as a timeline. Only the shown page's pictures are read (and kept in a small cache
// for the run).
#include <memory>
#include <string>
#include <vector>

#include "device/PhotoAlbum.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/UI.h"

class AlbumPanel : public engine::Component {
public:
    static constexpr int kPerPage = 6;
    enum class Section { Current, Earlier };

    struct Cell {
        engine::Handle<engine::Object> button;
        engine::Handle<engine::RawImage> picture;
        engine::Handle<engine::Text> label;
    };
    // Set by the template.
    std::vector<Cell> cells;
    engine::Handle<engine::Object> grid, timeline, full, prev, next, tabs;
    engine::Handle<engine::Object> currentTab, earlierTab;
    engine::Handle<engine::Text> pageLabel, emptyLabel, timelineText, fullLabel, viewButtonLabel, heading;
    engine::Handle<engine::RawImage> fullPicture;
    // The largest a thumbnail and the full view may be drawn; each photo is fitted inside its own.
    engine::Vec2 cellPictureSize{56, 100}, fullPictureSize{337, 600};

    void start() override;
    void OnButtonClick(const std::string& buttonName);

    // For the script mode and tests.
    // Every photo of the album, newest first.
    const std::vector<album::Photo>& photos() const { return photos_; }
    const album::Sections& sections() const { return sections_; }
    Section section() const { return section_; }
    // The shown section's photos in the order its pages show them.
    const std::vector<album::Photo>& sectionPhotos() const { return sectionPhotos_; }
    // The photos on the page shown.
    std::vector<album::Photo> shownPhotos() const;
    int page() const { return page_; }
    int pages() const;
    // The photo shown in full (its place in sectionPhotos()), or -1.
    int fullIndex() const { return fullIndex_; }
    bool showingTimeline() const { return showTimeline_; }

private:
    // A page of the shown section: where its photos start in sectionPhotos(), how many, and which
    // earlier pet's they are (-1: the current pet's).
    struct Page {
        size_t first = 0, count = 0;
        int pet = -1;
    };
    void choose(Section section);
    void show();
    std::string headingText() const;
    std::string cellText(const album::Photo& photo) const;
    std::string fullText(const album::Photo& photo) const;
    std::unique_ptr<album::PhotoFiles> files_;
    album::Pet pet_;
    std::vector<album::Photo> photos_;
    album::Sections sections_;
    Section section_ = Section::Current;
    std::vector<album::Photo> sectionPhotos_;
    std::vector<Page> pages_;
    int page_ = 0;
    int fullIndex_ = -1;
    bool showTimeline_ = false;
};
