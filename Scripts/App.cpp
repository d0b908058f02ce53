// Start-up, battle entry/exit and the profile accessors.
#include "Scripts/App.h"

#include <random>

#include "Scripts/CsvManager.h"
#include "Scripts/Logo.h"
#include "Scripts/UI_Change.h"
#include "Scripts/UI_Cover.h"
#include "Scripts/UI_DaDian.h"
#include "Scripts/UI_End.h"
#include "Scripts/UI_Equip.h"
#include "Scripts/UI_Game.h"
#include "Scripts/UI_Help.h"
#include "Scripts/UI_Lian.h"
#include "Scripts/UI_Main.h"
#include "Scripts/UI_Pause.h"
#include "Scripts/UI_Relive.h"
#include "Scripts/UI_Role.h"
#include "Scripts/UI_Skill.h"
#include "Scripts/UI_TS.h"
#include "Scripts/UI_Teach.h"
#include "Scripts/UI_ValueUp.h"
#include "Scripts/UI_Video.h"
#include "Scripts/UI_XiaShan.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"

namespace xh {

namespace {
// Does nothing when the reference resolves to null, so init() can run in a scene where some
// screens are not set.
template <class T>
void hide(const Ref<T>& screen) {
    if (T* s = screen.get()) s->gameObject().setActive(false);
}
}  // namespace

void App::resetBattleContext() {
    // Index 0 is below 100, so UI_Game::isEndless() answers false after a reset.
    game_battle_index = 0;
    game_del_hp = game_get_money = 0;
    game_result = Result_type::Win;
    game_use_mp = game_add_mp = 0;
    base_hp_add = base_mp = base_use_mp = base_atk_add = base_def_add = base_shanbi = base_baoji = 0;
    can_make_skill = can_make_other = 0;
}

void App::awake() {
    SingletonBehaviour<App>::awake();
    // The base awake() has to run first, because it settles which object Instance() returns. A
    // second App in the scene leaves here without touching the frame rate.
    if (Instance() != this) return;
    world().time().setTargetFrameRate(60);
    // Keeping the screen awake is the window driver's part (it disables the screen saver).
}

void App::start() {
    // CsvManager::init() calls back into App::init() once the tables are loaded and checked, so
    // the first screen appears through that call and not from here.
    if (CsvManager* csv = CsvManager::Instance()) csv->init();
}

void App::init() {
    hide(ui_main);
    hide(ui_cover);
    hide(ui_role);
    hide(ui_value_up);
    hide(ui_equip);
    hide(ui_xiashan);
    hide(ui_dadian);
    hide(ui_video);
    hide(ui_ts);
    hide(ui_lian);
    hide(ui_skill);
    hide(ui_game);
    hide(ui_change);
    hide(ui_end);
    hide(ui_relive);
    hide(ui_pause);
    hide(ui_teach);
    hide(ui_help);
    // Shown only after the hide above, so the cover is the one screen of that list left active.
    if (ui_cover) ui_cover->show();
    hide(ui_logo);
    if (ui_load) ui_load->setActive(false);
    // has_agree defaults to 0, so a new profile gets the logo screen and returns before the SDK
    // call. A later start with a stored non-zero value goes straight on to callInitGameSDK().
    if (has_agree() == 0) {
        if (ui_logo) ui_logo->gameObject().setActive(true);
        return;
    }
    callInitGameSDK();
}

void App::callInitGameSDK() {
    if (host_) host_->initGameSDK();
}

void App::startGame() {
    hide(ui_main);
    hide(ui_dadian);
    if (ui_game) ui_game->show();
}

void App::resultGame(Result_type index) {
    // Stored before the end screen opens, because UI_End::show() reads game_result to choose
    // between its win and lose branches.
    game_result = index;
    if (ui_end) ui_end->show();
}

void App::AddMoney(int32_t num, const std::function<void()>& action) {
    // The sum is not clamped at zero, so whoever passes a negative num has to check the balance
    // first: 200 stored and -50 given leaves 150. With no store set the write is dropped, yet the
    // callback still runs.
    total_money(total_money() + num);
    if (action) action();
}

void App::resetDay() {
    LocalDate today = world().clock().today();
    int32_t day = today.month * 30 + today.day;
    // Any difference counts as a new day, an earlier date included. A fresh profile holds 0, which
    // no date produces (1 January gives 1 * 30 + 1 = 31), so its first call goes on to the reset.
    if (day == day_time()) return;
    day_time(day);
    world().log().info("====== resetDay =====");
    // Only the two daily flags go back to 0; sign_normal_count and sign_video_count carry over
    // from day to day.
    has_sign_normal(0);
    has_sign_video(0);
}

int32_t App::readKey(const std::string& key, int32_t def) {
    // With no store set, each read gives the caller's default, so the accessors work before
    // usePrefs() but remember nothing.
    return prefs_ ? prefs_->getInt(key, def) : def;
}

void App::writeKey(const std::string& key, int32_t v) {
    if (!prefs_) return;
    prefs_->setInt(key, v);
    // Saved on each write, so a change does not wait for a later flush; a loop of setters pays for
    // one save per call.
    prefs_->save();
}

const std::vector<std::pair<const char*, int32_t>>& App::plainKeys() {
    // These defaults repeat the ones in the XH_PLAIN_KEY lines below. Change both together, or
    // this list will disagree with what the getters return.
    static const std::vector<std::pair<const char*, int32_t>> keys = {
        {"has_agree", 0},         {"total_money", 200},    {"is_sound", 1},        {"first_game", 0},
        {"first_help", 0},        {"day_time", 0},         {"has_sign_normal", 0}, {"has_sign_video", 0},
        {"sign_normal_count", 0}, {"sign_video_count", 0}, {"game_gk_open", 0},
    };
    return keys;
}

// Makes a getter and setter pair whose name is also the stored key: XH_PLAIN_KEY(total_money, 200)
// reads readKey("total_money", 200). Renaming an accessor therefore loses touch with values
// already saved under the old name.
#define XH_PLAIN_KEY(name, def)     \
    int32_t App::name() {           \
        return readKey(#name, def); \
    }                               \
    void App::name(int32_t v) {     \
        writeKey(#name, v);         \
    }
XH_PLAIN_KEY(has_agree, 0)
XH_PLAIN_KEY(total_money, 200)
XH_PLAIN_KEY(is_sound, 1)
XH_PLAIN_KEY(first_game, 0)
XH_PLAIN_KEY(first_help, 0)
XH_PLAIN_KEY(day_time, 0)
XH_PLAIN_KEY(has_sign_normal, 0)
XH_PLAIN_KEY(has_sign_video, 0)
XH_PLAIN_KEY(sign_normal_count, 0)
XH_PLAIN_KEY(sign_video_count, 0)
XH_PLAIN_KEY(game_gk_open, 0)
#undef XH_PLAIN_KEY

int32_t App::getBaseValue(int32_t index) {
    std::string key = "value_game" + std::to_string(index);
    // A stored value wins even when it is 0, which is why hasKey() is asked instead of comparing
    // with a default. For index 3 the key is "value_game3"; if that is absent, the value table's
    // cell (1, 3) is used and nothing is written back.
    if (prefs_ && prefs_->hasKey(key)) return prefs_->getInt(key, 0);
    CsvManager* csv = CsvManager::Instance();
    return csv ? cellInt(csv->value_data, 1, index) : 0;
}

void App::setBaseValue(int32_t index, int32_t value) {
    writeKey("value_game" + std::to_string(index), value);
}
// An index never written reads as 0, here and in the skill level and completion getters below.
int32_t App::getValueUpLv(int32_t index) {
    return readKey("value_up_level" + std::to_string(index), 0);
}
void App::setValueUpLv(int32_t index, int32_t t_level) {
    writeKey("value_up_level" + std::to_string(index), t_level);
}
int32_t App::getSkillLevel(int32_t index) {
    return readKey("skill_level" + std::to_string(index), 0);
}
void App::setSkillLevel(int32_t index, int32_t value) {
    writeKey("skill_level" + std::to_string(index), value);
}
int32_t App::getGkComplete(int32_t index) {
    return readKey("gk_complete" + std::to_string(index), 0);
}
// UI_End::show() stores 1 here for a won battle whose index is below 100.
void App::setGkComplete(int32_t index, int32_t value) {
    writeKey("gk_complete" + std::to_string(index), value);
}

std::string App::getValueName(int32_t index) {
    CsvManager* csv = CsvManager::Instance();
    // Uses the same index as getBaseValue(), with 0 in place of 1 as the first cell argument, so
    // name and number belong to the same entry.
    return csv ? csv->value_data.cell(0, index) : std::string();
}

uint32_t App::shuffleSeed() {
    // Seeded from the world's generator so a seeded run shuffles the same way each time.
    if (App* app = Instance()) return app->world().random().next();
    // Reached only when no App exists; the order then differs from run to run even if the world is
    // seeded.
    return std::random_device{}();
}

}  // namespace xh
