#pragma once
// The analytics events the game reports to the publisher, kept in order and appended, one JSON
// object a line, to publisher-events.log with the moment each was reported.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Services.h"
#include "platform/SdkContext.h"

namespace platform {

// One analytics event the game reported to the publisher (also a line of publisher-events.log).
struct PublisherEvent {
    std::string method;  // "TJCustomEvent", "startLevel", "finishLevel", "failLevel"
    std::vector<std::string> args;
    engine::StringPairs attributes;
    nlohmann::json toJson() const;
};

class SdkEventLog {
public:
    SdkEventLog(SdkContext& context, std::filesystem::path file)
        : context_(context), file_(std::move(file)) {}

    // An event from its call: text arguments in order, a pairs argument as its attributes.
    void record(const std::string& method, const std::vector<engine::BridgeValue>& args);

    const std::vector<PublisherEvent>& events() const { return events_; }
    const std::filesystem::path& file() const { return file_; }

private:
    SdkContext& context_;
    std::filesystem::path file_;
    std::vector<PublisherEvent> events_;
};

}  // namespace platform
