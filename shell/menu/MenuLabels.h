#pragma once

#include <QString>

// The fourteen labels of the menu bar in one language. about, hide and quit are formed from the
// product name; the others are fixed texts.
struct MenuLabels
{
    QString about;
    QString hide;
    QString quit;
    QString editMenu;
    QString undo;
    QString redo;
    QString cut;
    QString copy;
    QString paste;
    QString selectAll;
    QString windowMenu;
    QString minimize;
    QString zoom;
    QString close;

    // German for "de", English for any other code.
    static MenuLabels forLanguage(const QString& language);
};
