// A loadable library without the sound output module's factory, for the tests of a broken install.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int lerchrufNotASoundOutput()
{
    return 0;
}
