/*
 * Turns a table's text into columns of verbatim cells and parses numbers out of them on demand. A
 * load checks the line ends first, because loadCsv splits on CR LF only and would run other lines
 * together. Loading parses no numbers, so a loaded table may still hold bad ones until checkTable
 * or requireNumeric has walked it. Both go through cellInt and cellFloat, which share one strict
 * parser, and problems are thrown as DataError.
 */
#include "Scripts/core/CsvTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace xh {

namespace {

// Returns at least one part: an empty text gives one empty part, and "a,,b" gives three. The parts
// are views into `text`, so its characters must outlive them. `sep` must not be empty, or the loop
// would never advance.
std::vector<std::string_view> split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = text.find(sep);
        if (at == std::string_view::npos) {
            parts.push_back(text);
            return parts;
        }
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + sep.size());
    }
}

std::string cellCount(size_t n) {
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

std::string where(const std::string& file, int line, int col) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": ";
}

// Takes 0-based indexes and reports 1-based ones: column 2 of row 0 holding "abc" reads file:3:3:
// "abc" followed by `what`.
std::string cellError(const CsvTable& t, int col, int row, const std::string& what) {
    return where(t.file, CsvTable::lineOf(row), col + 1) + "\"" + t.cell(col, row) + "\" " + what;
}

std::string_view trimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Parses the whole of `s` (blanks around it aside) into `out`; the error code tells a
// non-number (invalid_argument) from a number that does not fit (result_out_of_range).
template <class T>
std::errc parseNumber(std::string_view s, T& out) {
    s = trimBlanks(s);
    // from_chars takes a minus sign only; the tables may write a plus sign too, but one sign.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // Without this test "+-5" would pass as -5, since from_chars accepts the minus left
        // behind.
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::errc::invalid_argument;
    }
    // An empty cell, blanks alone or a lone "+" is an error, not a 0.
    if (s.empty()) return std::errc::invalid_argument;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    if (ec != std::errc{}) return ec;
    // from_chars stops at the first character it cannot use: "12.5" read as an integer yields 12
    // with ptr at the point. Only a number that reaches the end counts.
    return ptr == end ? std::errc{} : std::errc::invalid_argument;
}

}  // namespace

const std::string& CsvTable::cell(int col, int row) const {
    // The column is tested before it indexes `columns`, and the row against that column's own
    // length.
    if (col < 0 || col >= columnCount() || row < 0 || row >= static_cast<int>(columns[col].size()))
        throw DataError(file + ": no cell at column " + std::to_string(col) + ", row " + std::to_string(row) +
                        " (the table has " + std::to_string(columnCount()) + " columns and " + std::to_string(rows()) +
                        " rows)");
    return columns[col][row];
}

void loadCsv(CsvTable& target, std::string_view text, const std::string& fileName) {
    const std::vector<std::string_view> lines = split(text, "\r\n");
    // lines[0] exists even for an empty text, which gives one column and no rows.
    const size_t n = split(lines[0], ",").size();

    // Built aside and moved in at the end, so a broken text leaves the target untouched.
    CsvTable fresh;
    fresh.file = fileName;
    fresh.columns.resize(n);
    // With only a header and perhaps a caption line the table keeps n empty columns. The test also
    // keeps the unsigned size() - 2 from wrapping.
    if (lines.size() >= 3) {
        for (auto& column : fresh.columns) column.reserve(lines.size() - 2);
        for (size_t i = 2; i < lines.size(); ++i) {
            const std::vector<std::string_view> cells = split(lines[i], ",");
            // The error points at the first missing cell: 3 cells under a header of 5 report
            // column 4. An empty line splits into one empty cell, so it fails here unless n is 1,
            // where it becomes a row.
            if (cells.size() < n)
                throw DataError(where(fileName, static_cast<int>(i) + 1, static_cast<int>(cells.size()) + 1) +
                                "line has " + cellCount(cells.size()) + ", the header has " + std::to_string(n));
            // Copies each cell into its own string, so the table does not depend on `text`
            // afterwards.
            for (size_t c = 0; c < n; ++c) fresh.columns[c].emplace_back(cells[c]);
            if (cells.size() > n) {
                std::string note = fileName + ":" + std::to_string(i + 1) + ": " + cellCount(cells.size() - n) +
                                   " beyond the header's " + std::to_string(n) + " dropped: ";
                for (size_t c = n; c < cells.size(); ++c)
                    note.append(c > n ? ",\"" : "\"").append(cells[c]).append("\"");
                fresh.dropped.push_back(std::move(note));
            }
        }
    }
    target = std::move(fresh);
}

namespace {
// What the tables' files must look like, said after each line-end problem.
constexpr const char* kLineEndRule =
    "a game table separates its lines with CR LF (\\r\\n, as Windows editors and spreadsheets write them) "
    "and has no line end after its last line";

}  // namespace

void checkLineEnds(std::string_view text, const std::string& fileName) {
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool cr = text[i] == '\r', lf = text[i] == '\n';
        if (!cr && !lf) continue;
        // A LF seen here has no CR before it, because the LF of a proper pair is skipped below.
        if (lf) throw DataError(where(fileName, line, 1) + "the line ends with LF alone; " + kLineEndRule);
        // The size test comes first so that text[i + 1] is not read past the end; a CR as the last
        // character counts as alone.
        if (i + 1 == text.size() || text[i + 1] != '\n')
            throw DataError(where(fileName, line, 1) + "the line ends with CR alone; " + kLineEndRule);
        ++i;
        ++line;
        // i now stands on the LF. For "a\r\n" that is index 2 of 3 characters, and `line` is
        // already 2, so line - 1 names the line being closed.
        if (i + 1 == text.size())
            throw DataError(where(fileName, line - 1, 1) + "the file ends with a line end; " + kLineEndRule +
                            ": remove the final line break");
    }
}

void loadTableText(CsvTable& target, std::string_view text, const std::string& fileName) {
    checkLineEnds(text, fileName);
    loadCsv(target, text, fileName);
}

CsvTable loadCsvFile(const std::string& path) {
    std::error_code ec;
    // The error_code overload turns a failed lookup into false instead of a filesystem exception,
    // so callers still get a DataError.
    if (!std::filesystem::is_regular_file(path, ec)) throw DataError(path + ": no such file (or not a regular file)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot open the file");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw DataError(path + ": cannot read the file");
    CsvTable table;
    const std::string name = std::filesystem::path(path).filename().string();
    loadTableText(table, text, name);
    return table;
}

namespace {
// A number cell of type T; `kind` names what was expected ("an integer", "a decimal number").
template <class T>
T numberCell(const CsvTable& table, int col, int row, const char* kind, const char* range) {
    T value = 0;
    const std::errc ec = parseNumber(table.cell(col, row), value);
    // Tested before the general case, so "3000000000" in an integer column is reported as too
    // large rather than as no integer.
    if (ec == std::errc::result_out_of_range)
        throw DataError(cellError(table, col, row, std::string("does not fit ") + range));
    if (ec != std::errc{}) throw DataError(cellError(table, col, row, std::string("is not ") + kind));
    return value;
}
}  // namespace

int32_t cellInt(const CsvTable& table, int col, int row) {
    return numberCell<int32_t>(table, col, row, "an integer", "a 32-bit integer");
}

float cellFloat(const CsvTable& table, int col, int row) {
    const float value = numberCell<float>(table, col, row, "a decimal number", "a float");
    // from_chars takes "inf" and "nan"; neither is a usable tuning figure, and the game
    // truncates several of these values to integers, which is undefined for them.
    if (!std::isfinite(value)) throw DataError(cellError(table, col, row, "is not a finite number"));
    return value;
}

void requireNumeric(const CsvTable& table, std::initializer_list<int> intCols, std::initializer_list<int> floatCols) {
    std::vector<std::pair<int, bool>> wanted;  // column, is integer
    for (int c : intCols) wanted.emplace_back(c, true);
    for (int c : floatCols) wanted.emplace_back(c, false);
    // Pairs sort by column first, which gives the left-to-right order within a row.
    std::sort(wanted.begin(), wanted.end());
    // Runs before the rows are read, so a missing column is reported even when the table has no
    // rows.
    for (const auto& [col, isInt] : wanted)
        if (col < 0 || col >= table.columnCount())
            throw DataError(where(table.file, 1, col + 1) + "the header has " + cellCount(table.columns.size()) +
                            ", a number column is expected here");
    for (int row = 0; row < table.rows(); ++row)
        for (const auto& [col, isInt] : wanted) {
            // The values are discarded; the calls are made for the errors they throw.
            if (isInt)
                cellInt(table, col, row);
            else
                cellFloat(table, col, row);
        }
}

namespace {
// A limit as the tables would write it: "1000000", "0.1".
std::string limitText(double v) {
    char buf[48];
    // Whole numbers avoid %g, which would print 1000000 as 1e+06. Below 1e15 the digits and sign
    // fit the buffer easily.
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Quotes the cell as written, blanks trimmed, and prints the limits from the doubles, so 0.1 shows
// no float rounding.
[[noreturn]] void outOfRange(const CsvTable& table, int col, int row, const char* name, double lo, double hi) {
    const std::string text(trimBlanks(table.cell(col, row)));
    throw DataError(where(table.file, CsvTable::lineOf(row), col + 1) + text + " is outside " + limitText(lo) + ".." +
                    limitText(hi) + " for " + name);
}
}  // namespace

void checkRange(const CsvTable& table, int col, int row, const char* name, double value, double lo, double hi) {
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is rejected
    // too.
    if (!(value >= lo && value <= hi)) outOfRange(table, col, row, name, lo, hi);
}

void checkTable(const CsvTable& table, const CsvSchema& schema) {
    // Columns are numbered without gaps, so if the widest one exists the others do as well. An
    // empty schema leaves the pointer null and skips the check.
    int widest = -1;
    const CsvColumn* widestColumn = nullptr;
    for (const CsvColumn& c : schema.columns)
        if (c.col > widest) widest = c.col, widestColumn = &c;
    if (widestColumn && widest >= table.columnCount())
        throw DataError(where(table.file, 1, table.columnCount() + 1) + "the header has " +
                        cellCount(table.columns.size()) + ", the game reads " + widestColumn->name + " in column " +
                        std::to_string(widest + 1));
    if (table.rows() < schema.minRows)
        throw DataError(where(table.file, CsvTable::lineOf(table.rows()), 1) + "the table has " +
                        std::to_string(table.rows()) + " data rows, the game needs " + std::to_string(schema.minRows) +
                        " (" + schema.rowsFor + ")");
    // Text columns only have to exist. Sorting pointers puts the number columns in file order
    // without altering the schema, so the entries may be listed in any order.
    std::vector<const CsvColumn*> numbers;
    for (const CsvColumn& c : schema.columns)
        if (c.kind != CsvColumn::Kind::Text) numbers.push_back(&c);
    std::sort(numbers.begin(), numbers.end(), [](const CsvColumn* a, const CsvColumn* b) { return a->col < b->col; });
    for (int row = 0; row < table.rows(); ++row)
        for (const CsvColumn* c : numbers) {
            if (c->kind == CsvColumn::Kind::Int) {
                checkRange(table, c->col, row, c->name, cellInt(table, c->col, row), c->lo, c->hi);
                continue;
            }
            // Compared in float, as read, so a limit of 1.6 admits the cell "1.6".
            const float v = cellFloat(table, c->col, row);
            // cellFloat has already refused NaN and infinity, so plain comparisons are enough
            // here.
            if (v < static_cast<float>(c->lo) || v > static_cast<float>(c->hi))
                outOfRange(table, c->col, row, c->name, c->lo, c->hi);
        }
}

}  // namespace xh
