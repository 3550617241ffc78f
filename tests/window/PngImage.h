#pragma once
// A decoded PNG (8-bit RGB or RGBA, not interlaced: what the game writes) and pixel statistics the
// window tests check screenshots with.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class PngImage {
public:
    static std::optional<PngImage> load(const std::string& file, std::string& error);

    int width() const { return w_; }
    int height() const { return h_; }
    Rgb at(int x, int y) const;

    // Statistics over the box x0..x1, y0..y1 given as fractions of the picture (0..1).
    int distinctColours(double x0, double y0, double x1, double y1) const;
    // Pixels whose brightness is below `threshold` (0..255): dark text on the game's pale art.
    int darkPixels(double x0, double y0, double x1, double y1, int threshold = 110) const;
    // Pixels differing from `other` by more than `tolerance` in any channel (same size required).
    int differingPixels(const PngImage& other, double x0, double y0, double x1, double y1,
                        int tolerance = 24) const;
    Rgb average(double x0, double y0, double x1, double y1) const;
    // The pixels x..x+w, y..y+h (cut to the picture): e.g. the game's frame out of a screenshot.
    PngImage cropped(int x, int y, int w, int h) const;

private:
    void box(double x0, double y0, double x1, double y1, int& ax, int& ay, int& bx, int& by) const;
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> rgb_;
};
