// A large playlist and guide file of the kind that circulates publicly, generated from a seed:
// some ten thousand channels in groups of forty countries (their names in their own scripts,
// editions of one channel on one address, long names, placeholders, entries without a name,
// attributes in any order, a group on a line of its own), films and series episodes on file
// addresses, and a guide of every XMLTV time form and zone, with missing stops, entities, CDATA,
// languages and white space, and a few programmes no reader can place. It says what an import
// should keep of it, as its writer meant each entry.
#pragma once

#include "SyncImport.h"

#include <cstdint>
#include <map>
#include <string>

namespace velto::test {

struct PlaylistCorpus {
    std::string playlist;
    std::string guide;

    // The playlist: its entries, what is left out by why, the titles kept by kind, the categories.
    std::int64_t entries = 0;
    ::standin::LeftOut leftOut;
    std::int64_t titles = 0;
    std::map<std::string, std::int64_t> kinds;
    std::int64_t episodes = 0;
    std::int64_t categories = 0;
    std::int64_t sharedAddresses = 0;  // entries on an address an earlier entry has

    // The guide: its programmes and those left out by why.
    std::int64_t channels = 0;
    std::int64_t programmes = 0;
    ::standin::LeftOut programmesLeftOut;
    std::int64_t programmesLeftOutCount() const;

    // What was given and what an import made of it, for the test's output.
    std::string describe(const ::standin::ImportBatch& batch, const ::standin::GuideRead& guide) const;
};

PlaylistCorpus makePlaylistCorpus(std::uint64_t seed);

}  // namespace velto::test
