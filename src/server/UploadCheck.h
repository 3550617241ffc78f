#pragma once
// What an uploaded save may hold beyond its shape: the game refuses the same values when they come
// back in a restore, so a modified client cannot plant them here for someone else's device.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Why the upload is refused (the text of its 400 answer), or nullopt when it is acceptable:
// - the name holds no control characters (C0, DEL, C1) and no bidirectional embedding, override,
//   isolate or direction mark;
// - the adoption moment (binary date text: bit 63 marks a local time, the low 62 bits count 100 ns
//   ticks since 0001-01-01) lies between 2000-01-01 and one day after `nowSeconds`.
// The name's length and UTF-8 form are checked by the handler before this.
std::optional<std::string> uploadProblem(std::string_view name, std::string_view dateText,
                                         int64_t nowSeconds);

}  // namespace server
