// Comparing made text with a reviewed copy in golden/. Set
// BREVOLIN_UPDATE_GOLDEN=1 to rewrite the copies after a deliberate change,
// then review the diff.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace brevolin {

inline std::string readAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing " + path + ">";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void compareWithGolden(const std::string &name, const std::string &bytes) {
    const std::string path = std::string(BREVOLIN_GOLDEN_DIR) + "/" + name;
    const char *update = std::getenv("BREVOLIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << bytes;
        return;
    }
    EXPECT_EQ(bytes, readAll(path)) << "differs from " << path;
}

} // namespace brevolin
