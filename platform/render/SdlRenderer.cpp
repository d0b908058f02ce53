#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "platform/render/SdlRendererImpl.h"

#ifdef __linux__
#include <dirent.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#endif

namespace xh {
namespace {

SDL_Renderer* createRenderer(SDL_Window* window) {
    const Uint32 attempts[] = {
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE,
        SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,  // e.g. Xvfb, no GPU
    };
    for (Uint32 flags : attempts)
        if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return r;
    return nullptr;
}

// The software rasteriser (llvmpipe) splits each frame between its worker threads and waits for
// the slowest. Woken together, two workers often land on one core and stay there for a while,
// which doubles the frame's fill time. On a few cores (the cost is then largest, and a busy
// core is one we share anyway), each worker is kept to a core of its own; with many, the
// scheduler keeps the freedom to move them off busy cores. (Linux only; elsewhere, or when it
// cannot be done, nothing changes.)
constexpr size_t kMostCoresToPinOn = 4;
void spreadRasterThreads() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    if (cpus.size() < 2 || cpus.size() > kMostCoresToPinOn) return;
    std::vector<pid_t> workers;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            const std::string comm = std::string("/proc/self/task/") + e->d_name + "/comm";
            char name[32] = {};
            if (FILE* f = std::fopen(comm.c_str(), "r")) {
                if (!std::fgets(name, sizeof name, f)) name[0] = 0;
                std::fclose(f);
            }
            if (std::strncmp(name, "llvmpipe-", 9) == 0) workers.push_back(static_cast<pid_t>(std::atol(e->d_name)));
        }
        closedir(tasks);
    }
    if (workers.size() < 2 || workers.size() > cpus.size()) return;
    std::sort(workers.begin(), workers.end());
    for (size_t i = 0; i < workers.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpus[i], &one);
        sched_setaffinity(workers[i], sizeof one, &one);  // a refusal leaves that worker as it was
    }
#endif
}

SDL_Color sdlColor(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// The pixels of the triangle inside `clip` (x0, y0, x1, y1): what the rasteriser fills of it.
double coveredPixels(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& clip) {
    const float x0 = clip.x, y0 = clip.y, x1 = clip.x + clip.w, y1 = clip.y + clip.h;
    const SDL_FPoint p[3] = {a.position, b.position, c.position};
    const float lo_x = std::min({p[0].x, p[1].x, p[2].x}), hi_x = std::max({p[0].x, p[1].x, p[2].x});
    const float lo_y = std::min({p[0].y, p[1].y, p[2].y}), hi_y = std::max({p[0].y, p[1].y, p[2].y});
    if (hi_x <= x0 || lo_x >= x1 || hi_y <= y0 || lo_y >= y1) return 0;
    // Most triangles lie wholly inside or outside; the rest are cut to the rectangle's sides.
    SDL_FPoint poly[9] = {p[0], p[1], p[2]};
    int n = 3;
    if (lo_x < x0 || hi_x > x1 || lo_y < y0 || hi_y > y1) {
        auto cut = [&](auto inside, auto cross) {
            SDL_FPoint out[9];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const SDL_FPoint& s = poly[i];
                const SDL_FPoint& e = poly[(i + 1) % n];
                if (inside(e)) {
                    if (!inside(s)) out[m++] = cross(s, e);
                    out[m++] = e;
                } else if (inside(s)) {
                    out[m++] = cross(s, e);
                }
            }
            n = m;
            std::copy(out, out + m, poly);
        };
        auto atX = [](float x) {
            return [x](SDL_FPoint s, SDL_FPoint e) {
                return SDL_FPoint{x, s.y + (e.y - s.y) * (x - s.x) / (e.x - s.x)};
            };
        };
        auto atY = [](float y) {
            return [y](SDL_FPoint s, SDL_FPoint e) {
                return SDL_FPoint{s.x + (e.x - s.x) * (y - s.y) / (e.y - s.y), y};
            };
        };
        cut([x0](SDL_FPoint q) { return q.x >= x0; }, atX(x0));
        cut([x1](SDL_FPoint q) { return q.x <= x1; }, atX(x1));
        cut([y0](SDL_FPoint q) { return q.y >= y0; }, atY(y0));
        cut([y1](SDL_FPoint q) { return q.y <= y1; }, atY(y1));
    }
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint& s = poly[i];
        const SDL_FPoint& e = poly[(i + 1) % n];
        twice += double(s.x) * double(e.y) - double(e.x) * double(s.y);
    }
    return 0.5 * std::fabs(twice);
}

// Whether a run filled `to` shows triangles meant to be filled `from` the same.
bool shows(sdl::Fill to, sdl::Fill from) {
    return to == from || to == sdl::Fill::Atlas || (to == sdl::Fill::Plain && from == sdl::Fill::Opaque);
}

}  // namespace

bool SdlRenderer::Impl::check(int result, const char* call) {
    if (result >= 0) return true;
    if (!failureLogged) {
        failureLogged = true;
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "%s failed: %s (later failures are not logged)", call, SDL_GetError());
    }
    return false;
}

void SdlRenderer::Impl::uploadAtlas() {
    Atlas::Area d = atlas.dirty();
    if (!atlasTexture || d.w <= 0) return;
    const SDL_Rect rect{d.x, d.y, d.w, d.h};
    check(SDL_UpdateTexture(atlasTexture.get(), &rect,
                            atlas.pixels() + static_cast<ptrdiff_t>(d.y) * atlas.size() + d.x, atlas.size() * 4),
          "SDL_UpdateTexture");
    atlas.markClean();
}

void SdlRenderer::Impl::makeAtlasTexture() {
    // Unfiltered: a software rasterizer fills nearest samples much faster, glyphs are drawn at
    // their own size on whole pixels anyway, and round shapes keep the hard edge they had as
    // triangles.
    atlasTexture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         atlas.size(), atlas.size()));
    if (atlasTexture) {
        check(SDL_SetTextureBlendMode(atlasTexture.get(), SDL_BLENDMODE_BLEND), "SDL_SetTextureBlendMode");
        check(SDL_SetTextureScaleMode(atlasTexture.get(), SDL_ScaleModeNearest), "SDL_SetTextureScaleMode");
    }
}

void SdlRenderer::Impl::warmUp() {
    if (!atlasTexture) return;
    // Drivers make their shaders at the first draw of each kind, which takes a software
    // rasterizer milliseconds each. The first frame makes only those it draws (start-up does
    // not wait for the others); the second makes the rest, with a triangle of each fill drawn
    // before its clear, so that no later frame stalls on a first use. (A frame kept for a
    // screenshot pays for its own off-screen texture.)
    SDL_Renderer* r = renderer.get();
    const SDL_Vertex tri[3] = {
        {{0, 0}, {0, 0, 0, 0}, {0, 0}}, {{1, 0}, {0, 0, 0, 0}, {0, 0}}, {{0, 1}, {0, 0, 0, 0}, {0, 0}}};
    check(SDL_RenderGeometry(r, atlasTexture.get(), tri, 3, nullptr, 0), "SDL_RenderGeometry");
    check(SDL_RenderGeometry(r, nullptr, tri, 3, nullptr, 0), "SDL_RenderGeometry");
    check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE), "SDL_SetRenderDrawBlendMode");
    check(SDL_RenderGeometry(r, nullptr, tri, 3, nullptr, 0), "SDL_RenderGeometry");
    check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND), "SDL_SetRenderDrawBlendMode");
}

void SdlRenderer::Impl::makeRoomForPictures() {
    if (!pictureRoomWanted) return;
    pictureRoomWanted = false;
    if (atlas.size() < largestAtlas) {
        sdl::TexturePtr old = std::move(atlasTexture);
        atlas = Atlas(largestAtlas);
        makeAtlasTexture();
        if (!atlasTexture) {  // the driver would not have it after all: start the small one afresh
            atlas = Atlas(kAtlasSize);
            atlasTexture = std::move(old);
            largestAtlas = kAtlasSize;
        }
    } else if (frameNumber - atlasStartedAt < kFramesBetweenFreshAtlases) {
        return;  // pictures beyond the room are drawn from their shapes meanwhile
    } else {
        atlas.clear();
    }
    glyphs.clear();
    lines.clear();
    atlasStartedAt = frameNumber;
}

SDL_FRect SdlRenderer::Impl::output() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer.get(), &w, &h) != 0) return {};
    return {0, 0, float(w), float(h)};
}

void SdlRenderer::Impl::addToRuns(sdl::Fill fill, size_t count, double pixels) {
    using sdl::Fill;
    const size_t first = batchIndices.size() - count;
    // Runs join only within their clip.
    const size_t inClip = runs.size() - segments.back().firstRun;
    if (inClip > 0) {
        sdl::Run* last = &runs.back();
        // A small run before this one goes into the run before it when that shows it the same,
        // or becomes part of this one when this one does.
        if (last->fill != fill && last->pixels < sdl::kOwnCallPixels) {
            if (foldLastRun())
                last = &runs.back();
            else if (shows(fill, last->fill))
                last->fill = fill;
        }
        if (last->fill == fill) {
            last->count += count;
            last->pixels += pixels;
            return;
        }
    }
    runs.push_back({fill, first, count, pixels});
}

bool SdlRenderer::Impl::foldLastRun() {
    if (runs.size() < segments.back().firstRun + 2 || runs.back().pixels >= sdl::kOwnCallPixels ||
        !shows(runs[runs.size() - 2].fill, runs.back().fill))
        return false;
    runs[runs.size() - 2].count += runs.back().count;
    runs[runs.size() - 2].pixels += runs.back().pixels;
    runs.pop_back();
    return true;
}

void SdlRenderer::Impl::flush() {
    foldLastRun();  // the segment's last run, when small, as any other small run
    if (!batchIndices.empty()) uploadAtlas();
    SDL_Renderer* r = renderer.get();
    for (size_t s = 0; s < segments.size(); ++s) {
        const sdl::Segment& seg = segments[s];
        const size_t end = s + 1 < segments.size() ? segments[s + 1].firstRun : runs.size();
        if (end == seg.firstRun && s + 1 < segments.size()) continue;  // a clip nothing was drawn in
        check(SDL_RenderSetClipRect(r, seg.clipped ? &seg.rect : nullptr), "SDL_RenderSetClipRect");
        for (size_t i = seg.firstRun; i < end; ++i) {
            const sdl::Run& run = runs[i];
            const bool opaque = run.fill == sdl::Fill::Opaque;
            const bool textured = run.fill == sdl::Fill::Atlas;
            if (opaque) check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE), "SDL_SetRenderDrawBlendMode");
            check(SDL_RenderGeometry(r, textured ? atlasTexture.get() : nullptr, batchVertices.data(),
                                     int(batchVertices.size()), batchIndices.data() + run.first, int(run.count)),
                  "SDL_RenderGeometry");
            if (opaque) check(SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND), "SDL_SetRenderDrawBlendMode");
            stats.drawCalls += 1;
            stats.triangles += int(run.count / 3);
            stats.pixels += run.pixels;
            if (!opaque) stats.blendedPixels += run.pixels;
            if (textured) stats.texturedPixels += run.pixels;
        }
    }
    // Drawing goes on under the last clip, which SDL now has.
    const sdl::Segment now{segments.back().clipped, segments.back().rect, 0};
    segments.assign(1, now);
    runs.clear();
    batchVertices.clear();
    batchIndices.clear();
}

void SdlRenderer::Impl::addQuad(float x0, float y0, float x1, float y1, const UvRect& uv, SDL_Color top,
                                SDL_Color bottom) {
    const int base = int(batchVertices.size());
    batchVertices.push_back({{x0, y0}, top, {uv.u0, uv.v0}});
    batchVertices.push_back({{x1, y0}, top, {uv.u1, uv.v0}});
    batchVertices.push_back({{x1, y1}, bottom, {uv.u1, uv.v1}});
    batchVertices.push_back({{x0, y1}, bottom, {uv.u0, uv.v1}});
    for (int i : {0, 1, 2, 0, 2, 3}) batchIndices.push_back(base + i);
    const float w = std::min(x1, clip.x + clip.w) - std::max(x0, clip.x);
    const float h = std::min(y1, clip.y + clip.h) - std::max(y0, clip.y);
    addToRuns(sdl::Fill::Atlas, 6, w > 0 && h > 0 ? double(w) * double(h) : 0.0);
}

bool SdlRenderer::Impl::restartAtlas() {
    if (atlasClearedThisFrame) return false;
    // Text that fills the small atlas makes it grow too, at the next frame.
    if (atlas.size() < largestAtlas) pictureRoomWanted = true;
    flush();  // what is batched still points at the old pictures
    atlas.clear();
    glyphs.clear();
    lines.clear();
    atlasClearedThisFrame = true;
    return true;
}

SdlRenderer::SdlRenderer(SDL_Window* window) : SdlRenderer(window, FontLocator::find()) {}

SdlRenderer::SdlRenderer(SDL_Window* window, const FontFile& fontFile) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.fontPath = fontFile.path;
    m.fontIndex = fontFile.index;
    m.fontData.reset(SDL_LoadFile(fontFile.path.c_str(), &m.fontSize));
    if (!m.fontData) throw RenderError("cannot read font " + fontFile.path + ": " + SDL_GetError());
    if (!m.font(16)) throw RenderError("cannot open font " + fontFile.path + ": " + TTF_GetError());

    if (!window) throw RenderError("no window to draw in");
    m.renderer.reset(createRenderer(window));
    if (!m.renderer) throw RenderError(std::string("cannot create a renderer: ") + SDL_GetError());
    m.check(SDL_SetRenderDrawBlendMode(m.renderer.get(), SDL_BLENDMODE_BLEND), "SDL_SetRenderDrawBlendMode");
    spreadRasterThreads();

    // The atlas starts small (its texture is made at once, and start-up need not pay for a large
    // one: a 2048 one costs a software rasterizer 7 ms) and grows once, to the largest size
    // below, when a crowded battle's pictures (or a frame's text) need it.
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(m.renderer.get(), &info) == 0) {
        int most = std::min(info.max_texture_width, info.max_texture_height);
        if (info.max_texture_width == 0 && info.max_texture_height == 0) most = 4096;  // no limit given
        m.largestAtlas = std::clamp(most, m.atlas.size(), 4096);
    }
    m.makeAtlasTexture();
}

SdlRenderer::~SdlRenderer() = default;

int SdlRenderer::width() const {
    int w = 0, h = 0;
    impl_->check(SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h), "SDL_GetRendererOutputSize");
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    impl_->check(SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h), "SDL_GetRendererOutputSize");
    return h;
}

void SdlRenderer::beginFrame(Color clear) {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    if (m.inFrame) {  // a frame that was never ended
        m.batchVertices.clear();
        m.batchIndices.clear();
        m.runs.clear();
        m.check(SDL_SetRenderTarget(r, nullptr), "SDL_SetRenderTarget");
    }
    ++m.frameNumber;
    m.makeRoomForPictures();
    m.inFrame = true;
    m.atlasClearedThisFrame = false;

    // A frame kept for a screenshot is drawn off-screen; any other goes straight to the window.
    m.frame.reset();
    m.haveFrame = false;
    if (m.keepNext) {
        m.keepNext = false;
        int w = 0, h = 0;
        m.check(SDL_GetRendererOutputSize(r, &w, &h), "SDL_GetRendererOutputSize");
        m.frame.reset(w > 0 && h > 0 ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)
                                     : nullptr);
        m.frameW = w;
        m.frameH = h;
        if (m.frame) m.check(SDL_SetTextureBlendMode(m.frame.get(), SDL_BLENDMODE_NONE), "SDL_SetTextureBlendMode");
        // Without the texture the frame is still drawn, to the window; the screenshot then says why not.
        if (m.frame && SDL_SetRenderTarget(r, m.frame.get()) != 0) m.frame.reset();
    }

    m.check(SDL_RenderSetClipRect(r, nullptr), "SDL_RenderSetClipRect");
    m.segments.assign(1, sdl::Segment{});
    if (m.frameNumber == 2) m.warmUp();
    m.clip = m.output();
    m.check(SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a), "SDL_SetRenderDrawColor");
    m.check(SDL_RenderClear(r), "SDL_RenderClear");
}

void SdlRenderer::drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0 || (indices && indexCount <= 0)) return;
    Impl& m = *impl_;
    // A bad index list draws nothing, as SDL itself would have it.
    const int count = indices ? indexCount : vertexCount;
    if (count % 3 != 0) return;
    if (indices)
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] < 0 || indices[i] >= vertexCount) return;
    if (!m.atlasTexture) {
        // No atlas: plain colour only, straight through.
        std::vector<SDL_Vertex>& out = m.batchVertices;
        out.clear();
        for (int i = 0; i < vertexCount; ++i)
            out.push_back({{vertices[i].x, vertices[i].y}, sdlColor(vertices[i].color), {0, 0}});
        m.check(
            SDL_RenderGeometry(m.renderer.get(), nullptr, out.data(), vertexCount, indices, indices ? indexCount : 0),
            "SDL_RenderGeometry");
        out.clear();
        m.stats.drawCalls += 1;
        m.stats.triangles += count / 3;
        return;
    }
    const int base = int(m.batchVertices.size());
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        m.batchVertices.push_back({{v.x, v.y}, sdlColor(v.color), {v.u, v.v}});
    }
    // Each triangle joins the runs by its fill: plain colour where no corner samples the atlas
    // beyond its solid corner, opaque where every corner is too.
    for (int t = 0; t < count; t += 3) {
        const int k[3] = {indices ? indices[t] : t, indices ? indices[t + 1] : t + 1, indices ? indices[t + 2] : t + 2};
        bool plain = true, opaque = true;
        for (int i : k) {
            const Vertex& v = vertices[i];
            plain = plain && v.u == 0 && v.v == 0;
            opaque = opaque && v.color.a == 255;
        }
        for (int i : k) m.batchIndices.push_back(base + i);
        const SDL_Vertex* bv = m.batchVertices.data() + base;
        m.addToRuns(!plain   ? sdl::Fill::Atlas
                    : opaque ? sdl::Fill::Opaque
                             : sdl::Fill::Plain,
                    3, coveredPixels(bv[k[0]], bv[k[1]], bv[k[2]], m.clip));
    }
}

void SdlRenderer::keepNextFrame() {
    impl_->keepNext = true;
}

bool SdlRenderer::holdsFrameTexture() const {
    return impl_->frame != nullptr;
}

UvRect SdlRenderer::roundSprite(int pixels, float innerRatio) {
    if (!impl_->atlasTexture) return {};
    return impl_->atlas.round(pixels, innerRatio);
}

UvRect SdlRenderer::addPicture(int w, int h, const uint32_t* pixels) {
    Impl& m = *impl_;
    if (!m.atlasTexture || !pixels) return {};
    if (m.atlas.usedRows() + h + 2 > m.atlas.size() * 3 / 4) {
        // Made at the start of the next frame: what this frame has batched points into this atlas.
        m.pictureRoomWanted = true;
        return {};
    }
    // Heights in steps of 16 share shelves, so pictures of many sizes pack tightly.
    auto cell = m.atlas.allocate(w, (h + 15) / 16 * 16);
    if (!cell) return {};
    cell->h = h;
    m.atlas.put(*cell, pixels, w);
    return m.atlas.uv(*cell);
}

int SdlRenderer::atlasGeneration() const {
    return impl_->atlas.generation();
}

void SdlRenderer::setClip(int x, int y, int w, int h) {
    Impl& m = *impl_;
    // The clip joins the batch: SDL gets it with the triangles drawn under it.
    m.foldLastRun();
    if (m.runs.size() > m.segments.back().firstRun) m.segments.push_back({false, {}, m.runs.size()});
    sdl::Segment& seg = m.segments.back();
    if (w < 0 || h < 0) {
        seg.clipped = false;
        m.clip = m.output();
    } else {
        const SDL_FRect out = m.output();
        const float cx0 = std::max(float(x), out.x), cy0 = std::max(float(y), out.y);
        m.clip = {cx0, cy0, std::max(0.f, std::min(float(x + w), out.w) - cx0),
                  std::max(0.f, std::min(float(y + h), out.h) - cy0)};
        seg.clipped = true;
        seg.rect = {x, y, w, h};
    }
    if (!m.atlasTexture) m.flush();  // without an atlas shapes are drawn at once, under the clip as it is
}

void SdlRenderer::endFrame() {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    m.flush();
    if (m.inFrame && m.frame) {
        m.check(SDL_SetRenderTarget(r, nullptr), "SDL_SetRenderTarget");
        m.check(SDL_RenderCopy(r, m.frame.get(), nullptr, nullptr), "SDL_RenderCopy");
        m.stats.drawCalls += 1;
        m.stats.triangles += 2;
        m.haveFrame = true;
    }
    m.inFrame = false;
    Uint64 before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(r);
    m.stats.presentMs = double(SDL_GetPerformanceCounter() - before) * 1000.0 / double(SDL_GetPerformanceFrequency());
    m.last = m.stats;
    m.stats = {};
    m.dropStaleText();
}

bool SdlRenderer::saveScreenshot(const std::string& path, std::string& error) {
    Impl& m = *impl_;
    if (m.inFrame) {
        error = "cannot take a screenshot while a frame is being drawn";
        return false;
    }
    if (!m.haveFrame || !m.frame) {
        error = "no frame was kept to save (keepNextFrame before drawing it)";
        return false;
    }
    SDL_Renderer* r = m.renderer.get();
    sdl::SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, m.frameW, m.frameH, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) {
        error = std::string("cannot make the screenshot image: ") + SDL_GetError();
        return false;
    }
    bool read = SDL_SetRenderTarget(r, m.frame.get()) == 0 &&
                SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!read) error = std::string("cannot read the frame: ") + SDL_GetError();
    m.check(SDL_SetRenderTarget(r, nullptr), "SDL_SetRenderTarget");
    // Read or not, the frame's texture goes: frames after it are drawn straight to the window.
    m.frame.reset();
    m.haveFrame = false;
    if (!read) return false;
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        error = "cannot save " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer.get(), &info) != 0 || !info.name) return {};
    return info.name;
}

const FrameStats& SdlRenderer::lastFrameStats() const {
    return impl_->last;
}

std::size_t SdlRenderer::cachedTextCount() const {
    return impl_->texts.size() + impl_->lines.size();
}

std::size_t SdlRenderer::cachedGlyphCount() const {
    return impl_->glyphs.size();
}

}  // namespace xh
