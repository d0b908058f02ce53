/*
 * Plays a scene in which a figure walks in, a two-line talk follows, and the level list can then
 * be opened. show starts the walk and walkedIn starts the talk, about a battle result if one is
 * waiting and otherwise about the story stage. btnTalk steps talk_index from 0 to 2, with
 * make_talk_type choosing which talk supplies the second line. The list shows as many levels as
 * levelsOpen allows.
 */
#include "Scripts/screens/UI_DaDian.h"

#include "Scripts/core/App.h"
#include "Scripts/screens/ImgGK.h"
#include "platform/ui/Text.h"

namespace xh {

namespace {
void setShown(const Ref<GameObject>& go, bool on) {
    go->setActive(on);
}
bool complete(int i) {
    return App::getGkComplete(i) != 0;
}
}  // namespace

void UI_DaDian::show() {
    gameObject().setActive(true);
    setShown(talk_layer, false);
    setShown(btn_close, false);
    setShown(btn_info, false);
    setShown(info_layer, false);
    // Drops a result left from an earlier entrance, so reportBattle has to come after show to
    // count.
    battle_report = -1;
    // A new entrance replaces one still under way, so only one arrival starts the talk.
    walk_.kill();
    role_flip = true;
    sp_role->transform().setLocalPosition({-575, -40, 0});
    playRole("xz");
    Ref<UI_DaDian> self = this;
    walk_ = moveLocalX(sp_role, -20, 1.5f).onComplete([self] {
        if (self) self->walkedIn();
    });
}

void UI_DaDian::walkedIn() {
    talk_index = 0;
    playRole("dj");
    setShown(talk_layer, true);
    if (battle_report >= 0) {
        int report = battle_report;
        // Cleared before use so that one result is told once.
        battle_report = -1;
        dealBattle(report);
    } else {
        dealTalk();
    }
}

void UI_DaDian::playRole(const std::string& clip) {
    role_clip = clip;
}

void UI_DaDian::showHead(int who) {
    for (auto& h : img_head) setShown(h, false);
    setShown(img_head[static_cast<size_t>(who)], true);
}

void UI_DaDian::dealTalk() {
    // Zero marks the story talk, so btnTalk continues with dealTalk and not with a battle reply.
    make_talk_type = 0;
    for (auto& h : img_head) setShown(h, false);
    const int32_t stage = App::game_gk_open();
    const char* line = nullptr;
    if (talk_index == 0) {
        showHead(1);
        // The stage's own line is used only while its level is incomplete: stage 2 looks at level
        // 1. Once that is complete, or at a stage outside 1 to 3, the general advice to practise
        // is given.
        if (stage == 1 && !complete(0))
            line = "学院的入门考试就要开始了，快去吧。";
        else if (stage == 2 && !complete(1))
            line = "附近有万年灵兽的气息，很多魂师都赶过去了，快去学院看看吧。";
        else if (stage != 3 || complete(2))
            line = "要想成为玄衡王者，你要刻苦练习。";
        else
            line = "听说你战胜了万年灵兽，一位老前辈前来挑战。";
    } else if (talk_index == 1) {
        showHead(0);
        line = stage >= 1 && stage <= 3 ? "弟子遵命！" : "弟子明白！";
    }
    if (line) txt_talk->text = line;
}

void UI_DaDian::dealTalkBattle() {
    for (auto& h : img_head) setShown(h, false);
    const char* line = nullptr;
    if (talk_index == 0) {
        showHead(1);
        if (make_talk_type == 1)
            line = "不错！继续刻苦训练吧！";
        else if (make_talk_type == 2)
            line = "罚你去魂技所参悟，等你参悟好再去挑战吧！";
    } else if (talk_index == 1) {
        showHead(0);
        if (make_talk_type == 1)
            line = "弟子明白！";
        else if (make_talk_type == 2)
            line = "弟子遵命！";
    }
    if (line) txt_talk->text = line;
}

// The first press brings the reply and the second ends the talk and shows the controls. At
// talk_index 2 further presses do nothing.
void UI_DaDian::btnTalk() {
    if (talk_index == 0) {
        talk_index = 1;
        if (make_talk_type != 0)
            dealTalkBattle();
        else
            dealTalk();
    } else if (talk_index == 1) {
        talk_index = 2;
        setShown(talk_layer, false);
        setShown(btn_close, true);
        if (levelsOpen() > 0) setShown(btn_info, true);
    }
}

int32_t UI_DaDian::levelsOpen() {
    // One more level per chapter; any stage past them (or below, as an edited profile may hold)
    // is the story's end, with every level open.
    const int32_t stage = App::game_gk_open();
    // Stage 0 opens no level and stage 2 opens two, while 4 or -1 opens the whole list.
    return stage >= 0 && stage <= 3 ? stage : static_cast<int32_t>(img_gk.size());
}

void UI_DaDian::btnInfo() {
    setShown(info_layer, true);
    dealInfo();
}

void UI_DaDian::dealInfo() {
    const int32_t open = levelsOpen();
    for (size_t i = 0; i < img_gk.size(); ++i) {
        ImgGK* gk = img_gk[i].get();
        gk->gameObject().setActive(false);
        // With two levels open, entries 0 and 1 are shown. init runs on each opening, so a level
        // completed since then gets its mark.
        if (open >= static_cast<int32_t>(i) + 1) {
            gk->gameObject().setActive(true);
            gk->init();
        }
    }
}

void UI_DaDian::btnInfo_close() {
    setShown(info_layer, false);
}

void UI_DaDian::btnClose() {
    gameObject().setActive(false);
}

// Index 1 leads to the praise and index 0 to the order to go back and practise. The talk restarts
// at its first line, and the level list is closed to make way for it.
void UI_DaDian::dealBattle(int index) {
    setShown(info_layer, false);
    if (index == 1)
        make_talk_type = 1;
    else if (index == 0)
        make_talk_type = 2;
    talk_index = 0;
    setShown(talk_layer, true);
    dealTalkBattle();
}

void UI_DaDian::reportBattle(int index) {
    // During the walk the result waits for walkedIn; told at once, it would be replaced by the
    // story talk on arrival.
    if (walk_.isActive())
        battle_report = index;
    else
        dealBattle(index);
}

}  // namespace xh
