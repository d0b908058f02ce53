// Text of the SDL backend: lines laid out from glyphs kept in the atlas and drawn in the frame's
// batch; a line whose glyphs cannot be had is rendered whole into a texture of its own.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/SdlRendererImpl.h"

namespace xh {

namespace sdl {
// A throw here leaves no finished object, so the destructor, and with it TTF_Quit, runs only after
// a TTF_Init that succeeded.
TtfInit::TtfInit() {
    if (TTF_Init() != 0) throw RenderError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
}
TtfInit::~TtfInit() {
    TTF_Quit();
}
}  // namespace sdl

namespace {

// Laid-out and rendered text not drawn for this many frames is dropped.
constexpr long long kTextKeepFrames = 120;

// The next code point of `s` from `i`, or none for a malformed sequence.
std::optional<uint32_t> nextCodepoint(std::string_view s, size_t& i) {
    // Widened without a sign: a plain char of 0x80 or more may be negative, and the shifts below
    // would then compare wrongly.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b = byte(i);
    // The lead byte's top bits tell how many bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >> 4 is
    // 14, so two. A stray continuation byte such as 0x80 matches nothing and gives -1.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return std::nullopt;
    // The mask keeps the lead byte's payload, 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For C3 A9:
    // 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 gives 0xE9.
    uint32_t cp = extra == 0 ? b : static_cast<uint32_t>(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
        uint8_t c = byte(i + static_cast<size_t>(k));
        if ((c >> 6) != 2) return std::nullopt;
        cp = cp << 6 | (c & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    // Surrogate halves and values past Unicode's end are refused although their bytes are well
    // formed. `i` has moved on by now, unlike in the earlier failures, so a caller must give up on
    // none rather than carry on from `i`.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return cp;
}

}  // namespace

// The pointer stays owned by `fonts`, and callers must be ready for null.
TTF_Font* SdlRenderer::Impl::font(int pixelSize) {
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) return it->second.get();
    // Every size reads from the one copy of the file in memory. A size that fails is remembered
    // as null so it is not retried each frame.
    SDL_RWops* rw = SDL_RWFromConstMem(fontData.get(), int(fontSize));
    // The 1 hands `rw` to SDL_ttf, which closes it with the font or when opening fails. The bytes
    // behind it are not copied, so `fontData` must outlive every font.
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, pixelSize, fontIndex) : nullptr;
    fonts[pixelSize].reset(f);
    return f;
}

// Returns the shared `key` buffer, which the next call overwrites. The size ends at the first
// colon, so no two pairs collide: size 1 with "2:a" gives "1:2:a", size 12 with "a" gives "12:a".
const std::string& SdlRenderer::Impl::textKey(std::string_view utf8, int pixelSize) {
    key = std::to_string(pixelSize);
    key += ':';
    key += utf8;
    return key;
}

// Never returns null; a failed rendering shows as an entry without a texture.
sdl::CachedText* SdlRenderer::Impl::text(std::string_view utf8, int pixelSize) {
    auto it = texts.find(textKey(utf8, pixelSize));
    if (it == texts.end()) {
        sdl::CachedText entry;
        if (TTF_Font* f = font(pixelSize)) {
            // SDL_ttf wants a terminated string, which a string_view does not promise.
            scratch.assign(utf8);
            sdl::SurfacePtr surface(TTF_RenderUTF8_Blended(f, scratch.c_str(), SDL_Color{255, 255, 255, 255}));
            if (surface) {
                entry.texture.reset(SDL_CreateTextureFromSurface(renderer.get(), surface.get()));
                entry.w = surface->w;
                entry.h = surface->h;
                if (entry.texture)
                    check(SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND), "SDL_SetTextureBlendMode");
            }
        }
        // `key` still holds what textKey() built above. Failures are stored too, so a text that
        // cannot be rendered is not tried again each frame while it stays in use.
        it = texts.emplace(key, std::move(entry)).first;
    }
    it->second.lastUsed = frameNumber;
    return &it->second;
}

// May restart the atlas, which makes uvs fetched earlier stale; callers compare atlas.generation()
// before and after.
const sdl::Glyph& SdlRenderer::Impl::glyph(TTF_Font* f, int pixelSize, uint32_t codepoint) {
    // The size fills the upper 32 bits and the code point the lower, so they cannot overlap.
    const uint64_t id = static_cast<uint64_t>(pixelSize) << 32 | codepoint;
    if (auto it = glyphs.find(id); it != glyphs.end()) return it->second;
    sdl::Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, codepoint, &minx, &maxx, &miny, &maxy, &advance) == 0) {
        g.minx = minx, g.maxx = maxx, g.advance = advance;
        // Rendered alone, a character sits in its box exactly as it would in a line.
        sdl::SurfacePtr raw(TTF_RenderGlyph32_Blended(f, codepoint, SDL_Color{255, 255, 255, 255}));
        // In this format a pixel is one 32-bit value with alpha on top, which the scan below
        // relies on when it shifts by 24.
        sdl::SurfacePtr s(raw ? SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0) : nullptr);
        if (s && s->h <= TTF_FontHeight(f)) {
            // Rows may be padded, so they are stepped by pitch, counted in pixels, and not by
            // width.
            const int pitch = s->pitch / 4;
            const auto* px = static_cast<const uint32_t*>(s->pixels);
            // The box starts inside out; if no pixel has any alpha, x1 stays -1, which marks a
            // blank.
            int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
            for (int y = 0; y < s->h; ++y)
                for (int x = 0; x < s->w; ++x)
                    if (px[y * pitch + x] >> 24) {
                        x0 = std::min(x0, x), x1 = std::max(x1, x);
                        y0 = std::min(y0, y), y1 = std::max(y1, y);
                    }
            if (x1 < 0) {
                g.ok = true;  // nothing to draw: a space
            } else {
                // A negative minx shifts the surface's left edge that far before the pen. With
                // minx -2 and ink from column 0, dx is -2; with minx 3 the ink starts at column 3
                // and dx is 3.
                g.dx = x0 + std::min(0, minx), g.dy = y0, g.w = x1 - x0 + 1, g.h = y1 - y0 + 1;
                auto cell = atlas.allocate(g.w, g.h);
                if (!cell && restartAtlas()) cell = atlas.allocate(g.w, g.h);
                if (cell) {
                    glyphPixels.assign(static_cast<size_t>(g.w) * static_cast<size_t>(g.h), 0);
                    // Only coverage is kept, as alpha over white, so that the vertex colour alone
                    // decides the tint.
                    for (int y = 0; y < g.h; ++y)
                        for (int x = 0; x < g.w; ++x)
                            glyphPixels[static_cast<size_t>(y) * static_cast<size_t>(g.w) + static_cast<size_t>(x)] =
                                (px[(y0 + y) * pitch + x0 + x] & 0xFF000000u) | 0xFFFFFFu;
                    atlas.put(*cell, glyphPixels.data(), g.w);
                    g.uv = atlas.uv(*cell);
                    g.ok = true;
                } else {
                    return sdl::kNoGlyph;  // not remembered: there may be room after a restart
                }
            }
        }
    }
    // A glyph with `ok` false is remembered as well, so a character the font cannot give is asked
    // for once.
    return glyphs.emplace(id, g).first->second;
}

const sdl::GlyphLine* SdlRenderer::Impl::line(std::string_view utf8, int pixelSize) {
    if (!atlasTexture) return nullptr;
    auto found = lines.find(textKey(utf8, pixelSize));
    // Quads from an older generation point at cells that may now hold other pictures, so such a
    // line is laid out anew.
    if (found != lines.end() && found->second.generation == atlas.generation()) {
        found->second.lastUsed = frameNumber;
        return &found->second;
    }
    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    const std::string lineKey = key;
    // Twice at most: a glyph that found no room restarts the atlas, and the line is laid out again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = atlas.generation();
        sdl::GlyphLine out;
        out.h = TTF_FontHeight(f);
        int pen = 0, minx = 0, maxx = 0;
        uint32_t previous = 0;
        bool ok = true;
        for (size_t i = 0; i < utf8.size() && ok;) {
            auto cp = nextCodepoint(utf8, i);
            if (!cp) return nullptr;  // malformed: SDL_ttf decides what to show
            const sdl::Glyph& g = glyph(f, pixelSize, *cp);
            // The generation is checked after every glyph: a restart in the middle leaves the
            // quads already collected pointing into the old atlas.
            if (!g.ok || atlas.generation() != generation) {
                ok = false;
                break;
            }
            // Kerning moves the pen before the extents are taken, so the box follows it. The first
            // character has no partner.
            if (previous) pen += TTF_GetFontKerningSizeGlyphs32(f, previous, *cp);
            previous = *cp;
            minx = std::min(minx, pen + g.minx);
            // The advance counts too, so a trailing space widens the line.
            maxx = std::max({maxx, pen + g.maxx, pen + g.advance});
            if (g.uv.valid())
                out.quads.push_back({float(pen + g.dx), float(g.dy), float(pen + g.dx + g.w), float(g.dy + g.h), g.uv});
            pen += g.advance;
        }
        if (!ok) {
            // Only a restart is worth a second layout; a glyph that failed without one would fail
            // again.
            if (atlas.generation() != generation) continue;
            return nullptr;
        }
        // Like a rendered line, the box starts at the leftmost ink when that overhangs the pen.
        for (auto& q : out.quads) q.x0 -= float(minx), q.x1 -= float(minx);
        out.w = maxx - minx;
        out.generation = generation;
        out.lastUsed = frameNumber;
        auto& slot = lines[lineKey];
        slot = std::move(out);
        return &slot;
    }
    return nullptr;
}

// Text last drawn in frame 100 survives through frame 220 and may go from 221. Measuring does not
// renew it.
void SdlRenderer::Impl::dropStaleText() {
    auto stale = [&](long long lastUsed) { return frameNumber - lastUsed > kTextKeepFrames; };
    std::erase_if(texts, [&](const auto& e) { return stale(e.second.lastUsed); });
    std::erase_if(lines, [&](const auto& e) { return stale(e.second.lastUsed); });
}

void SdlRenderer::drawText(std::string_view utf8, float x, float y, int pixelSize, Color color, TextAlign align) {
    drawTextGradient(utf8, x, y, pixelSize, color, color, align);
}

void SdlRenderer::drawTextGradient(std::string_view utf8, float x, float y, int pixelSize, Color top, Color bottom,
                                   TextAlign align) {
    if (utf8.empty() || pixelSize <= 0 || (top.a == 0 && bottom.a == 0)) return;
    Impl& m = *impl_;
    const SDL_Color a{top.r, top.g, top.b, top.a}, b{bottom.r, bottom.g, bottom.b, bottom.a};
    if (const sdl::GlyphLine* line = m.line(utf8, pixelSize)) {
        if (align == TextAlign::Center)
            x -= float(line->w) / 2.f;
        else if (align == TextAlign::Right)
            x -= float(line->w);
        // Whole pixels keep the glyphs sharp.
        const float x0 = float(std::lround(x)), y0 = float(std::lround(y));
        const bool plain = top == bottom;
        auto shade = [&](float at) {
            float t = std::clamp(at / float(std::max(1, line->h)), 0.f, 1.f);
            auto mix = [t](Uint8 p, Uint8 q) { return Uint8(std::lround(float(p) + (float(q) - float(p)) * t)); };
            return SDL_Color{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
        };
        for (const auto& q : line->quads)
            m.addQuad(x0 + q.x0, y0 + q.y0, x0 + q.x1, y0 + q.y1, q.uv, plain ? a : shade(q.y0),
                      plain ? a : shade(q.y1));
        return;
    }
    sdl::CachedText* t = m.text(utf8, pixelSize);
    // Nothing could be rendered, so the text is skipped without an error.
    if (!t->texture) return;
    if (align == TextAlign::Center)
        x -= float(t->w) / 2.f;
    else if (align == TextAlign::Right)
        x -= float(t->w);
    m.flush();  // what came before stays below
    float x0 = float(std::lround(x)), y0 = float(std::lround(y));
    float x1 = x0 + float(t->w), y1 = y0 + float(t->h);
    // The upper corners carry the top colour and the lower ones the bottom colour; SDL blends
    // between them, giving the same gradient over the whole line.
    const SDL_Vertex v[4] = {
        {{x0, y0}, a, {0, 0}}, {{x1, y0}, a, {1, 0}}, {{x1, y1}, b, {1, 1}}, {{x0, y1}, b, {0, 1}}};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    m.check(SDL_RenderGeometry(m.renderer.get(), t->texture.get(), v, 4, idx, 6), "SDL_RenderGeometry");
    // This call bypasses the batch, so it is counted here.
    m.stats.drawCalls += 1;
    m.stats.triangles += 2;
}

// Looks in the caches first, so the size matches what is drawn, but adds nothing to them. A bad
// size, font or text measures 0 by 0.
TextSize SdlRenderer::measureText(std::string_view utf8, int pixelSize) {
    Impl& m = *impl_;
    if (pixelSize <= 0) return {};
    TTF_Font* f = m.font(pixelSize);
    if (!f) return {};
    // Empty text still has the height of a line.
    if (utf8.empty()) return {0, TTF_FontHeight(f)};
    if (auto it = m.lines.find(m.textKey(utf8, pixelSize));
        it != m.lines.end() && it->second.generation == m.atlas.generation())
        return {it->second.w, it->second.h};
    // `m.key` was filled by the textKey() call just above, so this lookup must come after it.
    if (auto it = m.texts.find(m.key); it != m.texts.end() && it->second.texture) return {it->second.w, it->second.h};
    m.scratch.assign(utf8);
    TextSize size;
    if (TTF_SizeUTF8(f, m.scratch.c_str(), &size.w, &size.h) != 0) return {};
    return size;
}

}  // namespace xh
