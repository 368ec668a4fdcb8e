#include "OneFieldForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_OneFieldForm.h"

#include <QShowEvent>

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

void OneFieldForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is reused: without this the focus stays where the last
    // opening left it, on "ОК" after a click there, and a typed blank would
    // confirm the old text. Every opening starts as the first: in the field,
    // its text selected, so that typing replaces it.
    m_ui->Edit->selectAll();
    m_ui->Edit->setFocus(Qt::OtherFocusReason);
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
