// The growth album: notes beside the photos, the pet's milestones, and the album page over hundreds
// of photos reading only the page it shows.
#include <gtest/gtest.h>

#include <fstream>

#include "device/PhotoAlbum.h"
#include "device/ScreenShot.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/GrowManager.h"
#include "support/GameFixture.h"
#include "ui/AlbumPanel.h"
#include "ui/ButtonManager.h"

namespace fs = std::filesystem;

namespace {

void closeDialog(GameFixture& fx) {
    if (auto* ui = DAVAVUD::KelUIManager::Inst())
        if (auto* d = ui->Panel<DialogPanel>(); d && d->object().activeInHierarchy()) d->butClose->click();
    fx.step(3);
}

void startMain(GameFixture& fx, bool newPet) {
    if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
    if (!newPet) {
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
    }
    fx.startIn("default");
    fx.step(2);
    for (int i = 0; i < 3; ++i) closeDialog(fx);
}

// A PNG-named file (the album reads pictures only when shown) with a note taken `minute` minutes in.
void fakePhoto(const fs::path& folder, int n, int minute) {
    fs::create_directories(folder);
    fs::path file = folder / ("photo" + std::to_string(n) + ".png");
    std::ofstream(file) << "png " << n;
    char at[64];
    std::snprintf(at, sizeof at, "2024-01-%02dT%02d:%02d:00+00:00", 1 + minute / 1440, minute / 60 % 24,
                  minute % 60);
    album::writeSidecar(file, 1 + minute / 1440, std::to_string(n) + "cm", at);
}

AlbumPanel* openAlbum(GameFixture& fx) {
    fx.find<ButtonManager>()->OnButtonInput("menu");
    fx.step(2);
    fx.find<ButtonManager>()->OnButtonInput("album");
    fx.step(2);
    return fx.find<AlbumPanel>();
}

}  // namespace

TEST(PhotoAlbum, NotesAndOrderNewestFirstWithUnnotedPhotosKept) {
    TempDir dir;
    fs::path folder = fs::path(dir.path()) / "Tobu";
    fakePhoto(folder, 1, 10);
    fakePhoto(folder, 2, 3000);
    fakePhoto(folder, 3, 200);
    std::ofstream(folder / "loose.png") << "no note";
    std::ofstream(folder / "notes.txt") << "not a photo";
    std::ofstream(album::sidecarOf(folder / "photo3.png"), std::ios::app) << "";
    auto photos = album::listPhotos(folder);
    ASSERT_EQ(photos.size(), 4u);
    // The unnoted photo was written just now (its file time), so it comes first.
    EXPECT_EQ(photos[0].file.filename(), "loose.png");
    EXPECT_FALSE(photos[0].day);
    EXPECT_EQ(photos[1].file.filename(), "photo2.png");
    EXPECT_EQ(photos[1].day, 3);
    EXPECT_EQ(photos[1].size, "2cm");
    EXPECT_EQ(photos[2].file.filename(), "photo3.png");
    EXPECT_EQ(photos[3].file.filename(), "photo1.png");
    EXPECT_TRUE(album::listPhotos(folder / "missing").empty());
}

TEST(AlbumPage, HundredsOfPhotosArePagedAndOnlyTheShownPageIsRead) {
    FixtureOptions o;
    TempDir pictures;
    o.settings = {{"device.picturesPath", pictures.path()}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    fs::path folder = fs::path(pictures.path()) / "Tobu";
    for (int i = 0; i < 300; ++i) fakePhoto(folder, i, i);
    startMain(fx, false);
    AlbumPanel* page = openAlbum(fx);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->photos().size(), 300u);
    EXPECT_EQ(page->pages(), 50);
    auto& cache = fx.world().perWorld<album::PictureCache>();
    EXPECT_EQ(cache.reads(), 6u) << "only the first page's pictures were read";
    EXPECT_EQ(page->photos()[0].file.filename(), "photo299.png");
    EXPECT_EQ(page->cells[0].label->text, "Day 1 · 299cm");
    EXPECT_FALSE(page->prev->activeInHierarchy());

    page->OnButtonClick("next");
    page->OnButtonClick("next");
    EXPECT_EQ(cache.reads(), 18u);
    page->OnButtonClick("prev");
    page->OnButtonClick("prev");
    EXPECT_EQ(cache.reads(), 18u) << "pages seen again come from the cache";
    EXPECT_EQ(page->cells[0].picture->texture, cache.get(folder / "photo299.png"));

    // A photo in full, then back.
    page->OnButtonClick("photo_1");
    EXPECT_EQ(page->fullIndex(), 1);
    EXPECT_TRUE(page->full->activeInHierarchy());
    EXPECT_EQ(page->fullLabel->text, "Day 1 · 298cm");
    page->OnButtonClick("full");
    EXPECT_FALSE(page->full->activeInHierarchy());
    page->OnButtonClick("close");
    fx.step(2);
    EXPECT_EQ(fx.find<AlbumPanel>(), nullptr);
}

TEST(AlbumMilestones, AdoptionHomeMovesAndTheForgivenDayInOrderAndAPhotosNote) {
    FixtureOptions o;
    TempDir pictures;
    o.settings = {{"device.picturesPath", pictures.path()}, {"permissions.storage", "granted"}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    startMain(fx, true);  // a new pet: adopted
    fx.find<GrowManager>()->incrementPoolLv();
    fx.advance(4);
    closeDialog(fx);
    // The first death is forgiven.
    fx.find<AppManager>()->setState(STATE::DIE);
    fx.step(3);
    auto list = album::milestones(fx.prefs());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, "adoption");
    EXPECT_EQ(list[1].kind, "home");
    EXPECT_EQ(list[1].level, 1);
    EXPECT_EQ(list[2].kind, "forgiven");

    AlbumPanel* page = openAlbum(fx);
    ASSERT_NE(page, nullptr);
    page->OnButtonClick("view");
    EXPECT_TRUE(page->timeline->activeInHierarchy());
    EXPECT_EQ(
        page->timelineText->text,
        "Day 1 (2024-01-01): adopted\nDay 1 (2024-01-01): moved to home 1\nDay 1 (2024-01-01): forgiven");
    page->OnButtonClick("close");
    fx.step(2);

    // The photo button's photo gets its note: the day and the size as the labels show them.
    fx.find<ButtonManager>()->OnButtonInput("picture");
    fx.advance(2);
    auto photos = album::listPhotos(ScreenShot::Instance()->folder());
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].day, 1);
    GrowManager* grow = fx.find<GrowManager>();
    EXPECT_EQ(photos[0].size, GrowManager::_getSizeText(grow->_getCurrentPlayerSize()).substr(0, 3) +
                                  photos[0].size.substr(3));
    EXPECT_EQ(photos[0].size.back(), 'm');
    EXPECT_EQ(photos[0].takenAt.substr(0, 10), "2024-01-01");
    // A new pet starts the timeline anew.
    album::recordMilestone(fx.world(), {.kind = "adoption", .day = 1});
    EXPECT_EQ(album::milestones(fx.prefs()).size(), 1u);
}

TEST(AlbumSwitch, OffTheMenuHasNoAlbumButtonAndNothingIsRecorded) {
    FixtureOptions o;
    o.settings = {{"album.enabled", false}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    startMain(fx, true);
    EXPECT_TRUE(album::milestones(fx.prefs()).empty());
    EXPECT_FALSE(fx.prefs().hasKey(album::kMilestonesKey));
    EXPECT_EQ(fx.world().findObject("album"), nullptr) << "the album button is hidden";
}
