#pragma once
// How the stand-in SDK spaces the full-screen ads the player did not ask for (interstitials), as a
// mediation SDK's frequency cap does, so that ads never crowd the game's first minutes:
//
// - The first session (the first run on a data folder, a fresh install) shows none in its first
//   ads.firstDelaySeconds (300) of real time; a later session none in its first
//   ads.sessionDelaySeconds (60), never longer than the first session's delay.
// - After that at most one full-screen ad per ads.minIntervalSeconds (300), counted from the last
//   full-screen ad of any kind: a rewarded video the player chose to watch counts as one too, and
//   the last ad of the session before counts by the wall clock, so quitting and coming back does
//   not bring the next one sooner.
// - Rewarded videos, which the player asks for, are never held back.
//
// 0 in ads.firstDelaySeconds turns both delays off; 0 in ads.minIntervalSeconds the interval.
// The sessions seen and the moment of the last full-screen ad are kept in the data folder.
#include <filesystem>
#include <optional>

#include "platform/SdkContext.h"

namespace platform {

class SdkAdPolicy {
public:
    // `stateFile` holds the sessions seen and the last ad's moment; it is read here.
    SdkAdPolicy(SdkContext& context, std::filesystem::path stateFile);

    // The session begins (the world is attached): it is counted, and the last ad of an earlier one
    // is placed on this session's clock.
    void beginSession();
    bool firstSession() const { return sessionsBefore_ == 0; }

    // Whether an interstitial asked for at `now` (real seconds of this session) is held back.
    bool holdsBack(double now) const;
    // A full-screen ad (asked for or not) went up at `now`.
    void shown(double now);

    // The seconds of this session in which nothing may be shown.
    double delaySeconds() const;
    double intervalSeconds() const;
    const std::filesystem::path& stateFile() const { return stateFile_; }

private:
    void load();
    void save(int sessions) const;

    SdkContext& context_;
    std::filesystem::path stateFile_;
    int sessionsBefore_ = 0;
    bool begun_ = false;
    // The last full-screen ad's moment by the wall clock (Unix seconds), as kept in the file.
    std::optional<double> lastWall_;
    // The same on this session's clock (real seconds; negative when it was in an earlier session).
    std::optional<double> lastAt_;
};

}  // namespace platform
