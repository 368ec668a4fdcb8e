#include "ConnectionProcessForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_ConnectionProcessForm.h"

ConnectionProcessForm::ConnectionProcessForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::ConnectionProcessForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/connectionprocesswindow/resources/server_icon.svg"));
}

ConnectionProcessForm::~ConnectionProcessForm()
{
    delete m_ui;
}

void ConnectionProcessForm::SetTitle(const QString& text)
{
    m_title->SetTitle(text);
}

void ConnectionProcessForm::reject()
{
    // Only a visible box can be stopped: a second Escape or a close of an
    // already hidden box must not stop twice.
    if (!isVisible())
        return;
    QDialog::reject();
    emit stopconnect();
}

void ConnectionProcessForm::on_cancelButton_clicked()
{
    reject();
}
