/*
 * Removes screens whose first sightings all appear on some other screen too. Before a screen goes,
 * each of its first sightings is copied from another screen's matching sighting, so no variant
 * loses its first sighting. Both tables store a screen index in each entry. When a screen is
 * removed, its entries are erased and higher indexes drop by one, so they stay in step with
 * screenNames.
 */
#include <algorithm>
#include <cstring>

#include "video/video.h"

namespace {

// On CHR RAM the 16 tile-data bytes must match too.
bool sameVariant(const tileMapping& a, const tileMapping& b, bool chrRam) {
    return a.paletteKey == b.paletteKey && (!chrRam || std::memcmp(a.tileData, b.tileData, 16) == 0);
}

}  // namespace

void video::removeRedundantScreens() {
    // Optimize is written back at once, and only into the data's own game.
    if (!editorDataMatchesCartridge()) return;
    // Another screen's sighting of the same variant, or null.
    auto elsewhere = [this](int32_t tileId, const tileMapping& first, int32_t screen) -> const tileMapping* {
        // A group index of -1 means the tile has no sightings at all.
        if (tileId < 0 || tileId >= editorTileIdCount || allSightingIndex[tileId] == -1) return nullptr;
        for (const tileMapping& seen : allSightings[size_t(allSightingIndex[tileId])].mappings)
            if (seen.sourceIndex != screen && sameVariant(seen, first, editorChrRam)) return &seen;
        return nullptr;
    };
    int32_t s = 0;
    // s moves on only past a kept screen; after a removal the next screen takes index s and is
    // checked there.
    while (size_t(s) < screenNames.size()) {
        bool covered = true;
        for (const tileGroup& group : firstSightings)
            for (const tileMapping& first : group.mappings)
                if (first.sourceIndex == s && !elsewhere(group.tileId, first, s)) covered = false;
        if (!covered) {
            ++s;
            continue;
        }
        // Every variant first seen here moves to a screen that shows it too.
        for (tileGroup& group : firstSightings) {
            // The count is taken before the copies are pushed, so they are not revisited. The
            // copies keep the other screen's index, so the erase below spares them.
            const size_t count = group.mappings.size();
            for (size_t i = 0; i < count; ++i)
                if (group.mappings[i].sourceIndex == s)
                    group.mappings.push_back(*elsewhere(group.tileId, group.mappings[i], s));
        }
        for (std::vector<tileGroup>* table : {&firstSightings, &allSightings})
            for (tileGroup& group : *table) {
                auto& m = group.mappings;
                m.erase(std::remove_if(m.begin(), m.end(), [s](const tileMapping& x) { return x.sourceIndex == s; }),
                        m.end());
                for (tileMapping& x : m)
                    if (x.sourceIndex > s) --x.sourceIndex;
            }
        screenNames.erase(screenNames.begin() + s);
        // Labels may be fewer than names.
        if (size_t(s) < screenLabels.size()) screenLabels.erase(screenLabels.begin() + s);
    }
}
