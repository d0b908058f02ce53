// The README's table of script commands and the table the scripts run by name the same commands.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/GameFixture.h"

using namespace xh;

namespace {

class ScriptHelpTest : public test::GameFixture {};

// The first word of every `…` in the first column of the README's command table.
std::set<std::string> readmeCommands() {
    std::ifstream in(std::string(XH_TEST_DIR) + "/../README.md");
    std::set<std::string> names;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Command | Effect |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;
        const std::string first = line.substr(1, line.find(" | ", 1));
        for (size_t at = first.find('`'); at != std::string::npos; at = first.find('`', at + 1)) {
            const size_t close = first.find('`', at + 1);
            if (close == std::string::npos) break;
            const std::string usage = first.substr(at + 1, close - at - 1);
            names.insert(usage.substr(0, usage.find(' ')));
            at = close;
        }
    }
    return names;
}

}  // namespace

TEST_F(ScriptHelpTest, TheReadmesCommandTableNamesEveryCommandTheScriptsRun) {
    boot();
    Automation a(*game);
    addGameCommands(*game, a);
    const std::set<std::string> table(a.commandNames().begin(), a.commandNames().end());
    const std::set<std::string> readme = readmeCommands();
    ASSERT_GT(readme.size(), 10u) << "the README's table was not found";
    EXPECT_EQ(readme, table);
    std::ostringstream help;
    a.printHelp(help);
    for (const std::string& name : table) EXPECT_NE(help.str().find("  " + name), std::string::npos) << name;
    // The table is what runs: a name it lacks is unknown.
    std::string error;
    std::ostringstream out;
    EXPECT_FALSE(a.execute("jump 3", out, error));
    EXPECT_EQ(error, "unknown command 'jump'");
}
