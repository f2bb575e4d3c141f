#pragma once

#include <QString>

// The application's fixed configuration, chosen when the program is built.
struct AppContext
{
    QString productName;
    QString version; // semantic version, major.minor.patch
    QString identifier; // bundle identifier
    QString description;

    struct Window
    {
        QString label; // "main"
        QString title;
        int width = 0; // inner size in logical points
        int height = 0;
    } window;
};

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it. Fatal when
// that thread cannot be created ("unable to create thread with 8MiB stack"); when building fails
// inside the thread, a message goes to standard error and the process exits with status 101.
AppContext buildAppContext();
