#pragma once

#include <QDialog>

class AsyncRequest;
class TitleWidget;

namespace Ui {
class OneFieldForm;
}

// One labelled text field: renaming an item or changing its description.
// Every button press restarts the server's inactivity log-out timer.
class OneFieldForm : public QDialog
{
    Q_OBJECT

public:
    explicit OneFieldForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~OneFieldForm() override;

    // Title bar text.
    void SetTitle(const QString& text);
    // Caption left of the field (plain text).
    void SetLabelText(const QString& text);
    // The field (at most 31 characters).
    void SetEditText(const QString& text);
    QString GetEditText() const;
    // Bridge whose ResetTimeOut every button press calls; not owned.
    void SetRequester(AsyncRequest* requester);
    // When on (the rename dialog), OK applies the object name rules of the
    // repository action dialog and refuses a bad name with the same tool tip.
    // Off by default: a description is free text.
    void SetNameCheck(bool on);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    Ui::OneFieldForm* m_ui;
    TitleWidget* m_title;
    AsyncRequest* m_requester = nullptr;
    bool m_nameCheck = false;
};
