#pragma once
// The runner's way to point the client at a hall of its choice: a copy of the shipped
// deployment settings with the hall's addresses put in, written to a folder of its own that
// the client searches before its resources. The shipped file stays as it is.
#include <string>

struct HallAddress {
    std::string updateHost;  // "host:port" of the hall's HTTP server ("" = keep the shipped)
    std::string logonHost;   // "" = keep the shipped
    int logonPort = 0;       // 0 = keep the shipped
    int messagePort = 0;     // 0 = keep the shipped
    bool empty() const { return updateHost.empty() && logonHost.empty() && logonPort == 0 && messagePort == 0; }
};

// "host:port" into its parts; false when it is not of that form (port 1..65535).
bool parseHostPort(const std::string& text, std::string& host, int& port);

// Writes <folder>/deployment.plist: the shipped settings of `resources` with the address put
// in. False (and the reason) when the shipped file cannot be read or the copy not written.
bool writeHallSettings(const std::string& resources, const std::string& folder, const HallAddress& hall,
                       std::string& error);
