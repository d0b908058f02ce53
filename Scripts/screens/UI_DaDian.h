// The hall: the disciple walks in, the master talks about the story or the last battle, and
// once the story has begun the level list opens from here.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"
#include "platform/tween/Tween.h"

namespace xh {

class ImgGK;
class Text;

class UI_DaDian : public Component {
public:
    Ref<GameObject> info_layer;
    std::vector<Ref<ImgGK>> img_gk;
    Ref<GameObject> talk_layer;
    Ref<GameObject> btn_close;
    Ref<GameObject> btn_info;
    Ref<Text> txt_talk;
    std::array<Ref<GameObject>, 2> img_head;  // 0 the disciple, 1 the master
    // The figure that walks in; the scene draws it by the clip and flip below.
    Ref<GameObject> sp_role;
    void checkWiring(Wiring& w) const override {
        w.require("info_layer", info_layer);
        w.require("img_gk", img_gk);
        w.require("talk_layer", talk_layer);
        w.require("btn_close", btn_close);
        w.require("btn_info", btn_info);
        w.require("txt_talk", txt_talk);
        w.require("img_head", img_head);
        w.require("sp_role", sp_role);
    }
    std::string role_clip;
    bool role_flip = false;

    void show();
    void dealTalk();
    void dealTalkBattle();
    void btnTalk();
    void btnInfo();
    void dealInfo();
    void btnInfo_close();
    void btnClose();
    // 1 won, 0 lost: the master praises or punishes.
    void dealBattle(int index);
    // dealBattle once the disciple has walked in (at once if he already stands there).
    void reportBattle(int index);

    int32_t talkIndex() const { return talk_index; }
    int32_t makeTalkType() const { return make_talk_type; }

private:
    // How many level buttons the hall offers at the current story stage.
    int32_t levelsOpen();
    void playRole(const std::string& clip);
    void showHead(int who);
    void walkedIn();

    int32_t talk_index = 0;
    int32_t make_talk_type = 0;
    int32_t battle_report = -1;  // waiting for the entrance to end; -1 none
    TweenHandle walk_;
};

}  // namespace xh
