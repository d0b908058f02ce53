// The battle result: the coins collected, the five-fold video, and the way back to the hub.
#pragma once
#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class Text;

class UI_End : public Component {
public:
    Ref<GameObject> img_win;
    Ref<GameObject> img_lose;
    Ref<Text> txt_money;
    Ref<GameObject> btn_video;
    // The battle's figures, in three columns: time and kills; damage dealt and taken; coins
    // picked up and left lying (and, after practice, the bests).
    std::array<Ref<Text>, 3> txt_tally;
    void checkWiring(Wiring& w) const override {
        w.require("txt_tally", txt_tally);
        w.require("img_win", img_win);
        w.require("img_lose", img_lose);
        w.require("txt_money", txt_money);
        w.require("btn_video", btn_video);
    }

    // Opened by App::resultGame once the result is stored.
    void show();
    void dealInfo();
    void dealTally();
    void btnVideo();
    // The five-fold video was watched.
    void videoSuccess();
    void btnOK();

    int32_t endGetBs() const { return end_get_bs; }
    int32_t endTotal() const { return end_total; }

private:
    int32_t end_get_bs = 1;
    int32_t end_total = 0;
};

}  // namespace xh
