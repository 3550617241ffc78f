#pragma once
// The growth album, a page of the menu: the photos the game has taken, newest first, six to a page
// with the day count and size at the time; one photo in full; and the pet's milestones as a
// timeline. Only the shown page's pictures are read (and kept in a small cache for the run).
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

    struct Cell {
        engine::Handle<engine::Object> button;
        engine::Handle<engine::RawImage> picture;
        engine::Handle<engine::Text> label;
    };
    // Set by the template.
    std::vector<Cell> cells;
    engine::Handle<engine::Object> grid, timeline, full, prev, next;
    engine::Handle<engine::Text> pageLabel, emptyLabel, timelineText, fullLabel, viewButtonLabel;
    engine::Handle<engine::RawImage> fullPicture;

    void start() override;
    void OnButtonClick(const std::string& buttonName);

    // For the script mode and tests.
    const std::vector<album::Photo>& photos() const { return photos_; }
    int page() const { return page_; }
    int pages() const;
    int fullIndex() const { return fullIndex_; }
    bool showingTimeline() const { return showTimeline_; }

private:
    void show();
    std::string photoLabel(const album::Photo& photo) const;
    std::unique_ptr<album::PhotoFiles> files_;
    std::vector<album::Photo> photos_;
    int page_ = 0;
    int fullIndex_ = -1;
    bool showTimeline_ = false;
};
