/*
 * Asks for a user name and password, filling in the name from an INI file and writing it back on
 * OK. The entered texts stay in the fields, where the caller reads them after the dialog closes.
 */
#include "LoginForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_LoginForm.h"

#include <QSettings>

namespace {
// A relative path, so the file is looked up in the process's current directory.
const QString kSettingsFile = QStringLiteral("tarvikadmin.ini");
const QString kUserKey = QStringLiteral("admin_user");
} // namespace

LoginForm::LoginForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::LoginForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/loginwindow/resources/autorization_icon.svg"));
    m_title->SetTitle(QStringLiteral("Аутентификация"));

    QSettings settings(kSettingsFile, QSettings::IniFormat);
    // The codec must be set before the first access and match the one used when saving, or
    // non-ASCII names would be read back wrongly.
    settings.setIniCodec("UTF-8");
    m_ui->UserName->setText(settings.value(kUserKey).toString());
    m_ui->Password->setEchoMode(QLineEdit::Password);
    m_ui->UserName->setFocus();
}

LoginForm::~LoginForm()
{
    delete m_ui;
}

void LoginForm::SetUserName(const QString& name)
{
    m_ui->UserName->setText(name);
}

QString LoginForm::GetUsername() const
{
    return m_ui->UserName->text();
}

void LoginForm::SetPassword(const QString& password)
{
    m_ui->Password->setText(password);
}

QString LoginForm::GetPassword() const
{
    return m_ui->Password->text();
}

void LoginForm::on_okButton_clicked()
{
    QSettings settings(kSettingsFile, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(kUserKey, m_ui->UserName->text());
    // Writes the file now, before accept() lets the caller continue.
    settings.sync();
    accept();
}

void LoginForm::on_cancelButton_clicked()
{
    reject();
}
