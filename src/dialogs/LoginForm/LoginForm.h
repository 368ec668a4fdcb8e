#pragma once

#include <QDialog>

class TitleWidget;

namespace Ui {
class LoginForm;
}

// User name and password. The last accepted user name is kept under
// admin_user in ./tarvikadmin.ini; the password is never stored.
class LoginForm : public QDialog
{
    Q_OBJECT

public:
    explicit LoginForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~LoginForm() override;

    // The user name field.
    void SetUserName(const QString& name);
    QString GetUsername() const;
    // The masked password field. Callers read it after exec() and clear it
    // with SetPassword(QString()) as soon as the log-in has been sent.
    void SetPassword(const QString& password);
    QString GetPassword() const;

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    Ui::LoginForm* m_ui;
    TitleWidget* m_title;
};
