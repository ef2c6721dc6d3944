/*
 * Draws posters, backdrops and logos on a Canvas and returns them as PNG bytes. scene() paints
 * sky, sun and ridges from numbers that Draws derives from the seed; writeTitle() then darkens the
 * foot and sets text on it. logoPng() skips the scene and fits a name on a flat colour. Text takes
 * one path in both cases: capitals() reduces it to what the font can show, wrapped() breaks it
 * into lines and drawText() paints the dots. No state outlives a call, so equal arguments give
 * equal pictures.
 */
#include "TmdbPictures.h"

#include "Png.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <vector>

namespace images {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{0xff, 0xff, 0xff};

// Fractions drawn one after another from the id.
class Draws {
public:
    explicit Draws(const std::string& seed) : m_state(standin::tmdb::stableHash("picture:" + seed)) {}
    double fraction()
    {
        // A linear congruential step that relies on unsigned 64-bit wrap-around.
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits fit a double exactly, so the result is at least 0 and below 1.
        return double(m_state >> 11) / double(1ULL << 53);
    }
    // n must be at least 1. The min catches a product that rounds up to n itself.
    std::size_t below(std::size_t n) { return std::min(n - 1, std::size_t(fraction() * double(n))); }

private:
    std::uint64_t m_state;
};

// Skies from the top colour to the horizon's, a few moods of film posters.
const std::vector<std::array<Rgb, 2>> kSkies{
    {{{0x1a, 0x23, 0x7e}, {0xff, 0x8a, 0x65}}}, {{{0x0d, 0x47, 0xa1}, {0x80, 0xde, 0xea}}}, {{{0x31, 0x1b, 0x92}, {0xf4, 0x8f, 0xb1}}},
    {{{0x00, 0x4d, 0x40}, {0xc5, 0xe1, 0xa5}}}, {{{0x3e, 0x27, 0x23}, {0xff, 0xcc, 0x80}}}, {{{0x21, 0x21, 0x21}, {0x90, 0xa4, 0xae}}},
    {{{0x4a, 0x14, 0x8c}, {0xff, 0xd5, 0x4f}}}, {{{0xb7, 0x1c, 0x1c}, {0xff, 0xe0, 0x82}}},
};

Canvas scene(const std::string& seed, int width, int height)
{
    // The order of the draws is part of the picture: one more or one fewer shifts every value
    // after it and changes the scene of each seed.
    Draws d(seed);
    const auto& sky = kSkies[d.below(kSkies.size())];
    Canvas canvas(width, height, sky[0]);
    // The bottom row gets the horizon's colour in full; the max keeps a canvas one row high from
    // dividing by zero.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.set(x, y, mix(sky[0], sky[1], double(y) / std::max(1, height - 1)));

    const double sunX = width * (0.2 + 0.6 * d.fraction());
    const double sunY = height * (0.22 + 0.2 * d.fraction());
    const double sunR = std::min(width, height) * (0.08 + 0.06 * d.fraction());
    const Rgb sun = mix(sky[1], kWhite, 0.7);
    // Only the square around the sun is tested. It is painted before the ridges, so they can cover
    // its lower edge: its lowest point is at 0.56 of a square's height, while the first ridge can
    // rise to 0.51.
    for (int y = int(sunY - sunR); y <= int(sunY + sunR); ++y)
        for (int x = int(sunX - sunR); x <= int(sunX + sunR); ++x)
            if ((x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) <= sunR * sunR)
                canvas.set(x, y, sun);

    // Three ridges, each nearer one darker.
    for (int layer = 0; layer < 3; ++layer) {
        // The ridges lie around 58, 70 and 82 percent of the height. Each is filled down to the
        // bottom edge, so a later one paints over those behind it.
        const double base = height * (0.58 + 0.12 * layer);
        const double amplitude = height * (0.03 + 0.04 * d.fraction());
        // Between 1.5 and 3.5 waves span the canvas at whatever width, so the hills keep their
        // shape when the picture is scaled.
        const double frequency = (1.5 + 2.0 * d.fraction()) * 2 * kPi / width;
        const double phase = 2 * kPi * d.fraction();
        const Rgb colour = mix(sky[0], kBlack, 0.3 + 0.2 * layer);
        for (int x = 0; x < width; ++x)
            for (int y = std::max(0, int(base + amplitude * std::sin(x * frequency + phase))); y < height; ++y)
                canvas.set(x, y, colour);
    }
    return canvas;
}

// A 5x7 font: one row a byte, the leftmost dot in the fifth bit.
struct Glyph {
    char c;
    std::array<std::uint8_t, 7> rows;
};

// The space has no entry: capitals() lets it through by name, and drawText() leaves its cell
// blank.
const std::vector<Glyph> kFont{
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}}, {'-', {0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'?', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04}}, {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}},
};

const Glyph* glyphOf(char c)
{
    for (const auto& g : kFont)
        if (g.c == c)
            return &g;
    // '\0' ends up here as well, which is how capitals() drops characters without a letter.
    return nullptr;
}

// The letters of the second byte of a two-byte UTF-8 character that begins with 0xC3 (À to ÿ),
// without their accents; '\0' for the others.
char unaccented(unsigned char second)
{
    // Positions matter: there is one entry for each second byte from 0x80 to 0xBF, with '\0' as
    // the holes. For é, 0xC3 0xA9, index 41 gives 'E'.
    static const char* const kLetters = "AAAAAAACEEEEIIII\0NOOOOO\0\0UUUUY\0\0AAAAAAACEEEEIIII\0NOOOOO\0\0UUUUY\0Y";
    return second >= 0x80 && second <= 0xBF ? kLetters[second - 0x80] : '\0';
}

// The title in the font's capitals; characters it has no letter for are left out.
std::string capitals(const std::string& title)
{
    std::string out;
    for (std::size_t i = 0; i < title.size(); ++i) {
        // Unsigned, because a negative char would pass the ASCII test below and is not a valid
        // argument for toupper.
        const auto c = static_cast<unsigned char>(title[i]);
        // Stays '\0' for the bytes of other characters, which are then dropped one by one. The
        // 0xC3 branch also steps over the second byte.
        char letter = '\0';
        if (c < 0x80)
            letter = char(std::toupper(c));
        else if (c == 0xC3 && i + 1 < title.size())
            letter = unaccented(static_cast<unsigned char>(title[++i]));
        if (letter == ' ' || glyphOf(letter))
            out += letter;
    }
    return out;
}

// Words into lines of at most `columns` characters; a longer word is cut.
std::vector<std::string> wrapped(const std::string& text, std::size_t columns)
{
    // `columns` must be at least 1: with 0 the cutting loop would erase nothing and never end.
    std::vector<std::string> lines;
    std::string line;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t space = text.find(' ', from);
        std::string word = text.substr(from, space == std::string::npos ? std::string::npos : space - from);
        from = space == std::string::npos ? text.size() : space + 1;
        // The line in progress is closed first, and the rest of the word goes on as an ordinary
        // word. With 5 columns, "A WONDERFUL DAY" becomes "A", "WONDE", "RFUL", "DAY".
        while (word.size() > columns) {
            if (!line.empty())
                lines.push_back(std::move(line));
            lines.push_back(word.substr(0, columns));
            // A moved-from string has an unspecified value, so it is emptied before it is used
            // again.
            line.clear();
            word.erase(0, columns);
        }
        // Leading or repeated spaces give empty words; joining them would add blanks to the line.
        if (word.empty())
            continue;
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

void drawText(Canvas& canvas, const std::string& text, int left, int top, int scale, Rgb colour)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphOf(text[i]);
        // The position comes from the index, so a skipped character still takes up its cell.
        if (!g)
            continue;
        // A cell is five dots and a gap of one, each dot a square of `scale` pixels. At scale 3
        // the letter at index 2 starts 36 pixels right of `left`.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[std::size_t(row)] & (0x10 >> col))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            canvas.set(left + (int(i) * 6 + col) * scale + dx, top + row * scale + dy, colour);
    }
}

// The title, centred in white over a foot that darkens towards the bottom, at most four lines.
void writeTitle(Canvas& canvas, const std::string& title)
{
    const int width = canvas.width(), height = canvas.height();
    const int fade = height * 3 / 5;
    // Darkening starts at nothing and nears 65 percent at the bottom. It has to come before the
    // letters, or it would dim them too; an empty title still gets it.
    for (int y = fade; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.set(x, y, mix(canvas.at(x, y), kBlack, 0.65 * (y - fade) / std::max(1, height - fade)));

    // At width 342 the scale is 4, the margin 28 and a line holds 286 / 24 = 11 characters. The
    // lower bounds of 1 keep letters visible on narrow canvases and meet what wrapped() needs.
    const int scale = std::max(1, width / 75);
    const int margin = width / 12;
    const std::size_t columns = std::size_t(std::max(1, (width - 2 * margin) / (6 * scale)));
    std::vector<std::string> lines = wrapped(capitals(title), columns);
    if (lines.size() > 4)
        lines.resize(4);
    const int lineHeight = 9 * scale;
    // A line is seven dots high plus two of spacing. The last one needs no spacing, so adding it
    // back puts the letters' feet exactly on the margin.
    int top = height - margin - int(lines.size()) * lineHeight + 2 * scale;
    for (const auto& line : lines) {
        // The minus one leaves out the gap after the last letter, which would push the line off
        // centre.
        const int left = (width - (int(line.size()) * 6 - 1) * scale) / 2;
        // The black copy, shifted by about half a dot, goes first so that the white one covers all
        // but its edge.
        drawText(canvas, line, left + std::max(1, scale / 2), top + std::max(1, scale / 2), scale, kBlack);
        drawText(canvas, line, left, top, scale, kWhite);
        top += lineHeight;
    }
}

}  // namespace

std::string posterPng(const std::string& seed, const std::string& title, int width)
{
    Canvas canvas = scene(seed, width, width * 3 / 2);
    writeTitle(canvas, title);
    return canvas.png();
}

std::string channelLogoPng(const std::string& seed, const std::string& name, int width)
{
    Canvas canvas = scene(seed, width, width);
    writeTitle(canvas, name);
    return canvas.png();
}

std::string backdropPng(const std::string& seed, int width)
{
    // The division drops the fraction: 780 wide gives 438 high.
    return scene(seed, width, width * 9 / 16).png();
}

std::string logoPng(const std::string& name, unsigned colour, int width)
{
    const Rgb fill{int(colour >> 16) & 0xff, int(colour >> 8) & 0xff, int(colour) & 0xff};
    Canvas canvas(width, width, fill);
    const int margin = std::max(2, width / 10);
    const std::string text = capitals(name);
    // The largest letters that fit the name in two lines at most.
    for (int scale = std::max(1, width / 12); scale >= 1; --scale) {
        // Adding `scale` allows for the last letter having no gap after it. At width 500, "TV"
        // breaks into two lines down to scale 37, at least 666 pixels high where 400 are free; at
        // 36 it fits on one line.
        const std::size_t columns = std::size_t(std::max(1, (width - 2 * margin + scale) / (6 * scale)));
        const std::vector<std::string> lines = wrapped(text, columns);
        const int lineHeight = 9 * scale;
        // Scale 1 is accepted however many lines it takes, so a long name is still drawn. An empty
        // name passes at the first scale and leaves the plain colour.
        if (scale > 1 && (lines.size() > 2 || int(lines.size()) * lineHeight > width - 2 * margin))
            continue;
        int top = (width - int(lines.size()) * lineHeight + 2 * scale) / 2;
        for (const auto& line : lines) {
            drawText(canvas, line, (width - (int(line.size()) * 6 - 1) * scale) / 2, top, scale, kWhite);
            top += lineHeight;
        }
        break;
    }
    return canvas.png();
}

}  // namespace images
