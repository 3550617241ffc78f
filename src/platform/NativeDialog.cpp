/*
 * Answers bridge calls by method name and stores what they pass for later reading; the result is
 * an empty value in every case.
 */
#include "platform/NativeDialog.h"

#include "engine/Log.h"

namespace platform {

namespace {
// A missing argument or one of another type reads as empty, so a short SetLabel call clears the
// labels it leaves out.
std::string text(const std::vector<engine::BridgeValue>& args, size_t i) {
    if (i < args.size())
        if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}
}  // namespace

engine::BridgeValue NativeDialog::call(const std::string& method,
                                       const std::vector<engine::BridgeValue>& args) {
    if (method == "SetLabel") {
        labels_ = {text(args, 0), text(args, 1), text(args, 2)};
        ++setLabelCount_;
        return {};
    }
    if (method == "DissmissDialog") {
        // A call without an integer id is still recorded, as 0.
        int32_t id = 0;
        if (!args.empty())
            if (auto* v = std::get_if<int32_t>(&args[0])) id = *v;
        dismissed_.push_back(id);
        return {};
    }
    engine::Log::warning("native dialog stand-in: no method \"" + method + "\"");
    return {};
}

}  // namespace platform
