#pragma once

#include <QString>

// A plug-in library loaded as the host loads it: dlopen, exports by name, unload.
class Plugin {
public:
    explicit Plugin(const QString& path);  // raises std::runtime_error with dlerror's text
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The export of that name, or a std::runtime_error naming it.
    void* symbol(const char* name) const;
    // The export of that name, or nullptr.
    void* find(const char* name) const;

    template <typename Fn>
    Fn function(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }

private:
    void* handle_;
};
