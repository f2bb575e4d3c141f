#include "sound/OutputModule.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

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
    if (!QFileInfo(m_path).isFile())
        return Failure {u"no sound output module at "_s + m_path};
    // Only the file given: QLibrary would otherwise try other names and suffixes for it.
    auto library = std::make_unique<QLibrary>();
    library->setFileName(m_path);
    if (!library->load())
        return Failure {u"the sound output module cannot be loaded: "_s + library->errorString()};
    const auto factory = reinterpret_cast<SoundOutputFactory>(library->resolve(kSoundOutputFactorySymbol));
    if (!factory) {
        const QString error = u"the sound output module has no "_s + QLatin1StringView(kSoundOutputFactorySymbol)
            + u" ("_s + m_path + u')';
        library->unload();
        return Failure {error};
    }
    m_library = std::move(library);
    m_factory = factory;
    return {};
}

void OutputModule::unload()
{
    m_factory = nullptr;
    if (m_library) {
        m_library->unload();
        m_library.reset();
    }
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
