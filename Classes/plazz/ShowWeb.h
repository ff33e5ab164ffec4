#pragma once
// Opening a web page over the table or hall screen.
#include <string>

#include "engine/base/Types.h"

namespace plat {
class Node;
}

// Opens the URL in the host's web view (with the height variant); the node, point and scale
// are the caller's layout and do not change what the host shows.
void pfShowWeb(const std::string& url, plat::Node* node, const plat::Vec2& point, float scale);
