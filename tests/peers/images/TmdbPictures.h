// The TMDB pictures the image service draws for the stand-in backend's addresses (TmdbFixture.h):
// a scene (sky, sun, hills) in colours derived from the id, as a 2:3 poster with the title
// written across its foot, or as a textless 16:9 backdrop. The same id always gives the same
// picture. Streaming platforms get square logos with their names; live channels square scenes
// with theirs.
#pragma once

#include <string>

namespace images {

// PNG bytes, `width` pixels wide.
std::string posterPng(const std::string& seed, const std::string& title, int width);
std::string backdropPng(const std::string& seed, int width);
// A square streaming-platform logo: its name in white capitals on its colour (0xRRGGBB).
std::string logoPng(const std::string& name, unsigned colour, int width);
// A live channel's square logo: a scene of the seed's with the channel's name across its foot.
std::string channelLogoPng(const std::string& seed, const std::string& name, int width);

}  // namespace images
