// Finds the font the interface is drawn with: one that has the Chinese glyphs the game needs.
#pragma once
#include <string>

#include "platform/render/RenderError.h"

namespace xh {

struct FontFile {
    std::string path;
    int index = 0;  // face index inside a collection (.ttc)
};

class FontLocator {
public:
    // XH_FONT (a .ttf/.ttc path, face 0) wins when set; otherwise asks fontconfig for an installed
    // font that covers the game's Chinese text. Throws RenderError when neither gives a usable file.
    static FontFile find();
    // Only the fontconfig search, ignoring XH_FONT.
    static FontFile findInstalled();
};

}  // namespace xh
