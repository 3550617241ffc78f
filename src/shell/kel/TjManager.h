/*
 * Declares the manager through which the game reports level and custom events; callers get it from
 * Instance(), which can be null.
 */
#pragma once
// The front of the SDK's analytics events.
#include <memory>
#include <string>

#include "shell/kel/MonoSingleton.h"
#include "shell/kel/TjBase.h"

namespace Kel {

class TjManager : public Extend::MonoSingleton<TjManager, TjBase> {
public:
    static std::unique_ptr<TjBase> CreatePlatform();
    // Can be called again without harm, since an existing mInterface is kept.
    void init() override;
    void TJCustomEvent(const std::string& eventId);
    void TJCustomEvent(const std::string& eventId, const EventAttributes& attributes);
    void StartLevel(const std::string& level);
    void FinishLevel(const std::string& level, const std::string& score);
    void FailLevel(const std::string& level, const std::string& score);
};

}  // namespace Kel
