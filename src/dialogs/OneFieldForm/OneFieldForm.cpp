/*
 * Lets the user edit one line of text and hands it back through GetEditText. OK closes the dialog
 * only if the optional name check passes; both buttons first restart the server timer through the
 * requester, if one is set.
 */
#include "OneFieldForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_OneFieldForm.h"

OneFieldForm::OneFieldForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::OneFieldForm)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/onefieldwindow/resources/wassup_icon.svg"));
    m_ui->Edit->setFocus();
}

OneFieldForm::~OneFieldForm()
{
    delete m_ui;
}

void OneFieldForm::SetTitle(const QString& text)
{
    m_title->SetTitle(text);
}

void OneFieldForm::SetLabelText(const QString& text)
{
    m_ui->Label->setText(text);
}

void OneFieldForm::SetEditText(const QString& text)
{
    m_ui->Edit->setText(text);
}

QString OneFieldForm::GetEditText() const
{
    return m_ui->Edit->text();
}

void OneFieldForm::SetRequester(AsyncRequest* requester)
{
    m_requester = requester;
}

void OneFieldForm::SetNameCheck(bool on)
{
    m_nameCheck = on;
}

void OneFieldForm::on_okButton_clicked()
{
    DialogShell::ResetServerTimeOut(m_requester);
    // With the check off the field is not examined at all. A refused name shows its tool tip and
    // leaves the dialog open for correction.
    if (!m_nameCheck || DialogShell::NameFieldAcceptable(m_ui->Edit))
        accept();
}

void OneFieldForm::on_cancelButton_clicked()
{
    DialogShell::ResetServerTimeOut(m_requester);
    reject();
}
