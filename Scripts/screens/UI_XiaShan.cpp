/*
 * Times the trip in fixed steps, then picks the news from the story stage. btnPress(0) zeroes the
 * count and raises ts_layer, whose active flag is what lets fixedUpdate count. The last step
 * lowers the layer and calls makeMessage, which shows the news and moves the stage on by at most
 * one.
 */
#include "Scripts/screens/UI_XiaShan.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/UI_TS.h"

namespace xh {

namespace {
void notice(const std::string& s) {
    if (App* app = App::Instance()) app->ui_ts->show(s);
}
bool complete(int i) {
    return App::getGkComplete(i) != 0;
}
}  // namespace

void UI_XiaShan::show() {
    gameObject().setActive(true);
    // Drops a trip left unfinished, since steps count only while this layer is active.
    ts_layer->setActive(false);
}

void UI_XiaShan::btnPress(int index) {
    if (index == 0) {
        counter_steps = 0;
        ts_layer->setActive(true);
    } else if (index == 1) {
        notice("看来你的实力还要继续练，才能加入我们学院。");
    }
}

void UI_XiaShan::fixedUpdate() {
    if (!ts_layer->activeSelf()) return;
    // Whole steps are counted, so the trip lasts exactly its two seconds of steps (summing
    // 0.02 s as floats would take a step longer).
    if (++counter_steps < kTripSteps) return;
    ts_layer->setActive(false);
    counter_steps = 0;
    makeMessage();
}

void UI_XiaShan::makeMessage() {
    const int32_t stage = App::game_gk_open();
    int32_t next = stage;
    const char* news = "大陆一切太平，没有什么新消息。";
    switch (stage) {
        case 0:
            news = "学院的入门考试就要开始了，快去吧。";
            next = 1;
            break;
        case 1:
            // With complete(0) true, stage 1 becomes 2; otherwise next stays 1 and the reminder
            // repeats on each trip.
            if (complete(0)) {
                news = "附近有万年灵兽的气息，很多魂师都赶过去了，快去学院看看吧。";
                next = 2;
            } else {
                news = "十万火急，快去<color=#FFFF00FF>学院</color>参加入门考试吧。";
            }
            break;
        case 2:
            if (complete(1)) {
                news = "听说你战胜了万年灵兽，一位老前辈前来挑战。";
                next = 3;
            } else {
                news = "十万火急，快去<color=#FFFF00FF>学院</color>汇报万年灵兽的事情吧。";
            }
            break;
        case 3:
            // The last stage with news of its own: next stays 3, and once complete(2) holds the
            // default news remains.
            if (!complete(2)) news = "十万火急，快去<color=#FFFF00FF>大殿</color>去学院吧，有人在等你！";
            break;
        default:
            break;
    }
    notice(news);
    if (next != stage) App::game_gk_open(next);
}

void UI_XiaShan::btnClose() {
    gameObject().setActive(false);
}

}  // namespace xh
