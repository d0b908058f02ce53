// Attribute training: chores that take longer each time and raise the first four values.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Wiring.h"

namespace xh {

class BtnValueUp;
class Text;

class UI_ValueUp : public Component {
public:
    std::vector<Ref<BtnValueUp>> btn_value_up;  // in chore order
    Ref<GameObject> make_layer;                 // up while a chore runs; finish-now controls
    Ref<GameObject> end_layer;
    std::array<Ref<Text>, 2> txt_end;  // 0 the chore, 1 the reward
    Ref<GameObject> btn_end_video;
    Ref<GameObject> img_end;
    Ref<GameObject> ts_layer;  // "leave during a chore?", or "leave without the reward?"
    Ref<Text> txt_ts;          // that question
    Ref<Text> txt_ts_stay;     // the caption of its stay answer
    void checkWiring(Wiring& w) const override {
        w.require("btn_value_up", btn_value_up);
        w.require("make_layer", make_layer);
        w.require("end_layer", end_layer);
        w.require("txt_end", txt_end);
        w.require("btn_end_video", btn_end_video);
        w.require("img_end", img_end);
        w.require("ts_layer", ts_layer);
        w.require("txt_ts", txt_ts);
        w.require("txt_ts_stay", txt_ts_stay);
    }

    void show();
    void makeUp();
    void makeOver();
    void dealEnd();
    // 0 pays 200 currency, anything else watches a video.
    void btnMake(int index);
    // 0 collects the reward, 1 doubles it by video.
    void btnEnd(int index);
    // 1 stays, 0 leaves.
    void btnTS(int index);
    // Leaving asks first while a chore runs or its reward waits uncollected.
    void btnClose();

    int32_t makeUpIndex() const { return make_up_index; }
    int32_t addValue() const { return add_value; }

private:
    void dealEndValue();
    bool choreRunning() const;
    void ask(const char* question, const char* stay);

    std::array<std::string, 4> str_make_name{"洗衣", "做饭", "砍柴", "挑水"};
    int32_t make_up_index = 0;
    int32_t add_value = 1;
    int32_t chore_run_ = 0;  // counts chores started: names the one a video was asked for
};

}  // namespace xh
