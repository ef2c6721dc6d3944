// The pictures the image service draws: an RGB canvas and its PNG form (8-bit RGB, zlib).
#pragma once

#include <string>
#include <vector>

namespace images {

struct Rgb {
    int r, g, b;
};

// The colour a fraction t (0..1) of the way from a to b.
Rgb mix(Rgb a, Rgb b, double t);

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Points outside the canvas are left out, so shapes may overhang its edges.
    void set(int x, int y, Rgb colour);
    Rgb at(int x, int y) const { return m_pixels[std::size_t(y) * m_width + x]; }

    std::string png() const;

private:
    int m_width;
    int m_height;
    std::vector<Rgb> m_pixels;
};

}  // namespace images
