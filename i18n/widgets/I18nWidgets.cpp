#include "i18n/widgets/I18nWidgets.h"

#include "i18n/I18n.h"
#include "i18n/widgets/TextMarkers.h"

#include <QComboBox>
#include <QLocale>
#include <QMetaProperty>
#include <QPointer>
#include <QSignalBlocker>
#include <QWidget>

namespace I18nWidgets {

namespace {

// The catalogue key named by marker on widget; nothing when the widget has no such marker.
std::optional<QString> markedKey(const QWidget* widget, const char* marker)
{
    const QVariant key = widget->property(marker);
    if (!key.isValid())
        return std::nullopt;
    return key.toString();
}

void setVisibleText(QWidget* widget, const QString& text)
{
    const QMetaObject* meta = widget->metaObject();
    for (const char* name : {"text", "title"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable()) {
            meta->property(index).write(widget, text);
            return;
        }
    }
}

void fill(const I18n& i18n, QWidget* widget)
{
    if (const auto key = markedKey(widget, TextMarkers::kText))
        setVisibleText(widget, i18n.t(*key));
    if (const auto key = markedKey(widget, TextMarkers::kTitle))
        widget->setToolTip(i18n.t(*key));
    if (const auto key = markedKey(widget, TextMarkers::kAccessibleName))
        widget->setAccessibleName(i18n.t(*key));
    if (const auto key = markedKey(widget, TextMarkers::kPlaceholder))
        widget->setProperty("placeholderText", i18n.t(*key));
}

QComboBox* findLanguageSelector(QWidget* root)
{
    const QString name = QString::fromUtf16(languageSelectorName);
    if (auto* selector = qobject_cast<QComboBox*>(root); selector && selector->objectName() == name)
        return selector;
    return root->findChild<QComboBox*>(name);
}

} // namespace

void apply(const I18n& i18n, QWidget* root)
{
    if (!root)
        return;
    const QString language = i18n.getLanguage();
    root->window()->setLocale(QLocale(language));

    fill(i18n, root);
    // findChildren() lists depth first, parents before their children: the order of the tree.
    const QList<QWidget*> descendants = root->findChildren<QWidget*>();
    for (QWidget* widget : descendants)
        fill(i18n, widget);

    if (QComboBox* selector = findLanguageSelector(root)) {
        const int index = selector->findData(language);
        if (index >= 0) {
            const QSignalBlocker quiet(selector);
            selector->setCurrentIndex(index);
        }
    }
}

void attachLanguageSelector(I18n& i18n, QComboBox* selector)
{
    if (!selector)
        return;
    // activated() comes only from the user, never from setCurrentIndex(); it also comes when the user
    // confirms the language already shown, which is no choice: storing it would stop the language
    // from following the system, and announcing it would redraw and resync for nothing.
    QObject::connect(selector, &QComboBox::activated, &i18n, [&i18n, selector](int index) {
        const QString picked = selector->itemData(index).toString();
        if (picked != i18n.getLanguage())
            i18n.setLanguage(picked, true);
    });
}

void bindWindow(I18n& i18n, QWidget* window)
{
    i18n.setWindowApplier([&i18n, target = QPointer<QWidget>(window)] {
        if (target)
            apply(i18n, target);
    });
    if (window)
        attachLanguageSelector(i18n, findLanguageSelector(window));
}

} // namespace I18nWidgets
