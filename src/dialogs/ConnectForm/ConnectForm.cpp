/*
 * Collects the names, addresses and time-out for two servers. The constructor fills the fields
 * from the settings file; from then on the getters read the widgets directly, so they return
 * whatever the user has typed so far. The buttons just accept or reject.
 */
#include "ConnectForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_ConnectForm.h"

#include <QRegularExpression>
#include <QSettings>

ConnectForm::ConnectForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::ConnectForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/connectwindow/resources/dialog_server_icon.svg"));
    m_title->SetTitle(QStringLiteral("Соединение с сервером"));

    QSettings settings(QStringLiteral("tarvikadmin.ini"), QSettings::IniFormat);
    // Set before the first value() call, so that non-ASCII server names are decoded as UTF-8.
    settings.setIniCodec("UTF-8");
    m_ui->ServerNameEdit1->setText(settings.value(QStringLiteral("admin_serverName1")).toString());
    m_ui->ServerIPEdit1->setText(settings.value(QStringLiteral("admin_serverIp1")).toString());
    m_ui->ServerNameEdit2->setText(settings.value(QStringLiteral("admin_serverName2")).toString());
    m_ui->ServerIPEdit2->setText(settings.value(QStringLiteral("admin_serverIp2")).toString());
    // Only the time-out has a default; the other fields stay empty when their key is absent.
    m_ui->TimeoutEdit->setText(settings.value(QStringLiteral("admin_timeout"), QStringLiteral("120")).toString());
    m_ui->ServerIPEdit1->setFocus();
}

ConnectForm::~ConnectForm()
{
    // The generated Ui object is no QObject, so Qt's parent ownership does not free it; the
    // widgets themselves belong to the dialog.
    delete m_ui;
}

QString ConnectForm::GetServerName1() const
{
    return m_ui->ServerNameEdit1->text();
}

QString ConnectForm::GetServerName2() const
{
    return m_ui->ServerNameEdit2->text();
}

QString ConnectForm::GetServerIP1() const
{
    return m_ui->ServerIPEdit1->text();
}

QString ConnectForm::GetServerIP2() const
{
    return m_ui->ServerIPEdit2->text();
}

int ConnectForm::GetTimeout() const
{
    // Digits only: a sign would otherwise let "-1" become a huge unsigned
    // time-out further down the road.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString text = m_ui->TimeoutEdit->text();
    // An empty field, "-1", "+5" and " 30" all fail the pattern and give 0.
    if (!digits.match(text).hasMatch())
        return 0;
    // Digits alone can still exceed an int: "99999999999" clears ok and also gives 0.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

void ConnectForm::SetMode(signed char mode)
{
    m_mode = mode != 0;
    m_ui->cancelButton->setText(m_mode ? QStringLiteral("Отмена") : QStringLiteral("Выход"));
}

void ConnectForm::on_okButton_clicked()
{
    accept();
}

void ConnectForm::on_cancelButton_clicked()
{
    reject();
}
