#pragma once

// The keys of the calculator, the one table of the cells they sit in, and
// the helper every table indexed by a key is written with: it refuses to
// compile a table with a row missing, extra or out of the keys' order.
// Includes nothing, so every layer can name a key.

namespace quillix {

// A cell of the 11 x 4 key grid: column 0 is the rightmost keyboard column,
// row 0 the top row, column 10 holds the cells off the keyboard. The cell is
// the wire code of a key: step codes, "@C,R" tokens and the state file.
struct KeyCellId {
  int column = 0;
  int row = 0;
  constexpr bool operator==(const KeyCellId&) const = default;
};

inline constexpr int kKeyColumns = 11;
inline constexpr int kKeyRows = 4;

// The 39 keys of the face and the two off it, in cell order: column by
// column, top row first. Every table indexed by a key follows this order.
enum class Key : unsigned char {
  Divide,
  Multiply,
  Subtract,
  Add,
  Nine,
  Six,
  Three,
  SigmaPlus,
  Eight,
  Five,
  Two,
  Point,
  Seven,
  Four,
  One,
  Zero,
  Chs,
  Eex,
  Enter,  // two cells tall: its lower cell is the same key
  Reciprocal,
  Tan,
  BackArrow,
  Rcl,
  Power,
  Cos,
  Exchange,
  Sto,
  CommonExp,
  Sin,
  RollDown,
  G,
  Exp,
  Gto,
  Gsb,
  F,
  Sqrt,
  Sst,
  RunStop,
  On,
  Normal,  // the normal distribution key, off the keyboard
  Memory,  // the memory window key, off the keyboard
  Count    // not a key: the number of keys
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

constexpr int IndexOf(Key key) {
  return static_cast<int>(key);
}

// A table with one value per key, indexed by the key.
template <typename T>
struct KeyArray {
  T values[kKeyCount];
  constexpr const T& operator[](Key key) const { return values[IndexOf(key)]; }
  constexpr const T* begin() const { return values; }
  constexpr const T* end() const { return values + kKeyCount; }
};

// One row of a key table, written with its key so that the order shows.
template <typename T>
struct KeyRow {
  Key key;
  T value;
};

namespace key_table_check {
// Never defined: a table that reaches one of these at compile time does not
// build, and the compiler names the table.
void ThisKeyTableHasARowMissingOrExtra();
void ThisKeyTableHasARowOutOfKeyOrder();
}  // namespace key_table_check

// The table of the rows, which must name every key once, in key order.
template <typename T, int N>
consteval KeyArray<T> KeyTable(const KeyRow<T> (&rows)[N]) {
  if (N != kKeyCount) key_table_check::ThisKeyTableHasARowMissingOrExtra();
  KeyArray<T> table{};
  for (int i = 0; i < N && i < kKeyCount; ++i) {
    if (rows[i].key != static_cast<Key>(i)) key_table_check::ThisKeyTableHasARowOutOfKeyOrder();
    table.values[i] = rows[i].value;
  }
  return table;
}

// The cell of each key: the only place a cell is written down.
inline constexpr KeyArray<KeyCellId> kKeyCells = KeyTable<KeyCellId>({
    {Key::Divide, {0, 0}},    {Key::Multiply, {0, 1}},   {Key::Subtract, {0, 2}},
    {Key::Add, {0, 3}},       {Key::Nine, {1, 0}},       {Key::Six, {1, 1}},
    {Key::Three, {1, 2}},     {Key::SigmaPlus, {1, 3}},  {Key::Eight, {2, 0}},
    {Key::Five, {2, 1}},      {Key::Two, {2, 2}},        {Key::Point, {2, 3}},
    {Key::Seven, {3, 0}},     {Key::Four, {3, 1}},       {Key::One, {3, 2}},
    {Key::Zero, {3, 3}},      {Key::Chs, {4, 0}},        {Key::Eex, {4, 1}},
    {Key::Enter, {4, 2}},     {Key::Reciprocal, {5, 0}}, {Key::Tan, {5, 1}},
    {Key::BackArrow, {5, 2}}, {Key::Rcl, {5, 3}},        {Key::Power, {6, 0}},
    {Key::Cos, {6, 1}},       {Key::Exchange, {6, 2}},   {Key::Sto, {6, 3}},
    {Key::CommonExp, {7, 0}}, {Key::Sin, {7, 1}},        {Key::RollDown, {7, 2}},
    {Key::G, {7, 3}},         {Key::Exp, {8, 0}},        {Key::Gto, {8, 1}},
    {Key::Gsb, {8, 2}},       {Key::F, {8, 3}},          {Key::Sqrt, {9, 0}},
    {Key::Sst, {9, 1}},       {Key::RunStop, {9, 2}},    {Key::On, {9, 3}},
    {Key::Normal, {10, 0}},   {Key::Memory, {10, 1}},
});

constexpr KeyCellId CellOf(Key key) {
  return kKeyCells[key];
}

// ENTER's lower cell, which presses ENTER as its upper cell does.
inline constexpr KeyCellId kEnterLowerCell{CellOf(Key::Enter).column, CellOf(Key::Enter).row + 1};

constexpr bool IsValidCell(int column, int row) {
  return column >= 0 && column < kKeyColumns && row >= 0 && row < kKeyRows;
}

namespace key_table_check {
constexpr int CellNumber(KeyCellId cell) {
  return cell.column * kKeyRows + cell.row;
}

constexpr bool CellsValidAndInOrder() {
  for (int i = 0; i < kKeyCount; ++i) {
    const KeyCellId cell = kKeyCells.values[i];
    if (!IsValidCell(cell.column, cell.row)) return false;
    if (i > 0 && CellNumber(kKeyCells.values[i - 1]) >= CellNumber(cell)) return false;
    if (cell == kEnterLowerCell) return false;
  }
  return true;
}
static_assert(CellsValidAndInOrder(), "each key has its own valid cell, in the keys' order");

// The key of each cell number, -1 for a cell without a key.
struct CellKeys {
  int key[kKeyColumns * kKeyRows];
};
constexpr CellKeys MapCells() {
  CellKeys map{};
  for (int& k : map.key) k = -1;
  for (int i = 0; i < kKeyCount; ++i) map.key[CellNumber(kKeyCells.values[i])] = i;
  map.key[CellNumber(kEnterLowerCell)] = IndexOf(Key::Enter);
  return map;
}
inline constexpr CellKeys kCellKeys = MapCells();
}  // namespace key_table_check

// Whether a key sits in the cell (both cells of ENTER do).
constexpr bool IsKeyCell(KeyCellId cell) {
  return IsValidCell(cell.column, cell.row) &&
         key_table_check::kCellKeys.key[key_table_check::CellNumber(cell)] >= 0;
}

// The key in a cell for which IsKeyCell holds.
constexpr Key KeyOfCell(KeyCellId cell) {
  return static_cast<Key>(key_table_check::kCellKeys.key[key_table_check::CellNumber(cell)]);
}

constexpr bool IsEnterCell(KeyCellId cell) {
  return IsKeyCell(cell) && KeyOfCell(cell) == Key::Enter;
}

}  // namespace quillix
