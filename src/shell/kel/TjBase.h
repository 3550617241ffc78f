#pragma once
// The platform side of Kel::TjManager (publisher analytics). The base does nothing.
#include <string>
#include <utility>
#include <vector>

namespace Kel {

using EventAttributes = std::vector<std::pair<std::string, std::string>>;

class TjBase {
public:
    virtual ~TjBase() = default;
    virtual void init() {}
    virtual void TJCustomEvent(const std::string& /*eventId*/) {}
    virtual void TJCustomEvent(const std::string& /*eventId*/, const EventAttributes& /*attributes*/) {}
    virtual void StartLevel(const std::string& /*level*/) {}
    virtual void FinishLevel(const std::string& /*level*/, const std::string& /*score*/) {}
    virtual void FailLevel(const std::string& /*level*/, const std::string& /*score*/) {}
};

}  // namespace Kel
