// The game's pictures, drawn procedurally: textures for the boxes, canisters, houses and the
// ground, the placeholder picture of the first box, the three menu pictures and the game's icon.
#pragma once

#include "tools/assetgen/Image.h"

namespace ukh::assetgen {

TImage DrawCrate();           // "03.bmp": a wooden crate face, 256 x 256
TImage DrawCanister();        // "04.bmp": a red fuel canister's skin, 256 x 256
TImage DrawHouseWall();       // "05.bmp": brick and plaster, 256 x 256
TImage DrawGrass();           // "grass.bmp": the ground, 756 x 512
TImage DrawBoxPlaceholder();  // "cube9.bmp": the first box's stored picture, 756 x 512
TImage DrawMenuBadge();       // "menu_image1.png": round badge on transparency, 256 x 256
TImage DrawMenuTitle();       // "menu_image2.bmp": the title banner, 211 x 92
TImage DrawMenuRoad();        // "menu_image3.png": a bumpy road ahead, 100 x 200

// The sizes the icon is drawn at, for the desktop's icon theme folders.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
// "ukhabitsa-<size>.png": a red car seen from above and a crate on a rounded green field,
// size x size RGBA, transparent outside the field. Every size is drawn from the same outlines,
// sharpest at multiples of 16.
TImage DrawIcon(int size);

}  // namespace ukh::assetgen
