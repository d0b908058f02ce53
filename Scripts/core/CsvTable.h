// The game's comma-separated tables: loading a text into a column-major table of cells and
// reading numbers out of it.
//
// Text format: lines end with CR LF and nothing else; empty lines count. Line 0 (the header)
// fixes the column count n by its number of cells, line 1 is free for captions, and every
// later line is one data row: row r is 0-based text line r + 2. Cells are kept verbatim (no
// trimming, no quoting). A data line with fewer than n cells is a broken data set and throws
// DataError; cells beyond the n-th are dropped, each such line noted in `dropped` (a decimal
// comma, "1,5", shifts every later cell of its line and must not pass unseen).
//
// Error locations read "file:line:column: ..." with 1-based line and cell numbers, so they
// point straight into the file in an editor.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xh {

// A game data set that cannot be used: start-up stops with the message.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct CsvTable {
    std::vector<std::vector<std::string>> columns;  // columns[c][r]
    std::string file;                               // name used in error messages
    // One line per data line longer than the header: "file:line: N cells beyond the header's n
    // dropped: "x","y"", in file order, for start-up to log.
    std::vector<std::string> dropped;

    // Number of data rows: the length of column 0, 0 for a table without columns.
    int rows() const { return columns.empty() ? 0 : static_cast<int>(columns[0].size()); }
    int columnCount() const { return static_cast<int>(columns.size()); }
    // 1-based line of the text that holds data row `row`.
    static int lineOf(int row) { return row + 3; }

    // The text of a cell; a cell outside the table throws DataError.
    const std::string& cell(int col, int row) const;
};

// Replaces the contents of `target` with the table held in `text`. On error `target` is left
// as it was.
void loadCsv(CsvTable& target, std::string_view text, const std::string& fileName);

// A table's text as a file holds it: CR LF between lines and nothing else. A text with LF or
// CR alone would be read as one line, and a final line end (as a spreadsheet saves a file) as
// an empty last row; either throws DataError naming the first such line and the rule, instead
// of the count of rows or cells that would follow.
void checkLineEnds(std::string_view text, const std::string& fileName);
// checkLineEnds, then loadCsv.
void loadTableText(CsvTable& target, std::string_view text, const std::string& fileName);

// Reads a table from a file, byte for byte (no newline translation). The table's name is the
// file name without its folders. A file that cannot be read throws DataError naming `path`;
// one whose line ends are anything but CR LF between lines (LF or CR alone, a final line end)
// throws DataError naming the first such line.
CsvTable loadCsvFile(const std::string& path);

// Numbers in cells: "." as the decimal point whatever the locale, an optional sign ("+30" reads
// as 30), blanks (spaces, tabs) allowed around the number. A cell that is not a number of the
// kind, or does not fit it, throws DataError with the cell's location. Floats must be finite.
int32_t cellInt(const CsvTable& table, int col, int row);
float cellFloat(const CsvTable& table, int col, int row);

// Checks every row of the named columns, rows in file order and within a row columns from left
// to right, so the first bad cell of the file is the one reported. A named column missing from
// the table is an error too.
void requireNumeric(const CsvTable& table, std::initializer_list<int> intCols, std::initializer_list<int> floatCols);

// One column a consumer reads: its name for messages, its kind and, for numbers, the values
// the game can take (both ends included).
struct CsvColumn {
    enum class Kind { Text, Int, Float };
    int col = 0;
    const char* name = "";
    Kind kind = Kind::Text;
    double lo = 0, hi = 0;
};

// What the game indexes in one table: the columns it reads and the rows it needs at least
// (`rowsFor` says what needs them, for the message).
struct CsvSchema {
    std::vector<CsvColumn> columns;
    int minRows = 0;
    const char* rowsFor = "";
};

// Checks a loaded table against its schema: the header has every column, there are enough
// rows, and every number cell parses and lies in its column's range, checked in file order.
// A number out of range reads "file:line:column: <value> is outside <lo>..<hi> for <name>".
void checkTable(const CsvTable& table, const CsvSchema& schema);
// The same check for one cell, for rules that depend on other cells or tables.
void checkRange(const CsvTable& table, int col, int row, const char* name, double value, double lo, double hi);

}  // namespace xh
