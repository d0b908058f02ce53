/*
 * Keeps floating labels as plain entries: the add methods append one with its colour and size
 * settled, update ages them and drops those that are over, and draw and shown work out text and
 * height from each entry. Labels before head_ are finished and skipped until they are erased. The
 * ink methods measure with the same text and scales, so callers can space labels before adding
 * them.
 */
#include "Scripts/battle/SpNum.h"

#include <algorithm>
#include <numeric>

#include "platform/core/World.h"

namespace xh {

namespace {

constexpr float kRise = 1;         // units
constexpr float kLifetime = 0.5f;  // seconds, as a linear move of the label
// Summed float steps may end just short of the lifetime; an age of 0.499995 already counts as
// over.
constexpr float kEndSlack = 1e-5f;
constexpr Color kWhite = Color::rgba(255, 255, 255, 255);
constexpr Color kYellow = Color::rgba(255, 255, 0, 255);
constexpr Color kGreen = Color::rgba(0, 255, 0, 255);
constexpr float kNumScale = 1.3f, kBigScale = 1.5f;
constexpr float kShadow = 0.08f;  // of the text size, right and down

// The battle's font (WenQuanYi Micro Hei) sets digits and "+" 0.55 em apart, their ink 0.73 em
// tall standing on the baseline; a line drawn centred on a point has that ink from 0.28 em
// above the point to 0.45 em below it.
constexpr float kGlyphAdvance = 0.55f, kInkAbove = 0.28f, kInkBelow = 0.45f;

std::string numberText(int32_t t_num, bool plus) {
    return plus ? "+" + std::to_string(t_num) : std::to_string(t_num);
}

}  // namespace

SpNum::Ink SpNum::inkOf(size_t chars, float em) {
    // Three characters at em 1 are 1.65 wide, so half is 0.825; the shadow adds 0.08 on the right
    // and below.
    const float half = 0.5f * kGlyphAdvance * em * static_cast<float>(chars);
    return {half, half + kShadow * em, (kInkBelow + kShadow) * em, kInkAbove * em, em};
}

SpNum::Ink SpNum::numInk(int32_t t_num, int32_t type) const {
    // Other types become Blank labels that draw nothing, so they take no room.
    if (type != 0 && type != 1 && type != 10 && type != 11) return {};
    return inkOf(numberText(t_num, type == 1 || type == 10).size(), num.size * kNumScale);
}

SpNum::Ink SpNum::bigNumInk(int32_t t_num) const {
    return inkOf(numberText(t_num, false).size(), bigNum.size * kBigScale);
}

void SpNum::add(Vec3 pos, Kind kind, int32_t value, Color color, float scale, float size) {
    labels_.push_back({pos.xy(), 0, scale, size, color, value, kind});
}

void SpNum::addNum(Vec3 pos, int32_t t_num, int32_t type) {
    switch (type) {
        case 0:
            add(pos, Kind::Number, t_num, kWhite, kNumScale, num.size);
            break;
        case 1:
            add(pos, Kind::Plus, t_num, kYellow, kNumScale, num.size);
            break;
        case 10:
            add(pos, Kind::Plus, t_num, kGreen, kNumScale, num.size);
            break;
        case 11:
            add(pos, Kind::Number, t_num, num.color, kNumScale, num.size);
            break;
        default:
            add(pos, Kind::Blank, t_num, num.color, kNumScale, num.size);
            break;
    }
}

void SpNum::addBigNum(Vec3 pos, int32_t t_num) {
    add(pos, Kind::Number, t_num, bigNum.color, kBigScale, bigNum.size);
}

void SpNum::addStr(Vec3 pos, const std::string& t_str, int32_t index) {
    auto it = std::find(texts_.begin(), texts_.end(), t_str);
    // Each distinct text is stored once and labels hold its index. clear leaves texts_ alone, and
    // insert returns a valid iterator even when the vector has moved.
    if (it == texts_.end()) it = texts_.insert(texts_.end(), t_str);
    Color c = index == 0 ? kWhite : index == 1 ? kYellow : str.color;
    add(pos, Kind::Text, static_cast<int32_t>(it - texts_.begin()), c, 1.3f, str.size);
}

void SpNum::clear() {
    labels_.clear();
    head_ = 0;
}

std::string SpNum::textOf(const Label& l) const {
    switch (l.kind) {
        case Kind::Number:
        case Kind::Plus:
            return numberText(l.value, l.kind == Kind::Plus);
        case Kind::Text:
            return texts_[static_cast<size_t>(l.value)];
        case Kind::Blank:
            break;
    }
    return {};
}

Vec2 SpNum::positionOf(const Label& l) const {
    // Halfway, at 0.25 s, a label stands 0.5 above its start; the clamp stops it at one unit.
    return l.at + Vec2{0, kRise * std::min(l.age / kLifetime, 1.0f)};
}

std::vector<SpNum::Shown> SpNum::shown() const {
    std::vector<Shown> out;
    for (size_t i = head_; i < labels_.size(); ++i) {
        const Label& l = labels_[i];
        Vec2 p = positionOf(l);
        out.push_back({textOf(l), l.color, {p.x, p.y, 0}, l.scale, l.kind == Kind::Text});
    }
    return out;
}

void SpNum::update() {
    const float dt = world().time().deltaTime();
    // All live labels gain the same dt, so the oldest end first and the scan below can stop at the
    // first one still alive.
    for (size_t i = head_; i < labels_.size(); ++i) labels_[i].age += dt;
    while (head_ < labels_.size() && labels_[head_].age + kEndSlack >= kLifetime) ++head_;
    if (head_ == labels_.size()) {
        clear();
    } else if (head_ > 256 && head_ * 2 > labels_.size()) {
        // Erasing moves every live label, so it waits until over 256 are finished and they
        // outnumber the live ones: of 600 labels, at 301 rather than 300.
        labels_.erase(labels_.begin(), labels_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
}

void SpNum::draw(DrawList& out) {
    // Higher labels first, so the lower ones stand in front as the actors do.
    std::vector<size_t> order(labels_.size() - head_);
    std::iota(order.begin(), order.end(), head_);
    // Stable, so labels at the same height keep their order of creation and do not swap between
    // frames.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return positionOf(labels_[a]).y > positionOf(labels_[b]).y; });
    for (size_t i : order) {
        const Label& l = labels_[i];
        if (l.kind == Kind::Blank) continue;
        std::string s = textOf(l);
        Vec2 p = positionOf(l);
        Affine m;
        m.a = m.d = l.scale;
        m.tx = p.x;
        m.ty = p.y;
        // Replaces the transform rather than adding to it, since label positions are already in
        // world units.
        out.setTransform(m);
        float o = l.size * kShadow;
        // The shadow goes first so the text covers it, and it takes the label's alpha to match its
        // opacity.
        out.text(s, {o, -o}, l.size, Color::rgba(20, 12, 8, l.color.a));
        out.text(s, {0, 0}, l.size, l.color);
    }
}

}  // namespace xh
