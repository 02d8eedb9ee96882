// Shared pieces of the scene tests.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/protocol/frame.h"

// Fixtures are looked up under KL57_SOURCE_DIR when it is set, otherwise relative to the working
// directory.
inline std::string fixture_path(const char *name)
{
    const char *src = std::getenv("KL57_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/scenes/fixtures/" + name;
}

// A file that cannot be opened yields an empty string.
inline std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void spit(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}
