/*
 * Writes numbered pictures of the client, by itself when the shown scene changes or on request; an
 * empty directory turns both off.
 */
#include "Snapshots.h"

#include <cctype>
#include <cstdio>

namespace {

// Letters and digits of the label, other runs of characters as one '-'.
std::string fileLabel(const std::string& label) {
    std::string out;
    for (unsigned char c : label) {
        if (std::isalnum(c)) out += static_cast<char>(std::tolower(c));
        else if (!out.empty() && out.back() != '-') out += '-';
    }
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out.substr(0, 48);
}

}  // namespace

void Snapshots::afterFrame() {
    if (!enabled()) return;
    const void* scene = m_shownScene();
    if (!scene || scene == m_last) return;
    // Noted before the write, so a picture that fails is not tried again on every frame of the
    // same scene.
    m_last = scene;
    take("");
}

void Snapshots::take(const std::string& label) {
    if (!enabled()) return;
    const char* name = m_sceneClass();
    // Dropping the first digit pads the number: count 0 gives 1001, then "001". A failed write
    // leaves the count, so the next picture reuses the number.
    std::string file = std::to_string(1000 + m_count + 1).substr(1) + "-" + (*name ? name : "Scene");
    const std::string suffix = fileLabel(label);
    if (!suffix.empty()) file += "-" + suffix;
    const std::string path = m_directory + "/" + file + ".png";
    if (m_write(path.c_str())) ++m_count;
    else std::fprintf(stderr, "plaza-desktop: cannot write %s\n", path.c_str());
}
