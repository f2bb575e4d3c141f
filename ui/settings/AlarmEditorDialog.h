#pragma once

#include "base/Translate.h"
#include "ui/settings/MessageBox.h"

#include <QImage>
#include <QJsonObject>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AlarmManager;
class AlarmTimeEdit;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class SkipNextButton;

// The alarm editor (`alarm-modal`): a layer over the whole window, a darkened and blurred backdrop
// with the dialog in its middle (header with title and "×", the scrolling form, the action row with
// Delete and Save). It keeps no alarm data: it reads a record from the store when it opens and
// writes through the store on Save and Delete; the store announces the change to the list.
//
// "Skip next" (SkipNextButton) under the days acts on the stored record at once, as in the alarm
// list, and is shown only while an alarm that offers a skip is being edited.
//
// Enter in a field does nothing (no default button); Escape is the window's to route to closeModal.
// Its focus proxy is the time entry: the keyboard starts there when the editor opens.
class AlarmEditorDialog : public QWidget
{
    Q_OBJECT

public:
    using PreviewSound = std::function<void(const QString& soundId)>;

    // The editor covers `window` (its parent) and follows its size. It starts closed.
    AlarmEditorDialog(
        AlarmManager& alarms, Translate translate, PreviewSound previewSound, ShowMessage showMessage, QWidget* window);

    void openNewAlarmModal();
    // Opens the editor filled from the record; does nothing for an id the store does not hold.
    void editAlarm(const QString& id);
    // Marks the button of "recurring" or "once" `active` and sets the form's type value.
    void updateRepeatTypeUI(const QString& type);
    void previewSound();
    // Reads and checks the form, stores it, closes. Without a day: the message "Please select at
    // least one day." and nothing else.
    void saveAlarm();
    // Deletes the record being edited without asking, closes.
    void deleteCurrentAlarm();
    // Marks the editor `hidden` and forgets the record being edited; the fields keep their contents.
    void closeModal();

    bool isOpen() const;
    const std::optional<QString>& editingAlarmId() const { return m_editingAlarmId; }
    // Sets the texts built by code again in the current language: the title and the sound names.
    void retranslate();

signals:
    // A click on the backdrop closed the editor; it counts as a click outside the settings panel.
    void backdropClicked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildDialog();
    QWidget* buildForm();
    void present();
    void setTitle();
    // "Skip next" follows the stored record being edited; hidden for a new alarm.
    void showSkipNext();
    void placeDialog();
    QString t(const QString& key, const QVariantMap& values = {}) const;

    AlarmManager& m_alarms;
    Translate m_translate;
    PreviewSound m_previewSound;
    ShowMessage m_showMessage;
    std::optional<QString> m_editingAlarmId;
    QString m_repeatType;
    QImage m_backdrop;

    QFrame* m_dialog = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QScrollArea* m_scroll = nullptr;
    AlarmTimeEdit* m_time = nullptr;
    QLineEdit* m_label = nullptr;
    QWidget* m_typeSelector = nullptr;
    QPushButton* m_recurring = nullptr;
    QPushButton* m_once = nullptr;
    std::array<QPushButton*, 7> m_dayBoxes {};
    QComboBox* m_sound = nullptr;
    QPushButton* m_preview = nullptr;
    QSlider* m_volume = nullptr;
    QCheckBox* m_fade = nullptr;
    QCheckBox* m_snooze = nullptr;
    QSpinBox* m_snoozeMinutes = nullptr;
    SkipNextButton* m_skipNext = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_save = nullptr;
    QFrame* m_actions = nullptr;
    QFrame* m_header = nullptr;
};
