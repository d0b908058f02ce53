// Rigs: a skeleton of bones drawn as simple shapes, and the named clips that move it.
// Loaded from assets/rigs/NAME.json:
//
// {
//   "bones": [                                   // a parent is always listed before its children
//     { "name": "root" },
//     { "name": "body", "parent": "root", "x": 0, "y": 0.2, "rotation": 90, "length": 0.6,
//       "shape": "capsule", "size": [0.6, 0.3], "color": "#3060C0FF", "order": 1 },
//     { "name": "head", "parent": "body", "x": 0.7, "shape": "circle", "radius": 0.2,
//       "offset": [0, 0], "order": 2 },
//     { "name": "flag", "parent": "root", "shape": "poly", "points": [[0,0],[0.3,0.1],[0,0.2]] }
//   ],
//   "clips": {
//     "dj": { "duration": 1.0, "loop": true,
//             "tracks": { "body": { "rotate":    [[0, 0], [0.5, 10], [1, 0]],
//                                   "translate": [[0, 0, 0], [0.5, 0, 0.05]],
//                                   "scale":     [[0, 1, 1], [0.5, 1.1, 0.9]],
//                                   "color":     [[0, "#FFFFFFFF"], [0.5, "#FF0000FF"]],
//                                   "alpha":     [[0, 1], [1, 0]] } },
//             "events": [[0.4, "hit"]] }
//   }
// }
//
// Bones: x, y (joint in the parent's space), rotation (degrees, counter-clockwise) and length
// (along the bone's +x) default to 0. The shape is drawn in the bone's space:
//   "box"     size [w, h], centred on offset
//   "circle"  radius, centred on offset
//   "capsule" size [w, h]: a w-long bar along +x with round ends of diameter h, centred on offset
//   "poly"    points [[x, y], ...] in bone space (offset does not apply); convex or star-shaped
//   none      (no "shape") the bone only carries its children
// offset defaults to the middle of the bone [length / 2, 0]. color is "#RRGGBBAA" or "#RRGGBB"
// (default white). Bones are drawn by ascending "order" (default: their place in the list);
// equal orders keep list order.
//
// Clips: duration in seconds (default: the last key's time), loop (default false), tracks by
// bone name. Keys are [time, value...]: rotate adds degrees to the bone's rotation, translate
// adds to its position, scale multiplies (from 1, 1), color replaces its colour, alpha
// multiplies its alpha. Values are interpolated linearly between keys (rotation too, without
// wrapping: 350 -> 10 turns back through 180) and hold before the first and after the last
// key. events [[time, "name"], ...] are optional.
//
// Numbers are range-checked before use: times and durations 0 to 3600 s, radii 0 to 1e6,
// orders and every other number within +-1e6.
//
// Anything missing or malformed throws AssetError naming the file and the JSON path.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/anim/AssetError.h"
#include "platform/core/Math.h"
#include "platform/render/Renderer.h"

namespace xh {

enum class BoneShape { None, Box, Circle, Capsule, Poly };

struct Bone {
    std::string name;
    int parent = -1;  // index of the parent (always lower than this bone's), -1 for a root
    Vec2 position;
    float rotation = 0;
    float length = 0;
    BoneShape shape = BoneShape::None;
    Vec2 offset;
    Vec2 size;
    float radius = 0;
    std::vector<Vec2> points;
    Color color;
    int order = 0;
};

// A bone's placement relative to its parent at one moment of a clip.
struct BonePose {
    Vec2 position;
    float rotation = 0;
    Vec2 scale{1, 1};
    Color color;
};

template <class V>
struct Key {
    float t = 0;
    V v{};
};

struct BoneTrack {
    int bone = -1;
    std::vector<Key<float>> rotate;
    std::vector<Key<Vec2>> translate;
    std::vector<Key<Vec2>> scale;
    std::vector<Key<Color>> color;
    std::vector<Key<float>> alpha;
};

struct ClipEvent {
    float time = 0;
    std::string name;
};

struct Rig;

struct Clip {
    std::string name;
    float duration = 0;
    bool loop = false;
    std::vector<BoneTrack> tracks;
    std::vector<ClipEvent> events;  // in time order

    // The rig's setup pose moved by this clip at time t (held at the ends outside 0..duration).
    void sample(const Rig& rig, float t, std::vector<BonePose>& pose) const;
};

struct Rig {
    std::string name;    // file name without folder and ".json"
    std::string source;  // where it was read from, for messages
    std::vector<Bone> bones;
    std::vector<int> drawOrder;  // bone indices, back to front
    std::unordered_map<std::string, Clip> clips;

    int boneIndex(std::string_view boneName) const;  // -1 if there is none
    const Clip* clip(const std::string& clipName) const;
    // Throws AssetError naming the rig and the first of these clips it does not have.
    void requireClips(std::initializer_list<std::string_view> names) const;
    void setupPose(std::vector<BonePose>& pose) const;

    // source names the text in error messages (normally its path); the rig is named after it.
    static Rig parse(const std::string& jsonText, const std::string& source);
    static Rig loadFile(const std::string& path);
};

}  // namespace xh
