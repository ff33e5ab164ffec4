/*
 * Formats each message into a stack buffer and passes the finished line to write(), which copies
 * it to every live LogCapture and, while echo is on, prints it to stderr. One mutex guards the
 * capture list, the echo flag and the captured lines, so a capture can be read while other threads
 * log.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// Built on first use, so static initialisers elsewhere can already log.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}

bool g_echo = true;

}  // namespace

// Takes no lock itself: the caller must hold logMutex(), which is not recursive.
void appendToCaptures(const std::string& line) {
    for (LogCapture* capture : captures()) capture->m_lines.push_back(line);
}

// Writes one line; allocates only when a capture is listening, so logging on the packet
// paths costs no heap allocation.
static void write(const char* line) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (!captures().empty()) appendToCaptures(line);
    if (g_echo) std::fprintf(stderr, "%s\n", line);
}

void log(const char* format, ...) {
    // Longer messages are cut to 2047 characters plus the terminator.
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(buffer);
}

bool assertLog(bool condition, const char* source, const char* function, const char* message) {
    if (!condition) {
        char line[1024];
        std::snprintf(line, sizeof line, "Assert failed: %s %s: %s", source ? source : "", function ? function : "",
                      message ? message : "");
        write(line);
    }
    return condition;
}

void setLogEcho(bool echo) {
    std::lock_guard<std::mutex> lock(logMutex());
    g_echo = echo;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(logMutex());
    return m_lines;
}

// Must not lock here, since count() takes the same mutex.
bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

// Counts matching lines, not occurrences: "aa" counts once for "a".
size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(logMutex());
    return std::count_if(m_lines.begin(), m_lines.end(),
                         [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(logMutex());
    m_lines.clear();
}

}  // namespace plat
