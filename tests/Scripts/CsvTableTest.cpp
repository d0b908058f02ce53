// Data tables: the text format, number cells with their error locations, files, and the rules
// that the shipped tables in data/ must keep for the game to be playable and winnable.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Scripts/core/CsvTable.h"
#include "Scripts/core/SkillKinds.h"
#include "tests/support/Scratch.h"

#ifndef XH_TEST_DIR
// The fallback is a relative path, so without a definition from the build the tests find their
// files only when run from the directory that holds tests/. It must stay a string literal, because
// the paths below are joined to it by literal concatenation.
#define XH_TEST_DIR "tests"
#endif

using namespace xh;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// The table read back row by row, so a case can spell out what it expects.
Rows rowsOf(const CsvTable& t) {
    Rows rows(t.rows());
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.columnCount(); ++c) rows[r].push_back(t.cell(c, r));
    return rows;
}

// Turns a throw into text that a case can compare. An action that finishes gives "", so a test
// expecting a message also fails when nothing was thrown. Exceptions other than DataError pass
// through and fail the test by themselves.
std::string errorOf(auto&& action) {
    try {
        action();
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

// One input text and the table it must load as. The column count is a field of its own because a
// table without rows cannot show it through its cells. The name becomes part of the test name, so
// it must be unique and hold only letters, digits or underscores.
struct FormatCase {
    const char* name;
    std::string text;
    int columns;
    Rows rows;
};

// Short listing names in test reports instead of a byte dump.
[[maybe_unused]] void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

// Text is cut at CR LF into a header, a caption and then rows. "a\r\ncap\r\nx\r\n" is cut into a,
// cap, x and an empty piece, hence two rows, the last holding one empty cell.
const FormatCase kFormatCases[] = {
    {"HeaderAndCaptionOnly", "a,b,c\r\ncaption", 3, {}},
    {"HeaderOnly", "a,b", 2, {}},
    {"EmptyText", "", 1, {}},
    // LF alone ends no line: everything is the header, whose commas give four columns.
    {"LfOnlyIsOneLine", "a,b\ncap\n1,2\n3,4", 4, {}},
    {"PlainRows", "name,hp\r\n名称,生命\r\n灵狼,12\r\n毒蛛,24", 2, {{"灵狼", "12"}, {"毒蛛", "24"}}},
    {"EmptyLinesKept", "a\r\ncap\r\nx\r\n\r\ny", 1, {{"x"}, {""}, {"y"}}},
    {"FinalLineBreakAddsEmptyRow", "a\r\ncap\r\nx\r\n", 1, {{"x"}, {""}}},
    // Two-, three- and four-byte sequences next to the separators come back byte for byte.
    {"MultiByteCellsExact",
     "名,é\r\n说明\r\n灵狼·毒,\xF0\x9F\x90\xBA\r\n\xE2\x80\x94,é\xE3\x80\x81",
     2,
     {{"灵狼·毒", "\xF0\x9F\x90\xBA"}, {"\xE2\x80\x94", "é\xE3\x80\x81"}}},
    {"ExtraCellsDropped", "a,b\r\ncap\r\n1,2,3,4\r\n5,6,", 2, {{"1", "2"}, {"5", "6"}}},
    {"CellsVerbatim", "a,b\r\ncap\r\n  x , y\t\r\n\"q\",", 2, {{"  x ", " y\t"}, {"\"q\"", ""}}},
    {"LoneCrStaysInCell", "a,b\r\ncap\r\nx\r,y", 2, {{"x\r", "y"}}},
    // Line 1 is never split or checked; only the header's cell count matters.
    {"CaptionLineIgnored", ",,\r\n\r\n1,,3", 3, {{"1", "", "3"}}},
};

class CsvFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CsvFormat, LoadsAsTheFormatSays) {
    const FormatCase& c = GetParam();
    CsvTable t;
    loadCsv(t, c.text, "case.csv");
    EXPECT_EQ(t.columnCount(), c.columns);
    EXPECT_EQ(t.rows(), static_cast<int>(c.rows.size()));
    // Cells are stored by column, so a row is complete only if all columns have the same length.
    for (const auto& column : t.columns) EXPECT_EQ(column.size(), c.rows.size());
    EXPECT_EQ(rowsOf(t), c.rows);
    EXPECT_EQ(t.file, "case.csv");
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvFormat, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions count from 1, and header and caption count as lines. The column named is the first
// missing cell: a line with 2 cells under a header of 6 is reported at column 3.
TEST(CsvTableTest, ShortLineNamesFileLineAndColumn) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"a,b,c,d,e,f\r\ncap\r\n1,2,3,4,5,6\r\n1,2,3,4,5,6\r\n1,2",
         "battle0.csv:5:3: line has 2 cells, the header has 6"},
        // A final line break on a table of two or more columns is such a line.
        {"a,b\r\ncap\r\n1,2\r\n", "battle0.csv:4:2: line has 1 cell, the header has 2"},
        {"a,b\r\ncap\r\n\r\n1,2", "battle0.csv:3:2: line has 1 cell, the header has 2"},
    };
    for (const auto& c : cases) {
        CsvTable t;
        EXPECT_EQ(errorOf([&] { loadCsv(t, c.text, "battle0.csv"); }), c.message) << c.text;
    }
}

// Surplus cells are no error, unlike missing ones, but they leave a note. Under a two-column
// header "1,5,2" keeps 1 and 5 and notes "2", while "5,6," notes an empty third cell.
TEST(CsvTableTest, LinesLongerThanTheHeaderAreNotedWithTheirDroppedCells) {
    struct Case {
        std::string text;
        std::vector<std::string> dropped;
    } cases[] = {
        {"a,b\r\ncap\r\n1,2\r\n3,4", {}},
        // A decimal comma, then a trailing one: each noted on its own line, in file order.
        {"a,b\r\ncap\r\n1,5,2\r\n3,4\r\n5,6,",
         {"case.csv:3: 1 cell beyond the header's 2 dropped: \"2\"",
          "case.csv:5: 1 cell beyond the header's 2 dropped: \"\""}},
        {"a\r\ncap\r\n1,x,,y", {"case.csv:3: 3 cells beyond the header's 1 dropped: \"x\",\"\",\"y\""}},
        // The caption line is never split.
        {"a\r\n1,2,3\r\n4", {}},
    };
    for (const auto& c : cases) {
        // A fresh table for each case keeps the notes of one load out of the next comparison.
        CsvTable t;
        loadCsv(t, c.text, "case.csv");
        EXPECT_EQ(t.dropped, c.dropped) << c.text;
    }
}

TEST(CsvTableTest, LoadingAgainReplacesAndAFailedLoadKeepsTheOldTable) {
    CsvTable t;
    loadCsv(t, "a,b,c\r\ncap\r\n1,2,3\r\n4,5,6\r\n7,8,9", "first.csv");
    // The second table is both narrower and shorter than the first, so a leftover column or row
    // would show up in the comparison.
    loadCsv(t, "a,b\r\ncap\r\nx,y", "second.csv");
    EXPECT_EQ(rowsOf(t), (Rows{{"x", "y"}}));
    EXPECT_EQ(t.file, "second.csv");

    // The bad line comes after a good one. A loader that filled the table while still checking
    // would leave the row 1,2 behind, and the next two checks would catch it.
    EXPECT_THROW(loadCsv(t, "a,b\r\ncap\r\n1,2\r\n3", "third.csv"), DataError);
    EXPECT_EQ(rowsOf(t), (Rows{{"x", "y"}}));
    EXPECT_EQ(t.file, "second.csv");
}

TEST(CsvTableTest, CellOutsideTheTableIsAnError) {
    CsvTable t;
    loadCsv(t, "a,b\r\ncap\r\n1,2", "t.csv");
    // The table is two columns by one row, so these pairs are the first index past each end and
    // the last one before each start.
    for (auto [col, row] : {std::pair{2, 0}, {0, 1}, {-1, 0}, {0, -1}})
        EXPECT_THROW(t.cell(col, row), DataError) << col << "," << row;
    // A default table has no columns at all, and asking for its row count must still work.
    EXPECT_EQ(CsvTable{}.rows(), 0);
}

// --- numbers ---------------------------------------------------------------------------------

CsvTable oneCell(const std::string& text) {
    CsvTable t;
    loadCsv(t, "name,value\r\ncap\r\nfirst,0\r\nsecond," + text, "enemy0.csv");
    return t;
}

TEST(CsvNumbers, ParseWithBlanksAroundThem) {
    // Both ends of the 32-bit range are included. The lowest value is written as a subtraction
    // because 2147483648 does not fit an int before the minus sign is applied.
    const std::pair<const char*, int32_t> ints[] = {
        {"42", 42},
        {" 7 ", 7},
        {"\t-3\t", -3},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"+30", 30},
        {" +0 ", 0},
        {"+2147483647", 2147483647},
    };
    for (auto [text, value] : ints) EXPECT_EQ(cellInt(oneCell(text), 1, 1), value) << text;

    // Decimals may also use an exponent or leave out the leading zero.
    const std::pair<const char*, float> floats[] = {
        {"1.5", 1.5f}, {" 0.25 ", 0.25f}, {"3", 3.0f},      {"-2.5", -2.5f}, {"1e3", 1000.0f},
        {".5", 0.5f},  {"+30", 30.0f},    {"+1.25", 1.25f}, {"+.5", 0.5f},
    };
    for (auto [text, value] : floats) EXPECT_FLOAT_EQ(cellFloat(oneCell(text), 1, 1), value) << text;
}

TEST(CsvNumbers, BadCellsNameFileLineAndColumn) {
    // Row 1 of the table is text line 4; column 1 is the second cell.
    const char* notInts[] = {"",  "  ",  "abc", "1.5", "12a", "1 2",        "2147483648", "-2147483649", "99999999999",
                             "+", "++3", "+-3", "-+3", "+ 3", "+2147483648"};
    for (const char* text : notInts) {
        const std::string message = errorOf([&] { cellInt(oneCell(text), 1, 1); });
        // rfind with position 0 matches only at the very start, so this is a starts-with test. If
        // a bad cell were accepted, the message would be empty and the check would fail too.
        EXPECT_EQ(message.rfind("enemy0.csv:4:2: ", 0), 0u) << text << " -> " << message;
    }
    // Besides malformed text this holds well-formed values that are refused: nan, the infinities,
    // and 1e60, which is beyond the range of a float.
    const char* notFloats[] = {"", "abc", "1.5.2", "1.5x", "nan", "inf", "-inf", "1e60", "+", "++1.5", "+-1.5", "+inf"};
    for (const char* text : notFloats) {
        const std::string message = errorOf([&] { cellFloat(oneCell(text), 1, 1); });
        EXPECT_EQ(message.rfind("enemy0.csv:4:2: ", 0), 0u) << text << " -> " << message;
    }
    EXPECT_NE(errorOf([] { cellInt(oneCell("2147483648"), 1, 1); }).find("does not fit"), std::string::npos);
}

TEST(CsvNumbers, RequireNumericReportsTheFirstBadCellOfTheFile) {
    CsvTable t;
    loadCsv(t, "a,b,c,d\r\ncap\r\nx,1,2.5,3\r\ny,2,1.0,bad\r\nz,oops,1.0,4", "battle1.csv");
    EXPECT_NO_THROW(requireNumeric(t, {}, {2}));
    // Line 4's bad cell comes before line 5's, although its column is further right.
    EXPECT_EQ(errorOf([&] { requireNumeric(t, {1, 3}, {2}); }).rfind("battle1.csv:4:4: ", 0), 0u);
    // A column that passes as decimals fails as integers.
    EXPECT_EQ(errorOf([&] { requireNumeric(t, {2}, {}); }).rfind("battle1.csv:3:3: ", 0), 0u);
    // Column index 5 does not exist in a table of four, so the error points at the header line,
    // cell 6, rather than at a data row.
    EXPECT_EQ(errorOf([&] { requireNumeric(t, {}, {5}); }).rfind("battle1.csv:1:6: ", 0), 0u);
}

// --- files -----------------------------------------------------------------------------------

TEST(CsvFile, ReadsBytesAndNamesTheFile) {
    const CsvTable t = loadCsvFile(XH_TEST_DIR "/fixtures/csv/enemies.csv");
    EXPECT_EQ(t.file, "enemies.csv");
    // Loading keeps the blanks around a cell; they are ignored only when the cell is read as a
    // number, as the next check shows for " 12 ".
    EXPECT_EQ(rowsOf(t), (Rows{{"灵狼 ", " 12 ", "1.5"}, {"毒蛛", "x", "1.3"}}));
    EXPECT_EQ(cellInt(t, 1, 0), 12);
    EXPECT_EQ(errorOf([&] { requireNumeric(t, {1}, {2}); }).rfind("enemies.csv:4:2: ", 0), 0u);
}

TEST(CsvFile, MissingOrUnreadableFileNamesThePath) {
    // The first path does not exist; the second does, but is a directory. The message must hold
    // the whole path, whereas a loaded table keeps only the file name.
    for (const std::string path : {XH_TEST_DIR "/fixtures/csv/no_such_table.csv", XH_TEST_DIR "/fixtures/csv"}) {
        const std::string message = errorOf([&] { loadCsvFile(path); });
        EXPECT_NE(message.find(path), std::string::npos) << message;
    }
}

// A file saved with other line ends would read as one line, or with an empty last row: the
// message names the cause and what the file must look like, not a count of rows or cells.
TEST(CsvFile, LineEndsOtherThanCrLfBetweenLinesAreRefusedByName) {
    struct Case {
        const char* bytes;
        const char* starts;  // the message's beginning
        const char* cause;
    };
    const Case cases[] = {
        {"a,b\nc,d\n1,2", "t.csv:1:1: ", "LF alone"},
        {"a,b\r\nc,d\r\n1,2\n3,4", "t.csv:3:1: ", "LF alone"},
        {"a,b\rc,d\r1,2", "t.csv:1:1: ", "CR alone"},
        {"a,b\r\nc,d\r\n1,2\r\n", "t.csv:3:1: ", "ends with a line end"},
    };
    const auto dir = test::scratchDir("csv_line_ends");
    const std::string path = (dir / "t.csv").string();
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the load. Binary mode keeps the line ends exactly as written, and opening replaces the
        // previous case's content.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const std::string message = errorOf([&] { loadCsvFile(path); });
        EXPECT_EQ(message.rfind(c.starts, 0), 0u) << message;
        EXPECT_NE(message.find(c.cause), std::string::npos) << message;
        EXPECT_NE(message.find("CR LF"), std::string::npos) << message;
    }
    std::ofstream(path, std::ios::binary) << "a,b\r\nc,d\r\n1,2\r\n\r\n3,4";
    EXPECT_EQ(errorOf([&] { loadCsvFile(path); }), "t.csv:4:2: line has 1 cell, the header has 2")
        << "an empty line inside is the format's own, reported as before";
}

// --- the shipped tables ------------------------------------------------------------------------

const std::string kData = XH_TEST_DIR "/../data/";

// Each value the game truncates to a count must give at least 1, and a higher level must not
// be weaker than the one below.
void expectLevelsGrow(const CsvTable& skills, int skill, bool lowerIsStronger, float least) {
    for (int level = 0; level < 5; ++level) {
        // Rows lie in blocks of five per skill, so level 2 of skill 4 is row 22. The fifth row is
        // held to the minimum as well, though not to the growth rule.
        const float v = cellFloat(skills, 2, skill * 5 + level);
        EXPECT_GE(v, least) << "skill " << skill << " level " << level;
        // Level 0 has no level below it; the row before it belongs to another skill.
        if (level > 0 && level < 4) {  // the fifth row is never offered
            const float before = cellFloat(skills, 2, skill * 5 + level - 1);
            if (lowerIsStronger)
                EXPECT_LE(v, before) << "skill " << skill << " level " << level;
            else
                EXPECT_GE(v, before) << "skill " << skill << " level " << level;
        }
    }
}

TEST(ShippedTables, SkillTable) {
    const CsvTable t = loadCsvFile(kData + "skill_atk.csv");
    // The loops below compute row numbers from these two constants, so a table of another size
    // must stop the test here.
    ASSERT_EQ(t.rows(), kSkillCount * kSkillRowsEach);
    requireNumeric(t, {}, {2, 3, 4, 5});
    for (int skill = 0; skill < kSkillCount; ++skill)
        for (int level = 0; level < kSkillRowsEach; ++level) {
            EXPECT_EQ(t.cell(0, skillRow(skill, level)), t.cell(0, skillRow(skill, 0))) << "one name per skill";
            EXPECT_FALSE(t.cell(1, skillRow(skill, level)).empty());
        }
    for (int counted : {0, 3, 4, 5, 7}) expectLevelsGrow(t, counted, false, 1.0f);
    for (int sized : {1, 2, 6}) expectLevelsGrow(t, sized, false, 1.0f);
    expectLevelsGrow(t, 8, true, 0.0f);
    // Row 40 is level 0 of skill 8. Lower is stronger for this skill, so its first level is the
    // most expensive one offered, and even that must stay under 5.
    EXPECT_LT(cellFloat(t, 2, 8 * 5), 5.0f) << "the cost skill must be cheaper than the 5 without it";
}

TEST(ShippedTables, BattleTablesFitTheTimerAndGrowStronger) {
    float lastPeak = 0;
    for (int b = 0; b < 3; ++b) {
        const CsvTable t = loadCsvFile(kData + "battle" + std::to_string(b) + ".csv");
        ASSERT_GE(t.rows(), 1) << t.file;
        requireNumeric(t, {1, 4, 5}, {2, 3});
        int ticks = 0;
        float peak = 0;
        for (int r = 0; r < t.rows(); ++r) {
            // Steps of 10, 0 and 20 therefore add up to 31 ticks, not 30.
            ticks += std::max(cellInt(t, 1, r), 1);  // a step of 0 still lasts one tick
            EXPECT_GT(cellFloat(t, 2, r), 0.0f) << t.file << " row " << r;
            EXPECT_GT(cellFloat(t, 3, r), 0.0f) << t.file << " row " << r;
            EXPECT_GE(cellInt(t, 4, r), 0) << t.file << " row " << r;
            EXPECT_GE(cellInt(t, 5, r), 0) << t.file << " row " << r;
            // A battle's strength is taken as the largest product of columns 2 and 3 within a
            // single row. Values 1.5 and 2.0 give 3.0, and the next battle's peak may equal that
            // but not fall below it.
            peak = std::max(peak, cellFloat(t, 2, r) * cellFloat(t, 3, r));
        }
        EXPECT_LE(ticks, 600) << t.file << ": the boss would come before the last step has run";
        EXPECT_GE(peak, lastPeak) << t.file;
        lastPeak = peak;
    }
}

TEST(ShippedTables, EnemyTablesHoldTwoKindsAndABossEachStrongerThanBefore) {
    // Holds the previous table's values per row, so each row is compared with the same row one
    // battle earlier. Starting from 0 means the first table only has to be above zero.
    std::vector<int> lastHp(3, 0), lastAtk(3, 0);
    for (int b = 0; b < 3; ++b) {
        const CsvTable t = loadCsvFile(kData + "enemy" + std::to_string(b) + ".csv");
        ASSERT_EQ(t.rows(), 3) << t.file;
        requireNumeric(t, {1, 2}, {3});
        for (int r = 0; r < 3; ++r) {
            EXPECT_GE(cellInt(t, 1, r), 1) << t.file << " row " << r;
            EXPECT_GT(cellFloat(t, 3, r), 0.0f) << t.file << " row " << r;
            EXPECT_GT(cellInt(t, 1, r), lastHp[r]) << t.file << " row " << r;
            EXPECT_GT(cellInt(t, 2, r), lastAtk[r]) << t.file << " row " << r;
            // Must come after the comparisons above, or the row would be compared with itself.
            lastHp[r] = cellInt(t, 1, r);
            lastAtk[r] = cellInt(t, 2, r);
        }
    }
}

TEST(ShippedTables, ValueAndEquipmentTables) {
    const CsvTable values = loadCsvFile(kData + "value.csv");
    // Column 5 of equip.csv holds row numbers of this table, so its size and row order are part of
    // the data's meaning.
    ASSERT_EQ(values.rows(), 8);
    requireNumeric(values, {1}, {});
    EXPECT_GT(cellInt(values, 1, 0), 0) << "maximum life is a divisor on the battle display";
    EXPECT_GT(cellInt(values, 1, 1), 0) << "maximum soul power is a divisor on the battle display";

    const CsvTable equip = loadCsvFile(kData + "equip.csv");
    ASSERT_GE(equip.rows(), 1);
    ASSERT_GE(equip.columnCount(), 8);
    requireNumeric(equip, {2, 3, 4, 5}, {});
    bool speedPassesTheSkillGate = false;
    for (int r = 0; r < equip.rows(); ++r) {
        const int index = cellInt(equip, 5, r);
        // The screen shows value row + 4 in brackets; it must be the value the piece raises.
        EXPECT_EQ(index, r + 4) << "equip.csv row " << r;
        // The check above lets the test go on after a failure, so this one stops it before the
        // index is used as a row of the value table. Together they allow at most four pieces, rows
        // 0 to 3 for values 4 to 7.
        ASSERT_LT(index, 8);
        EXPECT_EQ(equip.cell(0, r), values.cell(0, index)) << "equip.csv row " << r;
        // A piece's number must be above the starting value it belongs to, or wearing it would
        // gain nothing.
        EXPECT_GT(cellInt(equip, 2, r), cellInt(values, 1, index)) << "equip.csv row " << r;
        EXPECT_GT(cellInt(equip, 3, r), 0) << "equip.csv row " << r;
        EXPECT_GE(cellInt(equip, 4, r), 1) << "equip.csv row " << r;
        // Exactly 40 is not enough. One piece that passes satisfies the whole table, so the flag
        // is checked after the loop.
        if (index == 6 && cellInt(equip, 2, r) > 40) speedPassesTheSkillGate = true;
    }
    EXPECT_TRUE(speedPassesTheSkillGate) << "the skills screen opens only above speed 40";
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no surrogate, nothing past U+10FFFF.
bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte tell how many bytes follow: 0xE7 is 1110 0111, so two.
        // Continuation bytes, 0x80 to 0xBF, match no pattern and give -1, as do 0xF8 and above.
        const int more = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // The remaining size includes the first byte, so it must be greater than the number of
        // bytes that follow. This keeps the loop below inside the text.
        if (more < 0 || text.size() - i <= static_cast<size_t>(more)) return false;
        // The mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for one, two or
        // three following bytes. E7 81 B5 starts as 0x7, becomes 0x1C1 and ends as 0x7075.
        uint32_t cp = more == 0 ? b : b & (0x3Fu >> more);
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 0x2) return false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // The smallest code point that needs each length; anything lower is an overlong form. C0
        // AF decodes to 0x2F, below 0x80, and is refused.
        const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

TEST(CsvTableTest, Utf8CheckRefusesBrokenSequences) {
    EXPECT_TRUE(isUtf8("灵狼 é \xF0\x9F\x90\xBA"));
    // In order: a lone continuation byte, a sequence cut short, an overlong form, the surrogate
    // 0xD800, 0x110000 just past the last code point, and a byte that can start nothing.
    for (const char* bad : {"\x80", "\xE7\x81", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
        EXPECT_FALSE(isUtf8(bad)) << bad;
}

// A stray comma in a description would silently push cells off the end of its line.
TEST(ShippedTables, TextsAreUtf8WithoutByteOrderMarkAndEveryLineFitsTheHeader) {
    for (const char* name : {"skill_atk.csv", "battle0.csv", "battle1.csv", "battle2.csv", "enemy0.csv", "enemy1.csv",
                             "enemy2.csv", "equip.csv", "value.csv"}) {
        // The raw bytes are read without the loader, which would accept a line that is too long
        // and merely note the dropped cells.
        std::ifstream in(kData + name, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Stops the test for a missing file as well, since that also reads as empty; back() below
        // needs at least one character.
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_NE(text.rfind("\xEF\xBB\xBF", 0), 0u) << name;
        EXPECT_TRUE(isUtf8(text)) << name;
        EXPECT_NE(text.back(), '\n') << name;
        // Quotes get no special treatment, matching the format, where a comma inside quotes still
        // separates cells.
        const auto commas = [&](size_t from, size_t to) {
            return std::count(text.begin() + from, text.begin() + to, ',');
        };
        const auto header = commas(0, text.find("\r\n"));
        for (size_t from = 0, line = 1; from <= text.size(); ++line) {
            const size_t to = std::min(text.find("\r\n", from), text.size());
            if (line != 2) {  // the caption line is free
                EXPECT_EQ(commas(from, to), header) << name << " line " << line;
            }
            from = to + 2;
        }
    }
}

}  // namespace
