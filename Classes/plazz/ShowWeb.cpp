/*
 * Forwards a page request to the host bridge's showWeb.
 */
#include "plazz/ShowWeb.h"

#include "plazz/HostBridge.h"

void pfShowWeb(const std::string& url, plat::Node* /*node*/, const plat::Vec2& /*point*/, float /*scale*/) {
    showWeb(url.c_str(), 1);
}
