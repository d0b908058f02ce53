// What each player action costs the disk: the game run with a shim that counts its syncs. An
// action is one commit and one sync of the log: none would lose it at a power cut, two would
// mean it was stored in pieces (or the log folded in after it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/e2e/Run.h"

using namespace xh::e2e;

#ifndef XH_SYNC_COUNT
#define XH_SYNC_COUNT "libxh_sync_count.so"
#endif

namespace {

// The hub, reached as a returning player, with the equipment screen open on its first piece.
const std::string kStart =
    "set has_agree 1\nset first_help 1\nset total_money 100000\nclick UI_Cover.btnStart\nwait 1.5\n"
    "click UI_Main.btnMain 2\ncall UI_Equip.btnEquip 0\n";

// The syncs (fsync and fdatasync) of one headless run of `script` on a new profile.
long syncsOf(const std::string& name, const std::string& script) {
    const auto dir = scratch("store_sync_" + name);
    std::ofstream(dir / "s.txt") << kStart << script;
    // A sanitized game wants its runtime first among the libraries; the shim has none to clash.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string cmd = "env LD_PRELOAD=" XH_SYNC_COUNT " XH_SYNC_COUNT_OUT=" + (dir / "count").string() +
                            " ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0 " +
                            binary() + " --headless --profile " + (dir / "p.db").string() + " --script " +
                            (dir / "s.txt").string() + " 2>&1";
    const Result r = run(cmd);
    EXPECT_EQ(r.code, 0) << name << ": " << r.out;
    long fsyncs = -1, fdatasyncs = -1;
    std::ifstream(dir / "count") >> fsyncs >> fdatasyncs;
    EXPECT_GE(fdatasyncs, 0) << name << ": the shim counted nothing";
    return fsyncs + fdatasyncs;
}

std::string times(int n, const std::string& lines) {
    std::string out;
    for (int i = 0; i < n; ++i) out += lines;
    return out;
}

}  // namespace

TEST(StoreSyncTest, EachPlayerActionIsOneSyncOfTheLog) {
    const long base = syncsOf("base", "");
    ASSERT_GT(base, 0);
    // Coins and the value they buy.
    EXPECT_EQ(syncsOf("purchases", times(20, "call UI_Equip.btnUp 0\n")) - base, 20);
    // The value a video raises.
    EXPECT_EQ(
        syncsOf("video", times(5, "call UI_Equip.btnUp 1\ncall UI_Video.btnVideo 1\nvideo success\nwait 0.5\n")) - base,
        5);
    // A chore finished at once for coins (one action), then its reward: the value and its level.
    EXPECT_EQ(syncsOf("chores", "call UI_Equip.btnClose\nclick UI_Main.btnMain 0\n" +
                                    times(10,
                                          "click BtnValueUp[0].btnPress\ncall UI_ValueUp.btnMake 0\n"
                                          "call UI_ValueUp.btnEnd 0\n")) -
                  syncsOf("hall", "call UI_Equip.btnClose\nclick UI_Main.btnMain 0\n"),
              20);
}
