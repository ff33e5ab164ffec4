#pragma once
// The transport's own command: the keep-alive (main 0, sub 1). Servers send it on idle
// connections; the client's packet engine swallows it and never answers.
namespace transport {

constexpr int kMainTransport = 0;
constexpr int kSubKeepAlive = 1;

}  // namespace transport
