#pragma once
// UserDefault: the program's stored settings by group and name, over the engine's store.
// The engine key is group + "_" + name ("udid" and "udid" make "udid_udid"). Every write
// flushes the store to its file at once. Numbers other than integers and flags are kept as
// their "%f" text. Main loop thread.
#include <string>

class UserDefault {
public:
    static UserDefault* getInstance();
    static void destroyInstance();

    void setValueForKey(const std::string& group, const std::string& name, const std::string& text);
    void setStringForKey(const std::string& group, const std::string& name, const std::string& text);
    std::string getStringForKey(const std::string& group, const std::string& name, const std::string& fallback);
    std::string getStringForKey(const std::string& group, const std::string& name);

    void setFloatForKey(const std::string& group, const std::string& name, float value);
    void setDoubleForKey(const std::string& group, const std::string& name, double value);
    // Both read the stored text with "%f", so both give single precision; a stored text
    // that is not a number gives the fallback.
    float getFloatForKey(const std::string& group, const std::string& name, float fallback);
    float getFloatForKey(const std::string& group, const std::string& name);
    double getDoubleForKey(const std::string& group, const std::string& name, double fallback);
    double getDoubleForKey(const std::string& group, const std::string& name);

    // Stored as "%d" text (flags as 0 or 1), read back by the engine's integer and flag reads.
    void setIntegerForKey(const std::string& group, const std::string& name, int value);
    void setBoolForKey(const std::string& group, const std::string& name, bool flag);
    int getIntegerForKey(const std::string& group, const std::string& name, int fallback);
    int getIntegerForKey(const std::string& group, const std::string& name);
    bool getBoolForKey(const std::string& group, const std::string& name, bool fallback);
    bool getBoolForKey(const std::string& group, const std::string& name);

    static std::string keyOf(const std::string& group, const std::string& name) { return group + "_" + name; }

private:
    UserDefault() = default;
};
