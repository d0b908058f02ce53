#include "platform/render/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace xh {
namespace {

constexpr const char* kNoFont = "no Chinese font found: install the package fonts-wqy-microhei";

// A few common Chinese characters (中文字体): a font without them has no Chinese at all.
constexpr FcChar32 kNeeded[] = {0x4E2D, 0x6587, 0x5B57, 0x4F53};

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

bool usable(FcPattern* font) {
    FcBool scalable = FcTrue;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) return false;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars) return false;
    for (FcChar32 c : kNeeded)
        if (!FcCharSetHasChar(chars, c)) return false;
    FcChar8* file = nullptr;
    return FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file && *file;
}

}  // namespace

FontFile FontLocator::find() {
    const char* fromEnv = std::getenv("XH_FONT");
    if (!fromEnv || !*fromEnv) return findInstalled();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fromEnv, ec))
        throw RenderError(std::string("XH_FONT=") + fromEnv + ": no such font file");
    return {fromEnv, 0};
}

FontFile FontLocator::findInstalled() {
    // A private configuration rather than the global one: nothing is left behind after the search.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) throw RenderError(kNoFont);

    std::unique_ptr<FcPattern, PatternDeleter> pattern(
        FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Micro Hei:lang=zh-cn")));
    if (!pattern) throw RenderError(kNoFont);
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    // Best match first; take the first candidate that really has the glyphs, since fontconfig
    // always answers with something, e.g. a Latin-only fallback.
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetDeleter> fonts(
        FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (!fonts) throw RenderError(kNoFont);
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (!usable(font)) continue;
        FcChar8* file = nullptr;
        FcPatternGetString(font, FC_FILE, 0, &file);
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return {reinterpret_cast<const char*>(file), index};
    }
    throw RenderError(kNoFont);
}

}  // namespace xh
