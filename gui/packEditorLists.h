#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/tileListItem.h"
#include "video/tileTypes.h"

class video;

// The tile list of the graphics pack editor: its items and their texts.

// An item made from a mapping or a sighting of a tile.
tileListItem tileListItemOf(int32_t tileId, const tileMapping& mapping);

// The sightings the list shows, by ascending tile id: in All mode every first
// sighting; for a screen its first sightings, or with showAllTiles every tile seen on it.
std::vector<tileListItem> sightingItems(const video& v, int32_t screen, bool allMode, bool showAllTiles);

// Numbers in the page's texts: "%Lg", so whole numbers are plain digits.
std::string pageNumberText(long double value);

// "37,16,27,0f", then "->file,x,y,brightness%" for each mapping of its palette, or
// "-> Using default" when the tile has a default; an unmapped tile in All mode
// ends with " @ " and the name of its screen.
std::string tileEntryText(const video& v, const tileListItem& item, bool allMode);
// The text after "Confirm selection", naming only the mapping just made.
std::string confirmedEntryText(const video& v, const tileListItem& item, const tileMapping& mapping);
// The text after "Cancel selection".
std::string cancelledEntryText(const tileListItem& item, bool usesDefault);
