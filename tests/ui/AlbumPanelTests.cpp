// The growth album: notes beside the photos (read only when safe, each value range-checked), the
// photos sorted by the pet they show, the pet's milestones, and the album page over hundreds of
// photos reading only the page it shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>

#include "device/PhotoAlbum.h"
#include "device/ScreenShot.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/GrowManager.h"
#include "sim/TimeManager.h"
#include "support/GameFixture.h"
#include "ui/AlbumPanel.h"
#include "ui/ButtonManager.h"

namespace fs = std::filesystem;

namespace {

void closeDialog(GameFixture& fx) {
    // With no dialog, or a hidden one, nothing is clicked and only frames pass, so startMain can
    // call this more often than there are dialogs.
    if (auto* ui = DAVAVUD::KelUIManager::Inst())
        if (auto* d = ui->Panel<DialogPanel>(); d && d->object().activeInHierarchy()) d->butClose->click();
    fx.step(3);
}

void startMain(GameFixture& fx, bool newPet) {
    // Kept across loads because startIn loads a scene afterwards, and closeDialog reaches the
    // dialogs through this manager.
    if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
    // Both values must be stored before startIn, or the scene starts with a new pet.
    if (!newPet) {
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
    }
    fx.startIn("default");
    fx.step(2);
    for (int i = 0; i < 3; ++i) closeDialog(fx);
}

std::string at(int minute) {
    char text[64];
    std::snprintf(text, sizeof text, "2024-01-%02dT%02d:%02d:00+00:00", 1 + minute / 1440, minute / 60 % 24,
                  minute % 60);
    return text;
}

// A PNG-named file (the album reads pictures only when shown) with a note taken `minute` minutes in,
// of the pet `pet` adopted at `adopted` (no pet: a note as the first album wrote it).
fs::path fakePhoto(const fs::path& folder, int n, int minute, std::optional<std::string> pet = {},
                   const std::string& adopted = "2024-01-01T00:00:00+00:00") {
    fs::create_directories(folder);
    fs::path file = folder / ("photo" + std::to_string(n) + ".png");
    std::ofstream(file) << "png " << n;
    album::Note note{.day = 1 + minute / 1440, .size = std::to_string(n) + "cm", .takenAt = at(minute)};
    if (pet) note.pet = album::Pet{*pet, engine::parseIso8601(adopted), adopted};
    album::writeSidecar(file, note);
    return file;
}

std::vector<std::string> names(const std::vector<album::Photo>& photos) {
    std::vector<std::string> out;
    for (const auto& p : photos) out.push_back(p.file.filename().string());
    return out;
}

// Presses menu and then album, with frames between for each to take effect; the caller has to
// check the result for null.
AlbumPanel* openAlbum(GameFixture& fx) {
    fx.find<ButtonManager>()->OnButtonInput("menu");
    fx.step(2);
    fx.find<ButtonManager>()->OnButtonInput("album");
    fx.step(2);
    return fx.find<AlbumPanel>();
}

// The album listed on another thread, so a listing that hangs fails the test instead of holding it:
// a pipe found in a note's place is then opened for writing, which lets a blocked reader go.
std::optional<std::vector<album::Photo>> listWithin(const fs::path& folder,
                                                    const std::vector<fs::path>& pipes) {
    auto listing = std::async(std::launch::async, [folder] { return album::listPhotos(folder); });
    if (listing.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return listing.get();
    for (const auto& p : pipes)
        if (int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
    listing.wait();
    return std::nullopt;
}

}  // namespace

TEST(PhotoAlbum, NotesAndOrderNewestFirstWithUnnotedPhotosKept) {
    TempDir dir;
    fs::path folder = fs::path(dir.path()) / "Tobu";
    fakePhoto(folder, 1, 10);
    fakePhoto(folder, 2, 3000, "Mochi");
    fakePhoto(folder, 3, 200);
    std::ofstream(folder / "loose.png") << "no note";
    std::ofstream(folder / "notes.txt") << "not a photo";
    auto photos = album::listPhotos(folder);
    ASSERT_EQ(photos.size(), 4u);
    // The unnoted photo was written just now (its file time), so it comes first.
    EXPECT_EQ(names(photos),
              (std::vector<std::string>{"loose.png", "photo2.png", "photo3.png", "photo1.png"}));
    EXPECT_FALSE(photos[0].day);
    EXPECT_EQ(photos[1].day, 3);
    EXPECT_EQ(photos[1].size, "2cm");
    ASSERT_TRUE(photos[1].pet);
    EXPECT_EQ(photos[1].pet->name, "Mochi");
    EXPECT_EQ(photos[1].pet->adopted, engine::parseIso8601("2024-01-01T00:00:00Z"));
    // A note of the first album (no pet) is read as before.
    EXPECT_EQ(photos[2].day, 1);
    EXPECT_EQ(photos[2].size, "3cm");
    EXPECT_FALSE(photos[2].pet);
    EXPECT_TRUE(album::listPhotos(folder / "missing").empty());
}

TEST(PhotoAlbum, ANoteIsReadOnlyWhenItIsARegularFileOfAtMost64KB) {
    TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "Tobu";
    const fs::path good = fakePhoto(folder, 0, 5);
    std::vector<fs::path> pipes;
    struct Case {
        const char* what;
        std::function<void(const fs::path& note)> make;
        bool read;
    };
    const std::string valid = album::noteText({.day = 4, .size = "7cm", .takenAt = at(60)});
    const Case cases[] = {
        {"a named pipe (opening it would wait for a writer for ever)",
         [&](const fs::path& note) {
             ASSERT_EQ(::mkfifo(note.c_str(), 0600), 0);
             pipes.push_back(note);
         },
         false},
        {"a folder", [](const fs::path& note) { fs::create_directory(note); }, false},
        {"a link to a device", [](const fs::path& note) { fs::create_symlink("/dev/zero", note); }, false},
        {"a link to a good note",
         [&](const fs::path& note) {
             std::ofstream(note.string() + ".real") << valid;
             fs::create_symlink(note.string() + ".real", note);
         },
         false},
        {"a note one byte over 64 KB",
         [&](const fs::path& note) {
             std::ofstream(note) << valid << std::string(album::kMaxNoteBytes + 1 - valid.size(), ' ');
         },
         false},
        {"a note of exactly 64 KB",
         [&](const fs::path& note) {
             std::ofstream(note) << valid << std::string(album::kMaxNoteBytes - valid.size(), ' ');
         },
         true},
        {"an empty note", [](const fs::path& note) { std::ofstream{note}; }, false},
    };
    int n = 1;
    for (const Case& c : cases) {
        fs::path photo = folder / ("photo" + std::to_string(n++) + ".png");
        std::ofstream(photo) << "png";
        c.make(album::sidecarOf(photo));
    }
    auto photos = listWithin(folder, pipes);
    ASSERT_TRUE(photos) << "listing the album hung on a note";
    // Every photo is listed, each with its own note's details or none; the good one keeps its own.
    ASSERT_EQ(photos->size(), std::size(cases) + 1);
    for (const auto& p : *photos) {
        if (p.file == good) {
            EXPECT_EQ(p.day, 1);
            continue;
        }
        const int i = std::stoi(p.file.stem().string().substr(5)) - 1;
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(p.day.has_value(), cases[i].read);
        if (cases[i].read) {
            EXPECT_EQ(p.size, "7cm");
        }
    }
}

TEST(PhotoAlbum, ABadValueHidesOnlyItsOwnNotesDetails) {
    // Each note below is not one the game could have written: its photo is shown without details.
    const char* bad[] = {
        "not json",
        "[1, 2]",
        R"({"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":0,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":-3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":100000,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":1e300,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":2.5,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":"3","size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":"five","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":"5cm\u001b[2J","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":"123456789012345678901234cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":",5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":5,"takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":3,"size":"5cm","takenAt":"yesterday"})",
        R"({"day":3,"size":"5cm","takenAt":"1969-12-31T23:59:59Z"})",
        R"({"day":3,"size":"5cm","takenAt":"2200-01-01T00:00:00Z"})",
        R"({"day":3,"size":"5cm","takenAt":"2024-13-01T00:00:00Z"})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00"})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":"Mochi"})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":{"name":"Mochi"}})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":{"name":"Mo\nchi","adopted":"2024-01-01T00:00:00Z"}})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":{"name":7,"adopted":"2024-01-01T00:00:00Z"}})",
    };
    const char* good[] = {
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z"})",
        R"({"day":99999,"size":"1,234.567890cm","takenAt":"1970-01-01T00:00:00Z"})",
        R"({"day":1.0,"size":"5.2cm","takenAt":"2199-12-31T23:59:59.5+09:00","extra":[1]})",
        R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":{"name":"もち","adopted":"2024-01-01T00:00:00Z"}})",
    };
    for (const char* text : bad) EXPECT_FALSE(album::parseNote(text)) << text;
    for (const char* text : good) EXPECT_TRUE(album::parseNote(text)) << text;
    const std::string longName =
        std::string(R"({"day":3,"size":"5cm","takenAt":"2024-01-01T00:00:00Z","pet":{"name":")") +
        std::string(257, 'a') + R"(","adopted":"2024-01-01T00:00:00Z"}})";
    EXPECT_FALSE(album::parseNote(longName));
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(album::parseNote(deep));

    // In a folder: every photo is there, and the good ones beside the bad keep their details.
    TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "Tobu";
    fakePhoto(folder, 100, 10);
    for (size_t i = 0; i < std::size(bad); ++i) {
        fs::path photo = folder / ("bad" + std::to_string(i) + ".png");
        std::ofstream(photo) << "png";
        std::ofstream(album::sidecarOf(photo)) << bad[i];
    }
    fakePhoto(folder, 101, 20);
    auto photos = album::listPhotos(folder);
    ASSERT_EQ(photos.size(), std::size(bad) + 2);
    int withDetails = 0;
    for (const auto& p : photos) {
        const bool mine = p.file.filename() == "photo100.png" || p.file.filename() == "photo101.png";
        EXPECT_EQ(p.day.has_value(), mine) << p.file;
        EXPECT_EQ(p.size.empty(), !mine) << p.file;
        withDetails += mine;
    }
    EXPECT_EQ(withDetails, 2);
}

TEST(PhotoAlbum, PhotosGoWithThePetTheyShowAndOlderNotesByWhenTheyWereTaken) {
    TempDir dir;
    const fs::path folder = fs::path(dir.path()) / "Tobu";
    // Now: Hana, adopted on day 3 (minute 4320). Before her: Mochi (day 1), then another Mochi (day 2).
    const std::string hana = at(4320), mochi1 = at(0), mochi2 = at(1440);
    fakePhoto(folder, 1, 10, "Mochi", mochi1);
    fakePhoto(folder, 2, 20, "Mochi", mochi1);
    fakePhoto(folder, 3, 1500, "Mochi", mochi2);
    fakePhoto(folder, 4, 4400, "Hana", hana);
    fakePhoto(folder, 5, 4500);  // the first album's note, taken since Hana came: hers
    fakePhoto(folder, 6, 30);    // the first album's note, taken before: an earlier pet's
    fakePhoto(folder, 7, 40);
    // Renamed since: the newest photo's name is the one the section shows.
    fakePhoto(folder, 8, 5000, "Hana-chan", hana);
    const album::Pet current{"Hana-chan", engine::parseIso8601(hana), hana};
    auto sections = album::sortByPet(album::listPhotos(folder), current);
    EXPECT_EQ(names(sections.current), (std::vector<std::string>{"photo8.png", "photo5.png", "photo4.png"}));
    ASSERT_EQ(sections.earlier.size(), 3u);
    // The pet photographed last first; two pets of one name stay apart; unnamed photos on their own.
    EXPECT_EQ(sections.earlier[0].pet.name, "Mochi");
    EXPECT_EQ(sections.earlier[0].pet.adoptedText, mochi2);
    EXPECT_EQ(names(sections.earlier[0].photos), std::vector<std::string>{"photo3.png"});
    EXPECT_EQ(sections.earlier[1].pet.name, "");
    EXPECT_FALSE(sections.earlier[1].pet.adopted);
    EXPECT_EQ(names(sections.earlier[1].photos), (std::vector<std::string>{"photo7.png", "photo6.png"}));
    EXPECT_EQ(sections.earlier[2].pet.adoptedText, mochi1);
    EXPECT_EQ(names(sections.earlier[2].photos), (std::vector<std::string>{"photo2.png", "photo1.png"}));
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
    EXPECT_EQ(page->cells[0].label->text, "Day 1\n299cm\n2024-01-01");
    EXPECT_FALSE(page->prev->activeInHierarchy());

    page->OnButtonClick("next");
    page->OnButtonClick("next");
    EXPECT_EQ(cache.reads(), 18u);
    page->OnButtonClick("prev");
    page->OnButtonClick("prev");
    EXPECT_EQ(cache.reads(), 18u) << "pages seen again come from the cache";
    album::PhotoFolder files(folder);
    EXPECT_EQ(page->cells[0].picture->texture, cache.get(files, "photo299.png"));

    // A photo in full, then back.
    page->OnButtonClick("photo_1");
    EXPECT_EQ(page->fullIndex(), 1);
    EXPECT_TRUE(page->full->activeInHierarchy());
    EXPECT_EQ(page->fullLabel->text, "Day 1 · 298cm\n2024-01-01");
    page->OnButtonClick("full");
    EXPECT_FALSE(page->full->activeInHierarchy());
    page->OnButtonClick("close");
    fx.step(2);
    EXPECT_EQ(fx.find<AlbumPanel>(), nullptr);
}

TEST(AlbumPage, TheCurrentPetsPhotosFirstAndEachEarlierPetOnPagesOfItsOwnNamedAndDated) {
    FixtureOptions o;
    o.clock = "2024-01-10T12:00:00Z";
    TempDir pictures;
    o.settings = {{"device.picturesPath", pictures.path()}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    const fs::path folder = fs::path(pictures.path()) / "Tobu";
    // Two earlier pets: Mochi (8 photos: two pages) and Kuri (1), and two photos of notes that did
    // not say whose they were, taken before the pet of now came.
    for (int i = 0; i < 8; ++i) fakePhoto(folder, i, 10 + i, "Mochi", at(0));
    fakePhoto(folder, 20, 3000, "Kuri", at(2880));
    fakePhoto(folder, 30, 5000);
    fakePhoto(folder, 31, 5100);
    startMain(fx, true);  // the pet of now, adopted on 2024-01-10
    AlbumPanel* page = openAlbum(fx);
    ASSERT_NE(page, nullptr);
    // Its photos: none yet, so the section says how to take one.
    EXPECT_EQ(page->section(), AlbumPanel::Section::Current);
    EXPECT_TRUE(page->sectionPhotos().empty());
    EXPECT_EQ(page->heading->text, "Hedgehog · with you since 2024-01-10");
    EXPECT_EQ(page->pages(), 1);

    page->OnButtonClick("earlier");
    ASSERT_EQ(page->section(), AlbumPanel::Section::Earlier);
    EXPECT_EQ(page->sectionPhotos().size(), 11u);
    // The unnamed photos are the newest, then Kuri on a page of her own, then Mochi's two pages.
    EXPECT_EQ(page->pages(), 4);
    EXPECT_EQ(page->heading->text, "Earlier photos · 2024-01-04 – 2024-01-04");
    EXPECT_EQ(names(page->shownPhotos()), (std::vector<std::string>{"photo31.png", "photo30.png"}));
    EXPECT_EQ(page->cells[0].label->text, "Day 4\n31cm\n2024-01-04");
    EXPECT_FALSE(page->cells[2].button->activeInHierarchy());
    page->OnButtonClick("next");
    EXPECT_EQ(page->heading->text, "Kuri · 2024-01-03 – 2024-01-03");
    EXPECT_EQ(names(page->shownPhotos()), std::vector<std::string>{"photo20.png"});
    page->OnButtonClick("next");
    EXPECT_EQ(page->heading->text, "Mochi · 2024-01-01 – 2024-01-01");
    EXPECT_EQ(page->shownPhotos().size(), 6u);
    page->OnButtonClick("next");
    EXPECT_EQ(page->heading->text, "Mochi · 2024-01-01 – 2024-01-01");
    EXPECT_EQ(names(page->shownPhotos()), (std::vector<std::string>{"photo1.png", "photo0.png"}));
    // In full, an earlier pet's photo carries its name.
    page->OnButtonClick("photo_1");
    EXPECT_EQ(page->fullIndex(), 10);
    EXPECT_EQ(page->fullLabel->text, "Day 1 · 0cm\nMochi · 2024-01-01");
    page->OnButtonClick("full");

    // Back to the pet of now, from its first page.
    page->OnButtonClick("current");
    EXPECT_EQ(page->section(), AlbumPanel::Section::Current);
    EXPECT_EQ(page->page(), 0);
    EXPECT_EQ(page->emptyLabel->text, "No photos yet.\nTake one with the photo button!");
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
    EXPECT_FALSE(page->tabs->activeInHierarchy());
    EXPECT_EQ(
        page->timelineText->text,
        "Day 1 (2024-01-01): adopted\nDay 1 (2024-01-01): moved to home 1\nDay 1 (2024-01-01): forgiven");
    page->OnButtonClick("close");
    fx.step(2);

    // The photo button's photo gets its note: the pet, and the day and the size as the labels show them.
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
    ASSERT_TRUE(photos[0].pet);
    EXPECT_EQ(photos[0].pet->name, "Hedgehog");
    EXPECT_EQ(photos[0].pet->adopted, TimeManager::currentPet(fx.world()).adopted);
    EXPECT_EQ(album::sortByPet(photos, TimeManager::currentPet(fx.world())).current.size(), 1u);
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
