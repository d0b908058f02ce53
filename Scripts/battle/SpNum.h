// The battle's floating numbers (damage) and texts (dodges, notices): one flat list on the
// number layer, drawn in one pass. Each label rises one unit in half a second and goes; a hit
// costs an entry in the list, not an object with a tween.
#pragma once
#include <string>
#include <vector>

#include "platform/render/Graphic.h"

namespace xh {

class SpNum : public Graphic {
public:
    // How each kind of label looks unless its style says otherwise (set in the scene).
    struct Look {
        Color color = Color::rgba(255, 255, 255, 255);
        float size = 0.4f;  // world units, before the label's scale
    };
    Look num, bigNum, str;

    // A number at pos (its start): type 0 white, 1 yellow "+n", 10 green "+n", 11 the look's
    // own colour; any other type shows no text. Scale 1.3.
    void addNum(Vec3 pos, int32_t t_num, int32_t type);
    // A big number: the big look's colour, scale 1.5.
    void addBigNum(Vec3 pos, int32_t t_num);

    // Where a label's ink lies around its position, world units, its shadow included: what
    // must stay clear of other labels for each to be read. `em` is the label's text size
    // (the look's size times the scale); labels of one em are of one kind and scale.
    struct Ink {
        float left = 0, right = 0, below = 0, above = 0;
        float em = 0;
        float width() const { return left + right; }
        float height() const { return below + above; }
    };
    Ink numInk(int32_t t_num, int32_t type) const;
    Ink bigNumInk(int32_t t_num) const;
    // The ink of `chars` digits or signs at text size `em`, as the game's font draws them.
    static Ink inkOf(size_t chars, float em);
    // A text: index 0 white, 1 yellow, others the look's colour. Scale 1.3.
    void addStr(Vec3 pos, const std::string& t_str, int32_t index);
    // Removes every label (the battle's clean-up).
    void clear();
    size_t count() const { return labels_.size() - head_; }

    // A label as it shows now: for tests and the automation.
    struct Shown {
        std::string text;
        Color color;
        Vec3 position;
        float scale;
        bool isText;
    };
    std::vector<Shown> shown() const;

    void update() override;
    void draw(DrawList& out) override;

private:
    enum class Kind : uint8_t { Blank, Number, Plus, Text };
    struct Label {
        Vec2 at;    // start, world
        float age;  // seconds, scaled time
        float scale;
        float size;
        Color color;
        int32_t value;  // the number, or the text's index in texts_
        Kind kind;
    };
    void add(Vec3 pos, Kind kind, int32_t value, Color color, float scale, float size);
    std::string textOf(const Label& l) const;
    Vec2 positionOf(const Label& l) const;

    // Labels in order of creation; all age alike, so the ones that are over form a prefix.
    std::vector<Label> labels_;
    size_t head_ = 0;
    std::vector<std::string> texts_;  // the few distinct notices
};

}  // namespace xh
