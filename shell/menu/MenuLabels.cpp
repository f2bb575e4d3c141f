/*
 * Fills the whole set of menu texts for one language code, joining productName into three of them
 * at each call. The code is compared exactly, so a raw tag such as "de-AT" or "DE" would get the
 * English set; MenuBarHolder normalizes before it builds.
 */
#include "shell/menu/MenuLabels.h"

#include "shell/menu/ProductName.h"

using namespace Qt::StringLiterals;

MenuLabels MenuLabels::forLanguage(const QString& language)
{
    if (language == u"de"_s) {
        return {
            .about = u"Über "_s + productName,
            .hide = productName + u" ausblenden"_s,
            .quit = productName + u" beenden"_s,
            .editMenu = u"Bearbeiten"_s,
            .undo = u"Widerrufen"_s,
            .redo = u"Wiederholen"_s,
            .cut = u"Ausschneiden"_s,
            .copy = u"Kopieren"_s,
            .paste = u"Einsetzen"_s,
            .selectAll = u"Alles auswählen"_s,
            .windowMenu = u"Fenster"_s,
            .minimize = u"Im Dock ablegen"_s,
            .zoom = u"Zoomen"_s,
            .close = u"Schließen"_s,
        };
    }
    // Initializers must keep the declaration order of MenuLabels, and a field left out would
    // silently become an empty label.
    return {
        .about = u"About "_s + productName,
        .hide = u"Hide "_s + productName,
        .quit = u"Quit "_s + productName,
        .editMenu = u"Edit"_s,
        .undo = u"Undo"_s,
        .redo = u"Redo"_s,
        .cut = u"Cut"_s,
        .copy = u"Copy"_s,
        .paste = u"Paste"_s,
        .selectAll = u"Select All"_s,
        .windowMenu = u"Window"_s,
        .minimize = u"Minimize"_s,
        .zoom = u"Zoom"_s,
        .close = u"Close"_s,
    };
}
