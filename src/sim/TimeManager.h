#pragma once
// Owns the pet's adoption moment ("firstSaveDate") and the moment of the last size refresh
// ("lastSaveDate"), both stored as binary date text, and turns them into elapsed seconds.
#include <string>

#include "device/PhotoAlbum.h"
#include "engine/Component.h"

class TimeManager : public engine::Component {
public:
    static constexpr const char* lastSaveDateSaveKey = "lastSaveDate";
    static constexpr const char* firstSaveDateSaveKey = "firstSaveDate";

    // Stamps the adoption moment on the very first run.
    void awake() override;

    void updateLastSaveDateString();
    void _updateFirstSaveDateString();
    std::string _getLastSaveDateString();
    std::string _getFirstSaveDateString();
    std::string getFirstSaveDateString() { return _getFirstSaveDateString(); }
    double getPassedSecFromLastSaveDate();
    double getPassedSecFromFirstSaveDate();
    // The next pet's age starts from now.
    void reset();
    // A restored transfer: `text` must be a binary date; false (nothing stored) when it is not.
    bool forceSetFirstSaveDate(const std::string& text);

    // The pet now in the home, as the album files its photos: its name and its adoption moment.
    static album::Pet currentPet(engine::World& world);
};
