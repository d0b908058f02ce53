// The application singleton: start-up, the screen registry, the battle in progress (static
// context), and every access to the player's profile.
//
// Glossary of the game layer. The game's own names are kept (scripts and recordings name the
// handlers by them); they are pinyin or Chinese, glossed here once:
//   Screens  UI_Cover title (开始游戏) · Logo the agreement · UI_Main the hub · UI_DaDian 大殿 the
//            hall (the master's dialogue, the level list; ImgGK a level button, gk = 关卡 level) ·
//            UI_XiaShan 下山 down the mountain (news moves the story on) · UI_Lian 练功房 the
//            practice room · UI_ValueUp 魂技所 the chores (BtnValueUp one chore) · UI_Equip 装备
//            equipment · UI_Role 属性 the values · UI_Skill 招式 the skills (ImgSkill one skill) ·
//            UI_TS 提示 the notice popup (ts = 提示) · UI_Video the rewarded-video dialog · UI_Help
//            入门须知 first help · UI_Teach 战斗指南 the battle guide · UI_Settings 设置 settings ·
//            UI_Game the battle · UI_Pause 暂停 pause · UI_Relive 复活 the revival offer · UI_End
//            the result (胜利 / 败北) · UI_Change the fade between screens.
//   Values   (value_game0..7) 生命 life, 魂力 soul power (hun), 攻击 attack (atk), 防御 defence
//            (def), 闪避 dodge (shanbi), 暴击 critical hit, 速度 speed, 魂力恢复 soul recovery;
//            元宝 the currency (money).
//   Skills   (skill_level0..8) 分影 split shot, 刀阵 blade ring (EfxDaoZhen), 爆炎 blast (EfxBomb),
//            追魂镖 seeking darts, 八方刃 eight-way blades, 天雷 thunder (EfxLuoLei, luolei = 落雷
//            falling thunder), 锁魂 soul lock (EfxSuo, suo = 锁 lock; SpArea its slowing zone), 穿云
//            piercing arrow, 凝魂 soul thrift (cheaper attacks). addSkill1_efx … are their casts; the
//            skills are one table, SkillKinds.h.
//   Battle   SpRole the hero (role) · EnemyGame an enemy, chongji = 冲击 a charger's dash · wudi =
//            无敌 invulnerable · relive = 复活 revival · SpItem a pickup (a coin) · RoleGetWide the
//            hero's pickup range · SpNum the floating numbers · Efx a one-shot effect · BulletGame
//            a projectile · brindle / bdl the plain attack's shot.
//
// How the game layer hangs together. Scripts/ is in folders by role, bottom up as
// tools/layers.txt lists them (`make lint` fails on an include that runs up that order):
//   core     this header, the data tables, the settings' keys: what every other part reads
//   battle   the battle controller UI_Game and everything on its field (hero, enemies,
//            projectiles, effects, pickups, labels)
//   screens  every menu and overlay screen, their list entries, the advertisements
//   shell    App's side that knows the screens (AppScreens.cpp)
// A screen may call another screen or the battle directly (it includes their headers). The
// core and the battle know the screens only as the forward declarations of the registry
// below, and ask for them through App's few moves between screens (init, startGame,
// resultGame, showNotice, showBattleGuide, showRelive, showPause), which are defined in the
// shell. The battle context stays in App's static fields, read and written from anywhere.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "_All/Scripts/SingletonBehaviour.h"
#include "platform/core/Random.h"

namespace xh {

class PlayerPrefs;
class NativeHost;
class AudioSource;
class FollowCamera;

// The full-screen layers, in the order of App's fields: class, field. The registry proper runs
// from ui_main to ui_help; with the title, the agreement screen and the loading overlay (a bare
// object, below) they are every full-screen layer. Everything that lists screens reads this.
#define XH_APP_SCREENS(X)       \
    X(UI_Cover, ui_cover)       \
    X(UI_Main, ui_main)         \
    X(UI_Role, ui_role)         \
    X(UI_ValueUp, ui_value_up)  \
    X(UI_Equip, ui_equip)       \
    X(UI_XiaShan, ui_xiashan)   \
    X(UI_DaDian, ui_dadian)     \
    X(UI_Video, ui_video)       \
    X(UI_TS, ui_ts)             \
    X(UI_Lian, ui_lian)         \
    X(UI_Skill, ui_skill)       \
    X(UI_Game, ui_game)         \
    X(UI_Change, ui_change)     \
    X(UI_End, ui_end)           \
    X(UI_Relive, ui_relive)     \
    X(UI_Pause, ui_pause)       \
    X(UI_Teach, ui_teach)       \
    X(UI_Help, ui_help)         \
    X(UI_Settings, ui_settings) \
    X(Logo, ui_logo)

// The plain profile keys: key (also the accessor's name), default, lowest and highest value a
// read gives. A stored value outside is read as the nearest limit (logged once per key). The
// story stage takes any value: past its chapters (1-3), every other one is the story's end.
// The practice bests are the longest practice battle in whole seconds and the most enemies
// defeated in one (each its own best).
#define XH_PLAIN_KEYS(X)                         \
    X(has_agree, 0, 0, 1)                        \
    X(total_money, 200, -1000000000, 1000000000) \
    X(is_sound, 1, 0, 1)                         \
    X(first_game, 0, 0, 1)                       \
    X(first_help, 0, 0, 1)                       \
    X(day_time, 0, 0, 12 * 30 + 31)              \
    X(has_sign_normal, 0, 0, 1)                  \
    X(has_sign_video, 0, 0, 1)                   \
    X(sign_normal_count, 0, 0, 1000000)          \
    X(sign_video_count, 0, 0, 1000000)           \
    X(practice_best_seconds, 0, 0, 1000000)      \
    X(practice_best_kills, 0, 0, 1000000000)     \
    X(game_gk_open, 0, INT32_MIN, INT32_MAX)     \
    X(music_volume, 100, 0, 100)                 \
    X(effects_volume, 100, 0, 100)               \
    X(auto_attack, 0, 0, 1)                      \
    X(screen_shake, 1, 0, 1)                     \
    X(flashes, 1, 0, 1)                          \
    X(fullscreen, 0, 0, 1)                       \
    X(key_attack, 'x', 0, 1999)                  \
    X(key_pause, 0, 0, 1999)                     \
    X(key_up, 'w', 0, 1999)                      \
    X(key_down, 's', 0, 1999)                    \
    X(key_left, 'a', 0, 1999)                    \
    X(key_right, 'd', 0, 1999)                   \
    X(stick_fixed, 0, 0, 1)                      \
    X(stick_size, 100, 60, 200)                  \
    X(stick_dead_zone, 8, 0, 50)                 \
    X(left_handed, 0, 0, 1)

#define XH_DECLARE_CLASS(T, field) class T;
XH_APP_SCREENS(XH_DECLARE_CLASS)
#undef XH_DECLARE_CLASS

// Both ends included.
struct Range {
    int32_t lo = 0, hi = 0;
    bool contains(int64_t v) const { return v >= lo && v <= hi; }
    int32_t clamp(int64_t v) const { return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v); }
};

// One profile key with its default and range.
struct ProfileKey {
    std::string key;
    int32_t def = 0;
    Range range;
};

// An indexed key family: prefix + index in decimal (skill_level2), indexes 0 to count - 1.
struct ProfileFamily {
    const char* prefix;
    int32_t count;
};

class App : public SingletonBehaviour<App> {
public:
    enum class Result_type : int32_t { Win = 0, Lose = 1, Count = 2 };
    static constexpr int32_t SIGN_MAX = 5;

    // Set in the scene.
    bool is_debug = false;
#define XH_SCREEN_FIELD(T, field) Ref<T> field;
    XH_APP_SCREENS(XH_SCREEN_FIELD)
#undef XH_SCREEN_FIELD
    Ref<GameObject> ui_load;
    Ref<AudioSource> as_main;
    Ref<AudioSource> as_battle;
    Ref<AudioSource> as_get_money;
    Ref<AudioSource> as_atk;
    Ref<FollowCamera> cv_camera;
    Ref<GameObject> cConfiner;  // carries the polygon that bounds the follow camera
    // cConfiner is the battle's to set when it shows a map.
    void checkWiring(Wiring& w) const override;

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

    // The moves between screens, for the core and the battle (they cannot include a screen's
    // header); defined in Scripts/shell/AppScreens.cpp.
    // Start-up once the tables are loaded: every layer hidden, the title, and the agreement
    // over it on a first run (else the host's SDK starts).
    void init();
    // Opens the battle stored in game_battle_index over the hidden title, hub and hall.
    void startGame();
    // Stores the battle's result and opens the result screen.
    void resultGame(Result_type index);
    // A message to the player in the notice popup (none without one wired).
    void showNotice(const std::string& text);
    // At a battle's start: the battle guide hidden, and opened over the battle on the first.
    void showBattleGuide();
    // The revival offer, once the hero has fallen.
    void showRelive();
    // The pause screen.
    void showPause();

    // Money: negative num pays. The callback runs after the new balance is stored (within a
    // ProfileAction: once it is set, and it is stored with the action's other writes).
    void AddMoney(int32_t num, const std::function<void()>& action = {});
    void resetDay();

    // The profile writes of one player action (a purchase: the coins and what they buy; a
    // chore's reward: the value and its level), stored whole or not at all. While one is open
    // the setters' writes wait in memory, where reads already see them, and they go to the
    // store in one transaction when the outermost open action ends. Open one on the stack
    // around the action's writes.
    class ProfileAction {
    public:
        ProfileAction();
        ~ProfileAction();
        ProfileAction(const ProfileAction&) = delete;
        ProfileAction& operator=(const ProfileAction&) = delete;

    private:
        App* app_;
    };

    // Profile: one property per plain key; each setter writes through at once, or with the
    // rest of the ProfileAction open around it.
#define XH_PLAIN_ACCESSORS(name, def, lo, hi) \
    static int32_t name();                    \
    static void name(int32_t v);
    XH_PLAIN_KEYS(XH_PLAIN_ACCESSORS)
#undef XH_PLAIN_ACCESSORS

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
        return RandomSortList(list, shuffleSeed());
    }
    // The same, seeded from a given world's generator (for callers that know their world).
    template <class T>
    static std::vector<T> RandomSortList(const std::vector<T>& list, Random& source) {
        return RandomSortList(list, source.next());
    }
    template <class T>
    static std::vector<T> RandomSortList(const std::vector<T>& list, uint32_t seed) {
        Random gen(seed);
        std::vector<T> result;
        result.reserve(list.size());
        for (const T& item : list) {
            int at = gen.range(0, static_cast<int>(result.size()) + 1);
            result.insert(result.begin() + at, item);
        }
        return result;
    }

    // The store and the host the profile and start-up use: the scene hands them to the App it
    // builds. Read through the running App, so without one there is no store (reads give the
    // defaults, writes go nowhere) and no host.
    void usePrefs(PlayerPrefs* prefs) {
        prefs_ = prefs;
    }
    void useHost(NativeHost* host) {
        host_ = host;
    }
    static PlayerPrefs* prefs() {
        const App* app = Instance();
        return app ? app->prefs_ : nullptr;
    }
    static NativeHost* host() {
        const App* app = Instance();
        return app ? app->host_ : nullptr;
    }
    // Asks the host to start its advertising SDK; failures are the host's to swallow.
    static void callInitGameSDK();

    // Every full-screen layer by field name, in field order, ui_load last (defined with the
    // screens, in the shell, as checkWiring is).
    std::vector<std::pair<std::string, GameObject*>> screens() const;

    // The hero's values (value indexes 0 to 7) and the range each is read in.
    static constexpr int32_t kValueCount = 8;
    static Range valueRange(int32_t index);
    // The plain keys, in table order.
    static const std::vector<ProfileKey>& plainKeys();
    // The indexed families: value_game, value_up_level, skill_level, gk_complete.
    static const std::vector<ProfileFamily>& profileFamilies();
    // Any profile key, plain or indexed, with its default (value_game's from the value table)
    // and range; none for a key the profile does not have.
    static std::optional<ProfileKey> profileKey(const std::string& key);
    // Reads or writes any key profileKey knows, through the same checks as the accessors.
    static int32_t readProfile(const ProfileKey& key);
    static void writeProfile(const ProfileKey& key, int32_t v);

private:
    static int32_t readKey(const std::string& key, int32_t def, Range range);
    static void writeKey(const std::string& key, int32_t v, Range range);
    static uint32_t shuffleSeed();
    static Range plainRange(const char* key);
    // The value table's starting amount of value `index`.
    static int32_t startValue(int32_t index);
    // Writes the store could not take yet, retried at every change; reads see them meanwhile.
    bool flushProfile();
    std::map<std::string, int32_t> unsaved_;
    bool storeFailing_ = false;
    int openActions_ = 0;  // ProfileActions open: writes wait until the last one ends
    // Keys whose stored value could not be read as it is, with the stored value last logged
    // for each (in words).
    std::map<std::string, std::string> reportedKeys_;
    PlayerPrefs* prefs_ = nullptr;
    NativeHost* host_ = nullptr;
};

}  // namespace xh
