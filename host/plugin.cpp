/*
 * Wraps the dynamic loader for the host: the constructor loads with RTLD_NOW, so unresolved
 * symbols fail at load time, and with RTLD_LOCAL, so its symbols stay out of later loads. symbol
 * throws naming a missing export, find gives nullptr, and the destructor unloads.
 */
#include "host/plugin.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>

Plugin::Plugin(const QString& path) {
    handle_ = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(std::string("cannot load ") + path.toStdString() + ": " + dlerror());
}

Plugin::~Plugin() { dlclose(handle_); }

void* Plugin::symbol(const char* name) const {
    dlerror();
    void* s = dlsym(handle_, name);
    if (!s) throw std::runtime_error(std::string("the library has no export ") + name);
    return s;
}

void* Plugin::find(const char* name) const { return dlsym(handle_, name); }
