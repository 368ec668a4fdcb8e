#pragma once

#include <QDialog>

class AsyncRequest;
class TitleWidget;

namespace Ui {
class MessageBox;
}

// The program's one message and question box. Callers set the title, the
// message, the button style and the icon, then run exec(). Between uses it
// rests in style 1 (one close button).
//
// Styles and results of exec():
//   0  "Да" 1, "Нет" 0
//   1  "Закрыть" 0
//   2  "Настройки" 1, "Закрыть" 0
//   3  "Сохранить" 0, "Не сохранять" 1, "Отмена" 2 (also Escape)
class MessageBoxForm : public QDialog
{
    Q_OBJECT

public:
    explicit MessageBoxForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~MessageBoxForm() override;

    // Title bar text (plain text).
    void SetTitle(const QString& text);
    // The message, word-wrapped, shown as plain text.
    void SetMessage(const QString& text);
    // Chooses the button set (see above); other values change no button.
    void SetWindowStyle(int style);
    // true: the warning icon; false: the error icon.
    void SetIcon(bool warning);
    // Bridge whose ResetTimeOut every button press calls; not owned, may be null.
    void SetRequester(AsyncRequest* requester);

    // Escape and closing the box act as the cancel button, so that in style 3
    // they cancel rather than answer "save".
    void reject() override;

private slots:
    void on_cancelButton_clicked();
    void on_okButton_clicked();
    void on_additionalButton_clicked();

private:
    void Finish(int result);
    void FitButtonRow();

    Ui::MessageBox* m_ui;
    TitleWidget* m_title;
    int m_style = 1;
    AsyncRequest* m_requester = nullptr;
};
