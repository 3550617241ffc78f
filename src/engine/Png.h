#pragma once
#include <cstdint>
#include <vector>

namespace engine {
// Encodes 8-bit RGBA pixels (row-major, top row first) as a PNG file.
std::vector<unsigned char> encodePng(int width, int height, const std::vector<uint8_t>& rgba);
// Reads the size of a PNG (for tests and captures); false when it is not a PNG.
bool pngSize(const std::vector<unsigned char>& png, int& width, int& height);
}  // namespace engine
