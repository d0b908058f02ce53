// Fuzz entry for the table loader: any text either loads or is refused with DataError, and
// every cell of a loaded table reads as a number or is refused the same way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Scripts/core/CsvTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    xh::CsvTable table;
    try {
        xh::loadCsv(table, text, "fuzz.csv");
    } catch (const xh::DataError&) {
        return 0;
    }
    for (int c = 0; c < table.columnCount(); ++c) {
        for (int r = 0; r < table.rows(); ++r) {
            try {
                (void)xh::cellInt(table, c, r);
            } catch (const xh::DataError&) {
            }
            try {
                (void)xh::cellFloat(table, c, r);
            } catch (const xh::DataError&) {
            }
        }
    }
    try {
        (void)table.cell(table.columnCount(), table.rows());
    } catch (const xh::DataError&) {
    }
    // A schema of every kind of column, with ranges at the edges of what the kinds hold.
    using K = xh::CsvColumn::Kind;
    static const xh::CsvSchema schema = {{{0, "count", K::Int, 0, 2000},
                                          {1, "time", K::Float, 0, 600},
                                          {2, "name", K::Text},
                                          {3, "any_int", K::Int, -2147483648.0, 2147483647.0},
                                          {4, "multiplier", K::Float, -1e30, 1e30}},
                                         2,
                                         "the fuzzer"};
    try {
        xh::checkTable(table, schema);
    } catch (const xh::DataError&) {
    }
    return 0;
}
