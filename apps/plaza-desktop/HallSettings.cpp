/*
 * Splits a host:port text and writes a deployment.plist adjusted to a given hall. The writer
 * parses the shipped copy from the resources folder, overrides just the keys for which the hall
 * address has a value, and saves the result under the same name in the given folder, so the
 * remaining keys keep their shipped values.
 */
#include "HallSettings.h"

#include <plist/plist.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistFree>;

struct FreeText {
    void operator()(char* text) const { plist_to_xml_free(text); }
};

void setText(plist_t dict, const char* key, const std::string& value) {
    // The dictionary takes ownership of the new node and replaces an existing value of that key.
    plist_dict_set_item(dict, key, plist_new_string(value.c_str()));
}

}  // namespace

// Splits at the last colon, so "hall:8600" gives "hall" and 8600. For "hall:" strtol yields 0,
// which the range check refuses. On failure host and port keep their former values.
bool parseHostPort(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || number < 1 || number > 65535) return false;
    host = text.substr(0, colon);
    port = static_cast<int>(number);
    return true;
}

bool writeHallSettings(const std::string& resources, const std::string& folder, const HallAddress& hall,
                       std::string& error) {
    const std::string shipped = resources + "/deployment.plist";
    std::ifstream in(shipped, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t parsed = nullptr;
    plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &parsed);
    Plist settings(parsed);
    if (!settings || plist_get_node_type(parsed) != PLIST_DICT) {
        error = "cannot read " + shipped;
        return false;
    }
    // An empty host, or a port of zero or less further down, leaves the shipped value in place.
    if (!hall.updateHost.empty()) {
        plist_t hosts = plist_new_array();
        for (int i = 0; i < 4; ++i) plist_array_append_item(hosts, plist_new_string(hall.updateHost.c_str()));
        plist_dict_set_item(parsed, "update_hosts", hosts);
        const std::string web = "http://" + hall.updateHost;
        setText(parsed, "match_host", web);
        setText(parsed, "web_host", web);
        setText(parsed, "download_page_android", web + "/download/android.html");
        setText(parsed, "download_page_ios", web + "/download/ios.html");
    }
    if (!hall.logonHost.empty()) setText(parsed, "logon_host", hall.logonHost);
    if (hall.logonPort > 0) plist_dict_set_item(parsed, "logon_port", plist_new_uint(static_cast<uint64_t>(hall.logonPort)));
    if (hall.messagePort > 0)
        plist_dict_set_item(parsed, "message_port", plist_new_uint(static_cast<uint64_t>(hall.messagePort)));

    char* out = nullptr;
    uint32_t length = 0;
    plist_to_xml(parsed, &out, &length);
    std::unique_ptr<char, FreeText> text(out);
    // An existing folder is accepted. Missing parent folders are not created, so mkdir fails for
    // them and the reason goes into the error.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string path = folder + "/deployment.plist";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.get(), length);
    // The flush pushes buffered bytes out now, so a failure such as a full disk is noticed before
    // success is returned.
    if (!text || !file.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
