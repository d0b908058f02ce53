#include "platform/render/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace xh {
namespace {

// Rendered text not drawn for this many frames is dropped.
constexpr long long kTextKeepFrames = 120;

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
    TtfInit() {
        if (TTF_Init() != 0) throw RenderError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    ~TtfInit() { TTF_Quit(); }
    TtfInit(const TtfInit&) = delete;
    TtfInit& operator=(const TtfInit&) = delete;
};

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

struct CachedText {
    TexturePtr texture;  // white; tinted when drawn. Null when the text could not be rendered.
    int w = 0, h = 0;
    long long lastUsed = 0;
};

}  // namespace

struct SdlRenderer::Impl {
    // Declaration order is teardown order in reverse: textures go before their renderer,
    // fonts before the bytes they read from, SDL_ttf last.
    TtfInit ttf;
    std::unique_ptr<void, SdlFree> fontData;
    size_t fontSize = 0;
    int fontIndex = 0;
    std::string fontPath;
    std::unordered_map<int, std::unique_ptr<TTF_Font, FontDeleter>> fonts;  // by pixel size
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    TexturePtr frame;  // this frame is drawn here, then copied to the window
    int frameW = 0, frameH = 0;
    bool inFrame = false;
    bool haveFrame = false;  // `frame` holds a finished frame
    long long frameNumber = 0;
    std::unordered_map<std::string, CachedText> texts;  // by textKey()
    std::string key;                                    // reused lookup buffers
    std::string scratch;
    std::vector<SDL_Vertex> vertices;

    TTF_Font* font(int pixelSize);
    const std::string& textKey(std::string_view utf8, int pixelSize);
    CachedText* text(std::string_view utf8, int pixelSize);
};

TTF_Font* SdlRenderer::Impl::font(int pixelSize) {
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second.get();
    // Every size reads from the one copy of the file in memory. A size that fails is remembered
    // as null so it is not retried each frame.
    SDL_RWops* rw = SDL_RWFromConstMem(fontData.get(), int(fontSize));
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, fontIndex) : nullptr;
    fonts[pixelSize].reset(f);
    return f;
}

const std::string& SdlRenderer::Impl::textKey(std::string_view utf8, int pixelSize) {
    key = std::to_string(pixelSize);
    key += ':';
    key += utf8;
    return key;
}

CachedText* SdlRenderer::Impl::text(std::string_view utf8, int pixelSize) {
    auto it = texts.find(textKey(utf8, pixelSize));
    if (it == texts.end()) {
        CachedText entry;
        if (TTF_Font* f = font(pixelSize)) {
            scratch.assign(utf8);
            SurfacePtr surface(TTF_RenderUTF8_Blended(f, scratch.c_str(), SDL_Color{255, 255, 255, 255}));
            if (surface) {
                entry.texture.reset(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
                entry.w = surface->w;
                entry.h = surface->h;
                if (entry.texture) SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
            }
        }
        it = texts.emplace(key, std::move(entry)).first;
    }
    it->second.lastUsed = frameNumber;
    return &it->second;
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
    SDL_SetRenderDrawBlendMode(m.renderer.get(), SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() = default;

int SdlRenderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h);
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer.get(), &w, &h);
    return h;
}

void SdlRenderer::beginFrame(Color clear) {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    if (m.inFrame) SDL_SetRenderTarget(r, nullptr);  // a frame that was never ended
    ++m.frameNumber;
    m.inFrame = true;

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    if (!m.frame || w != m.frameW || h != m.frameH) {
        m.frame.reset(w > 0 && h > 0 ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h)
                                     : nullptr);
        m.frameW = w;
        m.frameH = h;
        if (m.frame) SDL_SetTextureBlendMode(m.frame.get(), SDL_BLENDMODE_NONE);
    }
    // Without the off-screen texture we still draw, straight to the window; there is just no
    // screenshot of such a frame.
    if (m.frame && SDL_SetRenderTarget(r, m.frame.get()) != 0) m.frame.reset();
    m.haveFrame = false;

    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawColor(r, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(r);
}

void SdlRenderer::drawTriangles(const Vertex* vertices, int vertexCount, const int* indices, int indexCount) {
    if (!vertices || vertexCount <= 0 || (indices && indexCount <= 0)) return;
    std::vector<SDL_Vertex>& out = impl_->vertices;
    out.resize(size_t(vertexCount));
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        out[size_t(i)] = SDL_Vertex{{v.x, v.y}, {v.color.r, v.color.g, v.color.b, v.color.a}, {0.f, 0.f}};
    }
    // SDL checks the index range and the multiple of three itself and draws nothing when wrong.
    SDL_RenderGeometry(impl_->renderer.get(), nullptr, out.data(), vertexCount, indices, indices ? indexCount : 0);
}

void SdlRenderer::drawText(std::string_view utf8, float x, float y, int pixelSize, Color color, TextAlign align) {
    if (utf8.empty() || pixelSize <= 0 || color.a == 0) return;
    CachedText* t = impl_->text(utf8, pixelSize);
    if (!t->texture) return;
    if (align == TextAlign::Center)
        x -= float(t->w) / 2.f;
    else if (align == TextAlign::Right)
        x -= float(t->w);
    SDL_SetTextureColorMod(t->texture.get(), color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(t->texture.get(), color.a);
    // Whole pixels keep the glyphs sharp.
    const SDL_Rect dst{int(std::lround(x)), int(std::lround(y)), t->w, t->h};
    SDL_RenderCopy(impl_->renderer.get(), t->texture.get(), nullptr, &dst);
}

void SdlRenderer::drawTextGradient(std::string_view utf8, float x, float y, int pixelSize, Color top, Color bottom,
                                   TextAlign align) {
    if (utf8.empty() || pixelSize <= 0 || (top.a == 0 && bottom.a == 0)) return;
    CachedText* t = impl_->text(utf8, pixelSize);
    if (!t->texture) return;
    if (align == TextAlign::Center)
        x -= float(t->w) / 2.f;
    else if (align == TextAlign::Right)
        x -= float(t->w);
    // The cached glyphs are white: vertex colours shade them top to bottom.
    SDL_SetTextureColorMod(t->texture.get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(t->texture.get(), 255);
    float x0 = float(std::lround(x)), y0 = float(std::lround(y));
    float x1 = x0 + float(t->w), y1 = y0 + float(t->h);
    const SDL_Color a{top.r, top.g, top.b, top.a}, b{bottom.r, bottom.g, bottom.b, bottom.a};
    const SDL_Vertex v[4] = {
        {{x0, y0}, a, {0, 0}}, {{x1, y0}, a, {1, 0}}, {{x1, y1}, b, {1, 1}}, {{x0, y1}, b, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(impl_->renderer.get(), t->texture.get(), v, 4, idx, 6);
}

TextSize SdlRenderer::measureText(std::string_view utf8, int pixelSize) {
    Impl& m = *impl_;
    if (pixelSize <= 0) return {};
    TTF_Font* f = m.font(pixelSize);
    if (!f) return {};
    if (utf8.empty()) return {0, TTF_FontHeight(f)};
    if (auto it = m.texts.find(m.textKey(utf8, pixelSize)); it != m.texts.end() && it->second.texture)
        return {it->second.w, it->second.h};
    m.scratch.assign(utf8);
    TextSize size;
    if (TTF_SizeUTF8(f, m.scratch.c_str(), &size.w, &size.h) != 0) return {};
    return size;
}

void SdlRenderer::setClip(int x, int y, int w, int h) {
    if (w < 0 || h < 0) {
        SDL_RenderSetClipRect(impl_->renderer.get(), nullptr);
        return;
    }
    const SDL_Rect rect{x, y, w, h};
    SDL_RenderSetClipRect(impl_->renderer.get(), &rect);
}

void SdlRenderer::endFrame() {
    Impl& m = *impl_;
    SDL_Renderer* r = m.renderer.get();
    if (m.inFrame && m.frame) {
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderCopy(r, m.frame.get(), nullptr, nullptr);
        m.haveFrame = true;
    }
    m.inFrame = false;
    SDL_RenderPresent(r);

    for (auto it = m.texts.begin(); it != m.texts.end();) {
        if (m.frameNumber - it->second.lastUsed > kTextKeepFrames)
            it = m.texts.erase(it);
        else
            ++it;
    }
}

bool SdlRenderer::saveScreenshot(const std::string& path, std::string& error) {
    Impl& m = *impl_;
    if (m.inFrame) {
        error = "cannot take a screenshot while a frame is being drawn";
        return false;
    }
    if (!m.haveFrame || !m.frame) {
        error = "no finished frame to save yet";
        return false;
    }
    SDL_Renderer* r = m.renderer.get();
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, m.frameW, m.frameH, 24, SDL_PIXELFORMAT_RGB24));
    if (!shot) {
        error = std::string("cannot make the screenshot image: ") + SDL_GetError();
        return false;
    }
    bool read = SDL_SetRenderTarget(r, m.frame.get()) == 0 &&
                SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
    if (!read) error = std::string("cannot read the frame: ") + SDL_GetError();
    SDL_SetRenderTarget(r, nullptr);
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

std::size_t SdlRenderer::cachedTextCount() const {
    return impl_->texts.size();
}

}  // namespace xh
