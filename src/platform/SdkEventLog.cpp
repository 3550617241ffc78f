/*
 * Turns a bridge call into an event, writes it as a line at the end of the log file and keeps it
 * in memory.
 */
#include "platform/SdkEventLog.h"

#include <fstream>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace platform {

using nlohmann::json;

json PublisherEvent::toJson() const {
    json attrs = json::object();
    for (const auto& [key, value] : attributes) attrs[key] = value;
    return {{"method", method}, {"args", args}, {"attributes", attrs}};
}

void SdkEventLog::record(const std::string& method, const std::vector<engine::BridgeValue>& args) {
    PublisherEvent event;
    event.method = method;
    // Arguments of other types are dropped, and a later pairs argument replaces an earlier one:
    // ("a", pairs, "b") gives args [a, b] and the pairs as attributes.
    for (const auto& arg : args) {
        if (auto* pairs = std::get_if<engine::StringPairs>(&arg))
            event.attributes = *pairs;
        else if (auto* s = std::get_if<std::string>(&arg))
            event.args.push_back(*s);
    }
    json line = event.toJson();
    // Without a world there is no clock, so the line goes out without a time.
    if (engine::World* world = context_.world)
        line["time"] = engine::formatLocalIso8601(world->clock(), world->clock().now());
    std::ofstream out(file_, std::ios::app);
    out << line.dump() << '\n';
    if (!out) engine::Log::error("publisher SDK stand-in: cannot append to " + file_.string());
    events_.push_back(std::move(event));
}

}  // namespace platform
