/*
 * Keeps two moments in the preference store through SavedMoment and answers how long ago they
 * were. Nothing is cached here, so a newly stored text counts from the next call on. A restored
 * adoption date is checked before it replaces the stored one, and currentPet() reads the store
 * without needing a TimeManager object.
 */
#include "sim/TimeManager.h"

#include "engine/BinaryDate.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "sim/Player.h"
#include "sim/SavedMoment.h"

void TimeManager::awake() {
    // Called for its side effect: the read stamps the moment when none is stored, and the text
    // itself is dropped.
    _getFirstSaveDateString();
}

void TimeManager::updateLastSaveDateString() {
    SavedMoment::stamp(world(), lastSaveDateSaveKey);
}

void TimeManager::_updateFirstSaveDateString() {
    SavedMoment::stamp(world(), firstSaveDateSaveKey);
}

std::string TimeManager::_getLastSaveDateString() {
    return SavedMoment::readOrStamp(world(), lastSaveDateSaveKey);
}

std::string TimeManager::_getFirstSaveDateString() {
    return SavedMoment::readOrStamp(world(), firstSaveDateSaveKey);
}

// A stored text that is not a binary date counts as no time passed.
double TimeManager::getPassedSecFromLastSaveDate() {
    return SavedMoment::elapsedSeconds(world(), lastSaveDateSaveKey).value_or(0.0);
}

double TimeManager::getPassedSecFromFirstSaveDate() {
    return SavedMoment::elapsedSeconds(world(), firstSaveDateSaveKey).value_or(0.0);
}

void TimeManager::reset() {
    _updateFirstSaveDateString();
    updateLastSaveDateString();
}

bool TimeManager::forceSetFirstSaveDate(const std::string& text) {
    auto binary = engine::parseBinaryDateText(text);
    // Both checks come before the write, so a refused text leaves the stored moment as it was.
    if (!binary || !engine::isValidBinaryDate(world().clock(), *binary)) {
        engine::Log::error("adoption date is not a binary date, kept the current one: " + text);
        return false;
    }
    engine::Instant at = engine::decodeBinaryDate(*binary);
    engine::Log::debug("adoption date set to " +
                       engine::localTimeText(engine::toLocalWallClock(world().clock(), at)));
    world().prefs().setString(firstSaveDateSaveKey, text);
    world().prefs().save();
    return true;
}

album::Pet TimeManager::currentPet(engine::World& world) {
    album::Pet pet;
    pet.name = world.prefs().getString(Player::playerNameSaveKey);
    // Only read: looking at the album never stamps a moment into the store.
    auto binary = engine::parseBinaryDateText(world.prefs().getString(firstSaveDateSaveKey));
    // On failure `adopted` and its text keep their defaults, while the name is still returned.
    if (binary && engine::isValidBinaryDate(world.clock(), *binary)) {
        pet.adopted = engine::decodeBinaryDate(*binary);
        pet.adoptedText = engine::formatLocalIso8601(world.clock(), *pet.adopted);
    }
    return pet;
}
