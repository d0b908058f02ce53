// A text file shipped with the game (tables), read whole at start-up.
#pragma once
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace xh {

struct TextAsset {
    std::string name;  // file name without folders, for messages
    std::string text;

    // Reads the file byte for byte; a missing or unreadable file throws naming the path.
    static TextAsset load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error(path + ": cannot read the file");
        std::ostringstream ss;
        ss << in.rdbuf();
        auto slash = path.find_last_of('/');
        return {slash == std::string::npos ? path : path.substr(slash + 1), ss.str()};
    }
};

}  // namespace xh
