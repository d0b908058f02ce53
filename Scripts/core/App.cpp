// The profile accessors, the money and the battle context; start-up and the moves between
// screens are in Scripts/shell/AppScreens.cpp.
#include "Scripts/core/App.h"

#include <stdexcept>

#include "Scripts/core/CsvManager.h"
#include "Scripts/core/SkillKinds.h"
#include "platform/host/NativeHost.h"
#include "platform/prefs/PlayerPrefs.h"

namespace xh {

void App::resetBattleContext() {
    game_battle_index = 0;
    game_del_hp = game_get_money = 0;
    game_result = Result_type::Win;
    game_use_mp = game_add_mp = 0;
    base_hp_add = base_mp = base_use_mp = base_atk_add = base_def_add = base_shanbi = base_baoji = 0;
    can_make_skill = can_make_other = 0;
}

void App::awake() {
    SingletonBehaviour<App>::awake();
    if (Instance() != this) return;
    world().time().setTargetFrameRate(60);
    // Keeping the screen awake is the window driver's part (it disables the screen saver).
}

void App::start() {
    if (CsvManager* csv = CsvManager::Instance()) csv->init();
}

void App::callInitGameSDK() {
    if (NativeHost* h = host()) h->initGameSDK();
}

void App::AddMoney(int32_t num, const std::function<void()>& action) {
    // Summed wide: the setter keeps the balance in its range whatever was stored.
    total_money(static_cast<int32_t>(
        plainRange("total_money").clamp(static_cast<int64_t>(total_money()) + static_cast<int64_t>(num))));
    if (action) action();
}

void App::resetDay() {
    LocalDate today = world().clock().today();
    int32_t day = today.month * 30 + today.day;
    if (day == day_time()) return;
    ProfileAction reset;
    day_time(day);
    world().log().info("====== resetDay =====");
    has_sign_normal(0);
    has_sign_video(0);
}

namespace {

constexpr Range kValueRanges[App::kValueCount] = {
    {1, 1000000},  // life: a hero with none would fall at the first touch
    {0, 1000000},  // soul power
    {0, 1000000},  // attack (doubled by a critical hit)
    {0, 1000000},  // defence
    {0, 100},      // dodge, percent
    {0, 100},      // critical, percent
    {0, 1000},     // speed (movement stops growing at 60)
    {0, 1000000},  // soul power regained per second
};
constexpr Range kTrainingLevels{0, 100000};            // a chore lasts 10 s per level
constexpr Range kSkillLevels{0, kSkillLevelsOffered};  // levels learnt
constexpr Range kFlag{0, 1};

const std::vector<ProfileFamily> kFamilies = {
    {"value_game", App::kValueCount},
    {"value_up_level", App::kValueCount},
    {"skill_level", kSkillCount},
    {"gk_complete", 3},
};

std::string indexed(const char* prefix, int32_t index) {
    return prefix + std::to_string(index);
}

}  // namespace

Range App::valueRange(int32_t index) {
    return index >= 0 && index < kValueCount ? kValueRanges[index] : Range{INT32_MIN, INT32_MAX};
}

const std::vector<ProfileKey>& App::plainKeys() {
    static const std::vector<ProfileKey> keys = {
#define XH_PLAIN_ROW(name, def, lo, hi) {#name, def, {lo, hi}},
        XH_PLAIN_KEYS(XH_PLAIN_ROW)
#undef XH_PLAIN_ROW
    };
    return keys;
}

const std::vector<ProfileFamily>& App::profileFamilies() {
    return kFamilies;
}

Range App::plainRange(const char* key) {
    for (const ProfileKey& k : plainKeys())
        if (k.key == key) return k.range;
    return {INT32_MIN, INT32_MAX};
}

std::optional<ProfileKey> App::profileKey(const std::string& key) {
    for (const ProfileKey& k : plainKeys())
        if (k.key == key) return k;
    for (const ProfileFamily& f : kFamilies) {
        const std::string prefix = f.prefix;
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = key.substr(prefix.size());
        // The index in decimal without leading zeros: value_game06 is not value_game6.
        if (digits.size() > 2 || (digits.size() > 1 && digits[0] == '0') ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int32_t i = std::stoi(digits);
        if (i >= f.count) continue;
        if (prefix == "value_game") return ProfileKey{key, startValue(i), kValueRanges[i]};
        if (prefix == "value_up_level") return ProfileKey{key, 0, kTrainingLevels};
        if (prefix == "skill_level") return ProfileKey{key, 0, kSkillLevels};
        return ProfileKey{key, 0, kFlag};
    }
    return std::nullopt;
}

int32_t App::readProfile(const ProfileKey& key) {
    return readKey(key.key, key.def, key.range);
}

void App::writeProfile(const ProfileKey& key, int32_t v) {
    writeKey(key.key, v, key.range);
}

int32_t App::readKey(const std::string& key, int32_t def, Range range) {
    App* app = Instance();
    if (app)
        if (auto it = app->unsaved_.find(key); it != app->unsaved_.end()) return it->second;
    PlayerPrefs::IntRead stored;
    try {
        if (PlayerPrefs* prefs = app ? app->prefs_ : nullptr) stored = prefs->readInt(key);
    } catch (const PrefsError& e) {
        if (!app) throw;
        app->world().log().info(std::string("profile: ") + e.what() + "; reading " + key + " as its default");
    }
    using As = PlayerPrefs::IntRead::As;
    if (stored.as == As::Absent) return def;
    if (stored.as == As::Int && range.contains(stored.value)) return static_cast<int32_t>(stored.value);
    // An old or edited profile: play on with the nearest sound value, and say so once. The
    // stored row stays as it is until the game writes the key.
    const bool readable = stored.as != As::Unreadable;
    const int32_t v = readable ? range.clamp(stored.value) : def;
    if (!app) return v;
    auto [seen, added] = app->reportedKeys_.try_emplace(key, stored.stored);
    if (added || seen->second != stored.stored) {
        seen->second = stored.stored;
        const std::string limits = std::to_string(range.lo) + ".." + std::to_string(range.hi);
        std::string line = "profile: " + key;
        if (stored.as == As::Int)
            line += " = " + std::to_string(stored.value) + " is outside " + limits + ", read as " + std::to_string(v);
        else if (readable)
            line += " holds " + stored.stored + ", not a whole number in " + limits + ", read as " + std::to_string(v);
        else
            line += " holds " + stored.stored + ", not a number, read as the default " + std::to_string(v);
        app->world().log().info(line);
    }
    return v;
}

void App::writeKey(const std::string& key, int32_t v, Range range) {
    App* app = Instance();
    if (!app || !app->prefs_) return;
    app->unsaved_[key] = range.clamp(v);
    if (app->openActions_ == 0) app->flushProfile();
}

App::ProfileAction::ProfileAction() : app_(Instance()) {
    if (app_) ++app_->openActions_;
}

App::ProfileAction::~ProfileAction() {
    if (!app_ || --app_->openActions_ > 0) return;
    if (app_->prefs_ && !app_->unsaved_.empty()) app_->flushProfile();
}

namespace {
const char* inWords(PrefsCause cause) {
    switch (cause) {
        case PrefsCause::DiskFull:
            return "磁盘已满";
        case PrefsCause::ReadOnly:
            return "存档文件或其文件夹为只读";
        case PrefsCause::InUse:
            return "存档正被其他程序占用";
        default:
            return "磁盘出错";
    }
}
}  // namespace

bool App::flushProfile() {
    // A store that fails mid-game must not end it: the progress stays in memory, the player
    // is told once, and every later change tries the store again with everything unsaved.
    // One transaction for everything waiting: an action's writes land together or not at all.
    try {
        PlayerPrefs::Transaction tx(*prefs_);
        for (const auto& [key, v] : unsaved_) prefs_->setInt(key, v);
        tx.commit();
        unsaved_.clear();
    } catch (const PrefsError& e) {
        world().log().info(std::string("profile: ") + e.what() + "; playing on from memory");
        if (!storeFailing_)
            showNotice(std::string("存档失败：") + inWords(e.cause()) + "。进度暂存在内存中，下次变动时会再次保存。");
        storeFailing_ = true;
        return false;
    }
    if (storeFailing_) world().log().info("profile: saved again");
    storeFailing_ = false;
    return true;
}

int32_t App::startValue(int32_t index) {
    CsvManager* csv = CsvManager::Instance();
    if (!csv || index < 0 || index >= csv->value_data.rows()) return valueRange(index).clamp(0);
    return cellInt(csv->value_data, 1, index);
}

#define XH_PLAIN_DEFINE(name, def, lo, hi)    \
    int32_t App::name() {                     \
        return readKey(#name, def, {lo, hi}); \
    }                                         \
    void App::name(int32_t v) {               \
        writeKey(#name, v, {lo, hi});         \
    }
XH_PLAIN_KEYS(XH_PLAIN_DEFINE)
#undef XH_PLAIN_DEFINE

int32_t App::getBaseValue(int32_t index) {
    return readKey(indexed("value_game", index), startValue(index), valueRange(index));
}
void App::setBaseValue(int32_t index, int32_t value) {
    writeKey(indexed("value_game", index), value, valueRange(index));
}
int32_t App::getValueUpLv(int32_t index) {
    return readKey(indexed("value_up_level", index), 0, kTrainingLevels);
}
void App::setValueUpLv(int32_t index, int32_t t_level) {
    writeKey(indexed("value_up_level", index), t_level, kTrainingLevels);
}
int32_t App::getSkillLevel(int32_t index) {
    return readKey(indexed("skill_level", index), 0, kSkillLevels);
}
void App::setSkillLevel(int32_t index, int32_t value) {
    writeKey(indexed("skill_level", index), value, kSkillLevels);
}
int32_t App::getGkComplete(int32_t index) {
    return readKey(indexed("gk_complete", index), 0, kFlag);
}
void App::setGkComplete(int32_t index, int32_t value) {
    writeKey(indexed("gk_complete", index), value, kFlag);
}

std::string App::getValueName(int32_t index) {
    CsvManager* csv = CsvManager::Instance();
    return csv ? csv->value_data.cell(0, index) : std::string();
}

uint32_t App::shuffleSeed() {
    // Seeded from the world's generator so a seeded run shuffles the same way each time.
    // Without a scene there is no seeded generator, and an unseeded draw would make a run
    // unrepeatable: a caller outside a scene is a wiring fault.
    App* app = Instance();
    if (!app) throw std::logic_error("RandomSortList used with no App in the scene");
    return app->world().random().next();
}

}  // namespace xh
