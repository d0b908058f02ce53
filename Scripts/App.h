// The application singleton: start-up, the screen registry, the battle in progress (static
// context), and every access to the player's profile.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "_All/Scripts/SingletonBehaviour.h"
#include "platform/core/Random.h"

namespace xh {

class PlayerPrefs;
class NativeHost;
class AudioSource;
class FollowCamera;
class UI_Cover;
class UI_Main;
class UI_Role;
class UI_ValueUp;
class UI_Equip;
class UI_XiaShan;
class UI_DaDian;
class UI_Video;
class UI_TS;
class UI_Lian;
class UI_Skill;
class UI_Game;
class UI_Change;
class UI_End;
class UI_Relive;
class UI_Pause;
class UI_Teach;
class UI_Help;
class Logo;

class App : public SingletonBehaviour<App> {
public:
    enum class Result_type : int32_t { Win = 0, Lose = 1, Count = 2 };
    static constexpr int32_t SIGN_MAX = 5;

    // Set in the scene.
    bool is_debug = false;
    Ref<UI_Cover> ui_cover;
    Ref<UI_Main> ui_main;
    Ref<UI_Role> ui_role;
    Ref<UI_ValueUp> ui_value_up;
    Ref<UI_Equip> ui_equip;
    Ref<UI_XiaShan> ui_xiashan;
    Ref<UI_DaDian> ui_dadian;
    Ref<UI_Video> ui_video;
    Ref<UI_TS> ui_ts;
    Ref<UI_Lian> ui_lian;
    Ref<UI_Skill> ui_skill;
    Ref<UI_Game> ui_game;
    Ref<UI_Change> ui_change;
    Ref<UI_End> ui_end;
    Ref<UI_Relive> ui_relive;
    Ref<UI_Pause> ui_pause;
    Ref<UI_Teach> ui_teach;
    Ref<UI_Help> ui_help;
    Ref<Logo> ui_logo;
    Ref<GameObject> ui_load;
    Ref<AudioSource> as_main;
    Ref<AudioSource> as_battle;
    Ref<AudioSource> as_get_money;
    Ref<AudioSource> as_atk;
    Ref<FollowCamera> cv_camera;
    Ref<GameObject> cConfiner;  // carries the polygon that bounds the follow camera

    // The battle in progress; lives for the run, never stored.
    static inline int32_t game_battle_index = 0;
    static inline int32_t game_del_hp = 0;
    static inline int32_t game_get_money = 0;
    static inline Result_type game_result = Result_type::Win;
    static inline int32_t game_use_mp = 0;
    static inline int32_t game_add_mp = 0;
    static inline int32_t base_hp_add = 0;
    static inline int32_t base_mp = 0;
    static inline int32_t base_use_mp = 0;
    static inline int32_t base_atk_add = 0;
    static inline int32_t base_def_add = 0;
    static inline int32_t base_shanbi = 0;
    static inline int32_t base_baoji = 0;
    static inline int32_t can_make_skill = 0;
    static inline int32_t can_make_other = 0;
    // Puts the battle context back to its start-of-run values (tests build many worlds).
    static void resetBattleContext();

    void awake() override;
    void start() override;

    void init();
    void startGame();
    void resultGame(Result_type index);

    // Money: negative num pays. The callback runs after the new balance is stored.
    void AddMoney(int32_t num, const std::function<void()>& action = {});
    void resetDay();

    // Profile: one property per key; each setter writes through at once.
    static int32_t has_agree();
    static void has_agree(int32_t v);
    static int32_t total_money();
    static void total_money(int32_t v);
    static int32_t is_sound();
    static void is_sound(int32_t v);
    static int32_t first_game();
    static void first_game(int32_t v);
    static int32_t first_help();
    static void first_help(int32_t v);
    static int32_t day_time();
    static void day_time(int32_t v);
    static int32_t has_sign_normal();
    static void has_sign_normal(int32_t v);
    static int32_t has_sign_video();
    static void has_sign_video(int32_t v);
    static int32_t sign_normal_count();
    static void sign_normal_count(int32_t v);
    static int32_t sign_video_count();
    static void sign_video_count(int32_t v);
    static int32_t game_gk_open();
    static void game_gk_open(int32_t v);

    static int32_t getBaseValue(int32_t index);
    static void setBaseValue(int32_t index, int32_t value);
    static int32_t getValueUpLv(int32_t index);
    static void setValueUpLv(int32_t index, int32_t t_level);
    static int32_t getSkillLevel(int32_t index);
    static void setSkillLevel(int32_t index, int32_t value);
    static int32_t getGkComplete(int32_t index);
    static void setGkComplete(int32_t index, int32_t value);
    static std::string getValueName(int32_t index);

    // A new list with the elements in uniformly random order; the input is left alone.
    template <class T>
    static std::vector<T> RandomSortList(const std::vector<T>& list) {
        Random gen(shuffleSeed());
        std::vector<T> result;
        result.reserve(list.size());
        for (const T& item : list) {
            int at = gen.range(0, static_cast<int>(result.size()) + 1);
            result.insert(result.begin() + at, item);
        }
        return result;
    }

    // The store and the host the profile and start-up use (set by the scene before start).
    static void usePrefs(PlayerPrefs* prefs) { prefs_ = prefs; }
    static PlayerPrefs* prefs() { return prefs_; }
    static void useHost(NativeHost* host) { host_ = host; }
    static NativeHost* host() { return host_; }
    // Asks the host to start its advertising SDK; failures are the host's to swallow.
    static void callInitGameSDK();
    // The plain keys with their defaults, in table order (the automation interface lists them).
    static const std::vector<std::pair<const char*, int32_t>>& plainKeys();

private:
    static int32_t readKey(const std::string& key, int32_t def);
    static void writeKey(const std::string& key, int32_t v);
    static uint32_t shuffleSeed();
    static inline PlayerPrefs* prefs_ = nullptr;
    static inline NativeHost* host_ = nullptr;
};

}  // namespace xh
