// Inside of the SDL backend, shared by its frame/batch half and its text half.
// Everything drawn in a frame goes into one pending batch of triangles, clip changes and all;
// the batch is handed to SDL when a picture outside the atlas must be drawn, the atlas starts
// afresh, or the frame ends, in one geometry call per run of triangles that fill alike (see
// Fill). The atlas's new pictures are uploaded just before: a texture written after the frame
// has drawn from it makes a software rasterizer finish all it was given first, and wait.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Atlas.h"
#include "platform/render/SdlRenderer.h"

namespace xh::sdl {

struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
struct SdlFree {
    void operator()(void* p) const { SDL_free(p); }
};

using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct TtfInit {
    TtfInit();
    ~TtfInit();
    TtfInit(const TtfInit&) = delete;
    TtfInit& operator=(const TtfInit&) = delete;
};

// A whole line rendered into a texture of its own: what text falls back to when its glyphs do
// not fit in the atlas.
struct CachedText {
    TexturePtr texture;  // white; tinted when drawn. Null when the text could not be rendered.
    int w = 0, h = 0;
    long long lastUsed = 0;
};

// One character at one size in the atlas. Offsets are from the pen position on the line's top.
struct Glyph {
    UvRect uv;  // empty for a blank character (a space)
    int dx = 0, dy = 0, w = 0, h = 0;
    int minx = 0, maxx = 0, advance = 0;
    bool ok = false;  // false: could not be rendered or placed
};

inline const Glyph kNoGlyph{};

// How a run of the batch's triangles is filled. A run draws its triangles in one call; a small
// run (below kOwnCallPixels) goes into a neighbouring run whose fill shows it the same (the
// atlas shows anything, a blended plain fill an opaque one), so that it costs no call of its own.
enum class Fill : uint8_t {
    Atlas,   // sampled from the atlas, blended
    Plain,   // plain colour, blended
    Opaque,  // plain opaque colour, neither sampled nor blended
};
struct Run {
    Fill fill;
    size_t first, count;  // into the batch's indices
    double pixels;        // what the run's triangles cover
};
// The runs drawn under one clip, from `firstRun` to the next segment's.
struct Segment {
    bool clipped = false;  // false: the whole output
    SDL_Rect rect{};
    size_t firstRun = 0;
};
// Below this many pixels a run's own call would cost more than the cheaper fill saves.
inline constexpr double kOwnCallPixels = 32 * 1024;

// A line laid out from glyphs, in pixels from its top-left corner.
struct GlyphLine {
    struct Quad {
        float x0, y0, x1, y1;
        UvRect uv;
    };
    std::vector<Quad> quads;
    int w = 0, h = 0;
    int generation = 0;  // the atlas generation the quads point into
    long long lastUsed = 0;
};

}  // namespace xh::sdl

namespace xh {

struct SdlRenderer::Impl {
    // Declaration order is teardown order in reverse: textures go before their renderer,
    // fonts before the bytes they read from, SDL_ttf last.
    sdl::TtfInit ttf;
    std::unique_ptr<void, sdl::SdlFree> fontData;
    size_t fontSize = 0;
    int fontIndex = 0;
    std::string fontPath;
    std::unordered_map<int, std::unique_ptr<TTF_Font, sdl::FontDeleter>> fonts;  // by pixel size
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer;
    sdl::TexturePtr frame;  // a frame kept for a screenshot is drawn here, then copied to the window
    int frameW = 0, frameH = 0;
    bool keepNext = false;  // the next frame is to be kept
    bool inFrame = false;
    bool haveFrame = false;  // `frame` holds a finished frame
    long long frameNumber = 0;

    static constexpr int kAtlasSize = 1024;  // to start with; see makeRoomForPictures()
    static constexpr long long kFramesBetweenFreshAtlases = 600;
    Atlas atlas{kAtlasSize};
    sdl::TexturePtr atlasTexture;  // null: no atlas, every shape and text is drawn on its own
    int largestAtlas = kAtlasSize;
    bool pictureRoomWanted = false;  // a picture found no room this frame
    long long atlasStartedAt = 0;    // frame of the last fresh start for pictures
    bool atlasClearedThisFrame = false;
    std::vector<SDL_Vertex> batchVertices;
    std::vector<int> batchIndices;
    std::vector<sdl::Run> runs;  // the batch's indices, in order
    // The batch's clips, in order; never empty, the last is the one drawing lands in now.
    std::vector<sdl::Segment> segments{1};
    SDL_FRect clip{};  // where drawing lands now: the clip within the output

    std::unordered_map<std::string, sdl::CachedText> texts;  // by textKey()
    std::unordered_map<uint64_t, sdl::Glyph> glyphs;         // by size and code point
    std::unordered_map<std::string, sdl::GlyphLine> lines;   // by textKey()
    std::string key;                                         // reused lookup buffers
    std::string scratch;
    std::vector<uint32_t> glyphPixels;
    FrameStats stats, last;  // the frame being drawn, the last finished one
    bool failureLogged = false;

    // An SDL call's result (0 or more: done). The first failure is logged with SDL's reason;
    // drawing goes on (a lost frame is better than a stopped game), later ones stay quiet.
    bool check(int result, const char* call);

    TTF_Font* font(int pixelSize);
    const std::string& textKey(std::string_view utf8, int pixelSize);
    sdl::CachedText* text(std::string_view utf8, int pixelSize);
    // The line from glyphs in the atlas; null when some glyph cannot be had (then `text` draws it).
    const sdl::GlyphLine* line(std::string_view utf8, int pixelSize);
    const sdl::Glyph& glyph(TTF_Font* f, int pixelSize, uint32_t codepoint);
    // Makes room by starting the atlas afresh, at most once a frame; false when it was done already.
    bool restartAtlas();
    void dropStaleText();

    // Adds triangles to the batch; uv into the atlas.
    void addQuad(float x0, float y0, float x1, float y1, const UvRect& uv, SDL_Color top, SDL_Color bottom);
    // The whole output, as a rectangle.
    SDL_FRect output() const;
    // Counts the batch's last `count` indices (whole triangles) into its runs.
    void addToRuns(sdl::Fill fill, size_t count, double pixels);
    // A small last run (below kOwnCallPixels) goes into the run before it in its segment when
    // that one shows it the same; says whether it did.
    bool foldLastRun();
    // Hands the batch to SDL (the atlas uploaded first, each segment under its clip) and empties it.
    void flush();
    void uploadAtlas();
    void makeAtlasTexture();
    void warmUp();
    // Between frames: grows the atlas once when pictures (or the glyphs of a frame) found no
    // room, later starts it afresh (not more often than every kFramesBetweenFreshAtlases frames).
    void makeRoomForPictures();
};

}  // namespace xh
