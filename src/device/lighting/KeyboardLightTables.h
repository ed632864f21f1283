#pragma once

// The keyboard's lighting geometry: where its 170 keys sit on the 23 × 6 key grid, the orders
// in which effects visit them, the flash curve and the further grids of the flash, diagonal
// and sweep effects. A key number is the keyboard's physical key number (0..169), which is also
// its light number; kNoKey marks an empty place in every table.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lighting::keyboard {

constexpr int kKeys = 170;
constexpr uint8_t kNoKey = 170;
constexpr int kColumns = 23;
constexpr int kRows = 6;
constexpr int kSerpentinePlaces = 126;
constexpr int kKeyPathPlaces = 170;
constexpr int kFlashSize = 192;
constexpr int kSparkleCandidates = 104;
constexpr int kScriptRows = 20;
constexpr int kScriptRowKeys = 6;
constexpr uint8_t kNoScriptKey = 255;
constexpr int kScriptPairs = 16;
constexpr int kStartRows = 7;
constexpr uint8_t kNoStartKey = 255;
constexpr int kDiagonals = 12;
constexpr int kDiagonalPlaces = 12;
constexpr int kSweepPositions = 52;
constexpr int kSweepPlaces = 12;

using KeyGrid = std::array<std::array<uint8_t, kRows>, kColumns>;

// Column by column, the keys of rows 0 (top) to 5.
extern const KeyGrid kKeyGrid;
// A path back and forth through the rows; the first 107 places hold keys.
extern const std::array<uint8_t, kSerpentinePlaces> kSerpentine;
// The travelling point's path; places 66 and 80 and from 110 on are empty.
extern const std::array<uint8_t, kKeyPathPlaces> kKeyPath;
// A quick rise to 255 at entry 24 and a slow fall to 0 by entry 88.
extern const std::array<uint8_t, kFlashSize> kFlashCurve;
// The keys (or kNoKey) at the serpentine places a sparkle draws from.
extern const std::array<uint8_t, kSparkleCandidates> kSparkle;
extern const std::array<std::array<uint8_t, kScriptRowKeys>, kScriptRows> kScript;
extern const std::array<std::array<uint8_t, 2>, kScriptPairs> kScriptPairKeys;
// The flash effects' start pattern: the key grid with a seventh, empty row, and the level each
// grid cell starts at, so that the flashes run diagonally across the keyboard.
extern const std::array<std::array<uint8_t, kStartRows>, kColumns> kStartGrid;
extern const std::array<std::array<uint8_t, kRows>, kColumns> kStartLevels;
// Diagonal i holds the serpentine keys of the grid's anti-diagonals 2i + 2 and 2i + 3 (the last
// also those beyond).
extern const std::array<std::array<uint8_t, kDiagonalPlaces>, kDiagonals> kDiagonalGrid;
// A slanted bar two columns wide that crosses the grid left to right in 26 positions and back
// in 26.
extern const std::array<std::array<uint8_t, kSweepPlaces>, kSweepPositions> kSweepGrid;

struct GridCell {
    int column = -1;
    int row = -1;
    bool Valid() const { return column >= 0; }
};
// The cell of a key on the key grid; an invalid cell when the key has none.
GridCell CellOf(int key);
// The key at a cell, kNoKey outside the grid.
uint8_t KeyAt(int column, int row);
// True when the key occurs in the serpentine order.
bool InSerpentine(int key);

} // namespace lighting::keyboard
