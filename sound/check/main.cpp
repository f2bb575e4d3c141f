// Whether the sound output module loads, tried in this process of its own so that the program's
// start-up check leaves the module's libraries out of the program until a sound is needed.
//
// No arguments: the module is the one at its fixed place relative to this executable. Exits 0 when
// it loads (and unloads it again); otherwise prints the reason on stderr, one line, and exits 1.

#include "sound/OutputModule.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    const QString module = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                                               .filePath(QLatin1StringView(LERCHRUF_SOUND_OUTPUT_FROM_CHECK) + u'/'
                                                   + QLatin1StringView(LERCHRUF_SOUND_OUTPUT_FILE)));
    if (const Result<> loads = OutputModule::check(module); !loads) {
        std::fprintf(stderr, "%s\n", loads.error().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
