#pragma once
// The engine's log: printf-style lines, an assertion log that never stops the program,
// and a capture for tests. Safe to call from any thread (receive threads log too).
#include <functional>
#include <string>
#include <vector>

namespace plat {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs "<source> <function>: <message>" when `condition` is false; returns `condition`.
bool assertLog(bool condition, const char* source, const char* function, const char* message);

// Echo of log lines to stderr (on by default; tests usually turn it off).
void setLogEcho(bool echo);

// Collects every log line written while it lives (nesting allowed).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& text) const;
    size_t count(const std::string& text) const;
    void clear();

private:
    friend void appendToCaptures(const std::string& line);
    mutable std::vector<std::string> m_lines;
};

}  // namespace plat
