#pragma once
// The SDK's answer to a permission request (JSON record).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kel {

struct PermissionItem {
    std::string permission;
    int32_t grantResult = 0;
};

struct Permission {
    int32_t requestCode = 0;
    int32_t status = 0;  // 0 = granted
    std::vector<PermissionItem> list;

    // Absent (with `why`) when the text is not a JSON object; fields absent or of another type
    // keep their defaults.
    static std::optional<Permission> fromJson(const std::string& text, std::string* why = nullptr);
};

}  // namespace Kel
