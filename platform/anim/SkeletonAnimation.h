// Plays a rig's clips and draws its bones as shapes.
//   auto* anim = go->addComponent<SkeletonAnimation>();
//   anim->setRig(rigs.get("hero"));
//   anim->onComplete.push_back([](const std::string& clip) { ... });
//   anim->play("gj");          // the clip's own loop flag
//   anim->play("xz", true);
//
// Clips advance in update() by the frame's scaled time times timeScale, so a world time scale
// of 0 (or timeScale = 0) holds the pose. A non-looping clip fires "complete" once when it
// reaches its end and then holds its last pose; a looping clip fires it at every loop end,
// however many ends one frame spans. Clip events fire in time order before the end's
// complete. play() always starts the clip from its beginning; playing a name the rig does not
// have (or with no rig) changes nothing and returns false.
//
// Listeners may play another clip, change listeners or destroy the object: the rest of a frame
// that started another clip is dropped, and nothing more is fired once this component is gone.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Rig.h"
#include "platform/render/Graphic.h"

namespace xh {

class SkeletonAnimation : public Graphic {
public:
    using CompleteListener = std::function<void(const std::string& clipName)>;
    using EventListener = std::function<void(const std::string& clipName, const std::string& eventName)>;

    bool flipX = false;   // mirrors the drawing about the object's local y axis
    float timeScale = 1;  // below 0 acts as 0
    // How a tint other than white is drawn. Multiply multiplies every bone's colour by it (a red
    // tint leaves only the red of the art); Wash keeps the art's colours and lays the tint's
    // colour over the whole figure at washStrength, so the figure stays readable; None draws the
    // art as it is. In every style the tint's alpha fades the figure.
    enum class TintStyle : uint8_t { Multiply, Wash, None };
    Color tint;  // white leaves the art as it is
    TintStyle tintStyle = TintStyle::Multiply;
    float washStrength = 0.3f;  // 0..1
    // A rim of this colour around the whole figure, outlineWidth window pixels wide, drawn
    // behind it (alpha 0: none); it fades with the figure.
    Color outline = Color::rgba(0, 0, 0, 0);
    float outlineWidth = 2;
    std::vector<CompleteListener> onComplete;
    std::vector<EventListener> onEvent;

    // Shows the setup pose; nothing plays until play().
    void setRig(std::shared_ptr<const Rig> rig);
    const std::shared_ptr<const Rig>& rig() const { return rig_; }

    bool play(const std::string& clipName, bool loop);
    bool play(const std::string& clipName);
    const std::string& currentClip() const;  // stays set after a non-looping clip ends; "" if none
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    float time() const { return time_; }  // seconds into the current clip

    // Moves the current clip on by seconds of clip time, firing what it passes.
    void advance(float seconds);

    // Each bone's pose relative to its parent, in the rig's bone order.
    const std::vector<BonePose>& pose() const;
    const BonePose* bonePose(std::string_view boneName) const;

    void update() override;
    void draw(DrawList& out) override;

private:
    // Marks the pose as the one at the current time; it is worked out when first read, so a
    // world nobody draws never pays for it.
    void sample();
    void settlePose() const;
    // The whole pose as one picture painted once and kept (see PictureCache); false when the
    // shapes must be drawn one by one (no cache, fading, too big, no room this frame).
    bool drawAsPicture(DrawList& out);
    bool washing() const;               // a wash is laid over the art now
    Color artColour(Color bone) const;  // a bone's colour with the tint as its style draws it
    // Where the rim's copies of the figure lie, in world units from it; none without a rim.
    std::vector<Vec2> rimOffsets(const DrawList& out) const;
    bool fireEvent(const std::string& clip, const std::string& event);  // false once this is gone
    bool fireComplete(const std::string& clip);

    std::shared_ptr<const Rig> rig_;
    const Clip* clip_ = nullptr;
    bool loop_ = false;
    bool playing_ = false;
    float time_ = 0;
    unsigned generation_ = 0;  // bumped by every play() and setRig()
    mutable std::vector<BonePose> pose_;
    float poseTime_ = 0;              // the clip time the pose is of
    mutable bool poseStale_ = false;  // pose_ is not yet worked out for poseTime_
    std::vector<Affine> boneMatrices_;
};

}  // namespace xh
