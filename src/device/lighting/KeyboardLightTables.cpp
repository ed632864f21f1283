/*
 * Builds the keyboard's lighting tables at compile time from a few literal arrays and publishes
 * them as the header's constants, along with three lookups on the key grid. GridKey is the common
 * bounds-checked accessor: every derived grid reads through it, so any cell outside the 23 × 6
 * grid comes back as kNoKey. The derived tables are the padded key path, the flash curve, the
 * sparkle candidates, the start grid and levels, the diagonals and the sweep. A static_assert
 * stops the build if the diagonal table would drop a serpentine key.
 */
#include "device/lighting/KeyboardLightTables.h"

namespace lighting::keyboard {

using std::size_t;

namespace {

// Short aliases keep the literal tables readable; the script tables use X (255), not N (170), for
// an empty slot.
constexpr uint8_t N = kNoKey;
constexpr uint8_t X = kNoScriptKey;

// Column-major: kGrid[column][row], row 0 at the top.
constexpr KeyGrid kGrid = {{
    {N, 120, 121, 122, 123, 124}, {N, 21, 42, 63, 84, 105},   {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},      {2, 24, 45, 66, 86, 107},   {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},     {18, 27, 48, 69, 89, 108},  {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},     {7, 30, 51, 72, 92, 109},   {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},     {10, 33, 54, 62, 100, 111}, {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},  {13, 35, 56, 82, 80, 113},  {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},    {N, 38, 59, 76, 97, 116},   {N, 39, 60, 77, 98, 104},
    {N, 40, 61, 78, 99, 117},     {N, 41, 16, 119, 118, 131},
}};

// Places 107 to 125 are kNoKey; Serpentine and MakeSparkle treat them as no key.
constexpr std::array<uint8_t, kSerpentinePlaces> kSerpentineOrder = {
    15,  14,  13,  12,  11,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0,   21,  42,  63,  84,  105, 106,
    107, 108, 109, 125, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 41,  40,  39,  38,  37,  36,  35,  34,
    33,  32,  31,  30,  29,  28,  27,  26,  25,  24,  23,  22,  43,  64,  102, 85,  86,  87,  88,  89,  90,  91,
    92,  93,  94,  95,  96,  97,  98,  99,  78,  61,  60,  59,  58,  57,  56,  55,  54,  53,  52,  51,  50,  49,
    48,  47,  46,  45,  44,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  62,  75,  76,  77,  N,   N,   N,
    N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N,   N};

// Only 110 entries; MakeKeyPath pads the rest of the 170 places with N, and entries 66 and 80 are
// empty stops on the path.
constexpr std::array<uint8_t, 110> kPathKeys = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,  15,  17,  18,  19,  20,  41,  40,
    39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25,  24,  23,  22,  21,  42,  43,  44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,  60,  61,  119, 78,  77,  76,  75,
    N,  74, 73, 72, 71, 70, 69, 68, 67, 66, 65, 64, 63, 84, N,   85,  86,  87,  88,  89,  90,  91,
    92, 93, 94, 95, 96, 97, 98, 99, 118, 117, 116, 115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105};

// The 25 rising entries go first, ending at 255 in entry 24.
constexpr std::array<uint8_t, 25> kFlashRise = {0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120,
                                                130, 140, 150, 158, 166, 175, 182, 191, 204, 220, 234, 255};
// These 64 entries fill curve entries 25 to 88, ending at 0.
constexpr std::array<uint8_t, 64> kFlashFall = {
    248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182, 176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119,
    114, 109, 104, 99,  94,  89,  85,  81,  77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,
    27,  24,  22,  20,  18,  16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   2,   1,   0};

// Serpentine places the sparkle never draws.
constexpr std::array<int, 7> kSparkleSkipped = {11, 19, 63, 67, 82, 100, 103};
// Places 0 to 110 with 7 skipped leave exactly 104, which is kSparkleCandidates; places 107 to 110
// hold kNoKey, so four candidates are empty.
constexpr int kSparklePlaces = 111;

constexpr std::array<uint8_t, kKeyPathPlaces> MakeKeyPath()
{
    std::array<uint8_t, kKeyPathPlaces> path {};
    for (size_t place = 0; place < path.size(); ++place)
        path[place] = place < kPathKeys.size() ? kPathKeys[place] : N;
    return path;
}

constexpr std::array<uint8_t, kFlashSize> MakeFlashCurve()
{
    // Value-initialised, so entries 89 to 191 stay 0 after the two copies below.
    std::array<uint8_t, kFlashSize> curve {};
    for (size_t i = 0; i < kFlashRise.size(); ++i)
        curve[i] = kFlashRise[i];
    for (size_t i = 0; i < kFlashFall.size(); ++i)
        curve[kFlashRise.size() + i] = kFlashFall[i];
    return curve;
}

constexpr std::array<uint8_t, kSparkleCandidates> MakeSparkle()
{
    std::array<uint8_t, kSparkleCandidates> keys {};
    size_t next = 0;
    for (int place = 0; place < kSparklePlaces; ++place) {
        bool skipped = false;
        for (int skip : kSparkleSkipped)
            skipped = skipped || skip == place;
        // The size check only guards the write; with 111 − 7 places it is never the limiting test.
        if (!skipped && next < keys.size())
            keys[next++] = kSerpentineOrder[static_cast<size_t>(place)];
    }
    return keys;
}

constexpr bool Serpentine(uint8_t key)
{
    for (uint8_t place : kSerpentineOrder) {
        // Matching only on non-N keys keeps the serpentine's padding from making kNoKey count as a
        // member.
        if (place == key && key != N)
            return true;
    }
    return false;
}

constexpr uint8_t GridKey(int column, int row)
{
    // Negative or too-large indices are answered with N instead of being used to index the array.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return N;
    return kGrid[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

constexpr std::array<std::array<uint8_t, kStartRows>, kColumns> MakeStartGrid()
{
    std::array<std::array<uint8_t, kStartRows>, kColumns> grid {};
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kStartRows; ++row) {
            const uint8_t key = GridKey(column, row);
            // Row 6 is outside kRows, so GridKey returns N and the seventh row comes out empty;
            // empty cells are stored as kNoStartKey (255), not kNoKey.
            grid[static_cast<size_t>(column)][static_cast<size_t>(row)] = key == N ? kNoStartKey : key;
        }
    }
    return grid;
}

// Each column starts 8 entries and each row 24 entries further along the flash curve.
constexpr std::array<std::array<uint8_t, kRows>, kColumns> MakeStartLevels()
{
    std::array<std::array<uint8_t, kRows>, kColumns> levels {};
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row)
            levels[static_cast<size_t>(column)][static_cast<size_t>(row)] = static_cast<uint8_t>((8 * column + 24 * row) % kFlashSize);
    }
    return levels;
}

constexpr std::array<std::array<uint8_t, kDiagonalPlaces>, kDiagonals> MakeDiagonals()
{
    std::array<std::array<uint8_t, kDiagonalPlaces>, kDiagonals> diagonals {};
    std::array<size_t, kDiagonals> used {};
    for (auto& diagonal : diagonals)
        diagonal.fill(N);
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            const uint8_t key = GridKey(column, row);
            // Cells with column + row below 2 get a negative sum and are left out.
            const int sum = column + row - 2;
            if (key == N || !Serpentine(key) || sum < 0)
                continue;
            // Two neighbouring anti-diagonals share one entry: column 5, row 3 gives sum 6, which
            // goes to diagonal 3. A sum of 24 or more is clamped into diagonal 11.
            const size_t diagonal = static_cast<size_t>(sum / 2 < kDiagonals ? sum / 2 : kDiagonals - 1);
            // Keys are placed in column-major order; once a diagonal holds 12, further keys are
            // dropped, which the static_assert below detects.
            if (used[diagonal] < kDiagonalPlaces)
                diagonals[diagonal][used[diagonal]++] = key;
        }
    }
    return diagonals;
}

// 26: the positions of one pass, 0..25 forward and 26..51 back.
constexpr int kSweepHalf = kSweepPositions / 2;

constexpr std::array<std::array<uint8_t, kSweepPlaces>, kSweepPositions> MakeSweep()
{
    std::array<std::array<uint8_t, kSweepPlaces>, kSweepPositions> sweep {};
    for (int position = 0; position < kSweepPositions; ++position) {
        const bool back = position >= kSweepHalf;
        const int step = position % kSweepHalf;
        for (int row = 0; row < kRows; ++row) {
            for (int width = 0; width < 2; ++width) {
                // Each pair of rows shifts the bar one column left, which slants it. Columns that
                // fall off the grid read as N: at step 0, row 0 gives columns 0 and −1, both
                // empty.
                const int column = step - row / 2 - width;
                // The backward pass mirrors the column, so position 31 (step 5) shows row 0 at
                // columns 17 and 18.
                const int shown = back ? kColumns - 1 - column : column;
                sweep[static_cast<size_t>(position)][static_cast<size_t>(2 * row + width)] = GridKey(shown, row);
            }
        }
    }
    return sweep;
}

constexpr bool EachDiagonalHoldsItsKeys()
{
    // The count of keys placed in the diagonals must equal the count of non-N serpentine places. A
    // key dropped because its diagonal was full makes the two counts differ.
    size_t total = 0;
    for (const auto& diagonal : MakeDiagonals()) {
        for (uint8_t key : diagonal)
            total += key != N ? 1 : 0;
    }
    size_t serpentineKeys = 0;
    for (uint8_t key : kSerpentineOrder)
        serpentineKeys += key != N ? 1 : 0;
    return total == serpentineKeys;
}
static_assert(EachDiagonalHoldsItsKeys(), "a diagonal overflows its 12 places");

} // namespace

const KeyGrid kKeyGrid = kGrid;
const std::array<uint8_t, kSerpentinePlaces> kSerpentine = kSerpentineOrder;
const std::array<uint8_t, kKeyPathPlaces> kKeyPath = MakeKeyPath();
const std::array<uint8_t, kFlashSize> kFlashCurve = MakeFlashCurve();
const std::array<uint8_t, kSparkleCandidates> kSparkle = MakeSparkle();
// Twenty rows of up to six keys each; unused slots are X.
const std::array<std::array<uint8_t, kScriptRowKeys>, kScriptRows> kScript = {{
    {0, 118, X, X, X, X},       {1, 117, X, X, X, X},        {2, 116, X, X, X, X},      {3, 115, 21, 118, X, X},
    {4, 114, 22, 99, X, X},     {5, 113, 23, 98, X, X},      {6, 112, 24, 97, 42, 119}, {7, 111, 25, 96, 43, 78},
    {8, 125, 26, 95, 44, 77},   {9, 109, 27, 94, 45, 76},    {33, 92, 28, 93, 46, X},   {54, 71, 29, 92, 47, 75},
    {74, 50, 30, 71, 48, 62},   {94, 30, 31, 50, 49, 74},    {93, 31, 52, 30, 50, 73},  {92, 32, 72, 31, 51, 72},
    {71, 33, 71, 52, 52, 71},   {50, 54, 50, 72, 53, X},     {30, 74, X, X, X, X},      {31, 94, X, X, X, X},
}};
const std::array<std::array<uint8_t, 2>, kScriptPairs> kScriptPairKeys = {{
    {30, 94}, {31, 93}, {32, 92}, {33, 71}, {54, 50}, {74, 30}, {94, 31}, {93, 32},
    {92, 33}, {71, 54}, {50, 74}, {51, 73}, {52, 72}, {53, 51}, {73, 52}, {72, 53},
}};
// These objects are initialised from the constexpr builders, so the published tables carry no
// run-time computation beyond the copy.
const std::array<std::array<uint8_t, kStartRows>, kColumns> kStartGrid = MakeStartGrid();
const std::array<std::array<uint8_t, kRows>, kColumns> kStartLevels = MakeStartLevels();
const std::array<std::array<uint8_t, kDiagonalPlaces>, kDiagonals> kDiagonalGrid = MakeDiagonals();
const std::array<std::array<uint8_t, kSweepPlaces>, kSweepPositions> kSweepGrid = MakeSweep();

GridCell CellOf(int key)
{
    // Returns the default cell (column −1) for out-of-range numbers, without searching.
    if (key < 0 || key >= kKeys)
        return {};
    // A linear column-major search; keys not in kGrid, such as those above 131, fall through to an
    // invalid cell.
    for (int column = 0; column < kColumns; ++column) {
        for (int row = 0; row < kRows; ++row) {
            if (kGrid[static_cast<size_t>(column)][static_cast<size_t>(row)] == key)
                return {column, row};
        }
    }
    return {};
}

uint8_t KeyAt(int column, int row)
{
    return GridKey(column, row);
}

bool InSerpentine(int key)
{
    // The range check comes first so that a large int cannot wrap on the uint8_t cast and then
    // match a table entry.
    return key >= 0 && key < kKeys && Serpentine(static_cast<uint8_t>(key));
}

} // namespace lighting::keyboard
