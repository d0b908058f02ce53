// A session recorded in the real window under Xvfb replays headless to the same state hash.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/Run.h"

using namespace xh::e2e;

TEST(RecordTest, WindowedSessionReplaysHeadlessToTheSameHash) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = scratch("record");
    std::string rec = (dir / "session.txt").string();
    Result r = run("xvfb-run -a -s '-screen 0 1280x720x24' " + binary() + " --frames 150 --record " + rec +
                   " --profile " + (dir / "p.db").string() + " 2>&1");
    ASSERT_EQ(r.code, 0) << r.out;
    ASSERT_NE(r.out.find("recorded 150 frames"), std::string::npos) << r.out;
    std::ifstream in(rec);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // Without this line the replay would compare nothing and still exit 0; the stamp 150 matches
    // --frames 150, so the hash covers the whole session.
    ASSERT_NE(text.find("@150 check "), std::string::npos) << text;

    // The in-memory profile and the absent --seed leave the script as the only source of the
    // starting state. A check that finds another hash stops the script with code 2, so exit code 0
    // below means the hashes agree.
    Result replay = run(binary() + " --headless --profile :memory: --script " + rec + " 2>&1");
    EXPECT_EQ(replay.code, 0) << replay.out;
    // Nobody pressed the agreement, so ui_logo is still open over the cover; a profile with
    // has_agree 1 would list ui_cover alone.
    EXPECT_NE(replay.out.find("\"screens\":[\"ui_cover\",\"ui_logo\"]"), std::string::npos) << replay.out;
}

TEST(RecordTest, RecordingNeedsTheWindow) {
    auto dir = scratch("record_headless");
    Result r = run(binary() + " --headless --record " + (dir / "s.txt").string() + " 2>&1");
    // Code 2 is the usage error code, as for a bad option or script line.
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.out.find("--record records a player in the window"), std::string::npos) << r.out;
}
