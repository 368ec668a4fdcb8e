/*
 * Wraps the generated about box: adds the title bar, shows a build caption set by the caller and
 * closes on its button.
 */
#include "AboutForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_AboutForm.h"

AboutForm::AboutForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::About)
{
    // Must come first: it creates the layout that receives the title bar and connects
    // on_cancelButton_clicked by name.
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout,
                                           QStringLiteral(":/aboutwindow/resources/info_icon.svg"));
    m_title->SetTitle(QStringLiteral("О программе"));
}

AboutForm::~AboutForm()
{
    delete m_ui;
}

void AboutForm::SetName(const QString& text)
{
    m_ui->BuildLabel->setText(text);
}

void AboutForm::on_cancelButton_clicked()
{
    reject();
}
