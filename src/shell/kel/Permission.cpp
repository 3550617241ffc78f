/*
 * Parses the permission answer leniently: only a bad root fails the whole parse, while a bad field
 * or list entry costs just itself.
 */
#include "shell/kel/Permission.h"
#include "engine/CheckedCast.h"
#include "engine/Json.h"

#include <nlohmann/json.hpp>

namespace Kel {

namespace {
// Reads through double, so 2 and 2.0 both give 2; a missing key, a non-number or a failed
// conversion gives 0.
int32_t intField(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return 0;
    return engine::truncatedTo<int32_t>(it->get<double>()).value_or(0);
}
}  // namespace

std::optional<Permission> Permission::fromJson(const std::string& text, std::string* why) {
    nlohmann::json j = engine::parseJson(text);
    if (j.is_discarded() || !j.is_object()) {
        if (why) *why = j.is_discarded() ? "not JSON" : "not a JSON object";
        return std::nullopt;
    }
    Permission p;
    p.requestCode = intField(j, "requestCode");
    p.status = intField(j, "status");
    if (auto it = j.find("list"); it != j.end() && it->is_array()) {
        for (const auto& item : *it) {
            // Entries that are not objects are dropped, so the list can be shorter than the array;
            // an object without a string "permission" stays, with an empty name.
            if (!item.is_object()) continue;
            PermissionItem entry;
            if (auto name = item.find("permission"); name != item.end() && name->is_string())
                entry.permission = name->get<std::string>();
            entry.grantResult = intField(item, "grantResult");
            p.list.push_back(std::move(entry));
        }
    }
    return p;
}

}  // namespace Kel
