#include "sound/OutputModule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {
std::mutex loading; // see the header

QString loaderError()
{
    const char* error = dlerror();
    return error ? QString::fromLocal8Bit(error) : u"unknown error"_s;
}
} // namespace

OutputModule::OutputModule(QString path)
    : m_path(std::move(path))
{ }

OutputModule::~OutputModule()
{
    unload();
}

Result<> OutputModule::load()
{
    if (isLoaded())
        return {};
    const std::lock_guard lock(loading);
    if (!QFileInfo(m_path).isFile())
        return Failure {u"no sound output module at "_s + m_path};
    void* const handle = dlopen(QFile::encodeName(m_path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Failure {u"the sound output module cannot be loaded: "_s + loaderError()};
    const auto factory = reinterpret_cast<SoundOutputFactory>(dlsym(handle, kSoundOutputFactorySymbol));
    if (!factory) {
        dlclose(handle);
        return Failure {u"the sound output module has no "_s + QLatin1StringView(kSoundOutputFactorySymbol) + u" ("_s
            + m_path + u')'};
    }
    m_handle = handle;
    m_factory = factory;
    return {};
}

void OutputModule::unload()
{
    m_factory = nullptr;
    if (!m_handle)
        return;
    const std::lock_guard lock(loading);
    dlclose(std::exchange(m_handle, nullptr));
}

SoundOutput* OutputModule::make(const SoundOutputSetup& setup) const
{
    return m_factory ? m_factory(&setup) : nullptr;
}

Result<> OutputModule::check(const QString& path)
{
    OutputModule module(path);
    return module.load();
}
