#pragma once
// Kel::TjManager's operations as calls of the SDK's bridge class.
#include "shell/kel/TjBase.h"

namespace Kel {

class TjAndroid : public TjBase {
public:
    void init() override {}
    void TJCustomEvent(const std::string& eventId) override;
    // The attributes cross the bridge as one map value ("java.util.HashMap" on the phone), in order.
    void TJCustomEvent(const std::string& eventId, const EventAttributes& attributes) override;
    void StartLevel(const std::string& level) override;
    void FinishLevel(const std::string& level, const std::string& score) override;
    void FailLevel(const std::string& level, const std::string& score) override;
};

}  // namespace Kel
