#pragma once

#include <QString>

#include <functional>

// Where the application's resources lie (the folder holding "helpers/"), as the shell reports it:
// the path, or the shell's description of why it cannot tell.
struct ResourceDirLookup
{
    QString path;
    QString error; // empty when path is valid

    bool found() const { return error.isEmpty(); }
};

// Asked afresh by every install and uninstall. Tests hand in a fixed folder.
using ResourceDirProvider = std::function<ResourceDirLookup()>;
