/*
 * Shows one reusable box whose buttons and exec() result depend on the current style. Callers
 * configure it before exec(); each button then leads to Finish or reject, which restart the server
 * timer, return the box to style 1 and end the dialog. The styles build on that resting state, so
 * an exit path that skipped the reset would leave wrong buttons for the next use.
 */
#include "MessageBoxForm.h"

#include "DialogShell.h"
#include "TitleWidget.h"
#include "ui_MessageBoxForm.h"

#include <algorithm>

namespace {
const char* const kErrorIcon = ":/messageboxwindow/resources/error_icon.svg";
const char* const kWarningIcon = ":/messageboxwindow/resources/ahtung_icon.svg";
} // namespace

MessageBoxForm::MessageBoxForm(QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_ui(new Ui::MessageBox)
{
    m_ui->setupUi(this);
    m_title = DialogShell::InstallTitleBar(this, m_ui->verticalLayout, QString::fromLatin1(kErrorIcon));
    m_ui->okButton->hide();
    m_ui->additionalButton->hide();
    SetWindowStyle(1);
}

MessageBoxForm::~MessageBoxForm()
{
    delete m_ui;
}

void MessageBoxForm::SetTitle(const QString& text)
{
    m_title->SetTitle(text);
}

void MessageBoxForm::SetMessage(const QString& text)
{
    m_ui->FirstString->setText(text);
}

// Styles set only what differs from style 1: style 0 does not hide the additional button, and
// style 2 relies on the cancel button still reading "Закрыть".
void MessageBoxForm::SetWindowStyle(int style)
{
    m_style = style;
    switch (style) {
    case 0:
        m_ui->cancelButton->setText(QStringLiteral("Нет"));
        m_ui->okButton->setText(QStringLiteral("Да"));
        m_ui->okButton->show();
        break;
    case 1:
        m_ui->cancelButton->setText(QStringLiteral("Закрыть"));
        m_ui->okButton->hide();
        m_ui->additionalButton->hide();
        break;
    case 2:
        m_ui->okButton->setText(QStringLiteral("Настройки"));
        m_ui->okButton->show();
        break;
    case 3:
        m_ui->cancelButton->setText(QStringLiteral("Отмена"));
        m_ui->okButton->setText(QStringLiteral("Не сохранять"));
        m_ui->okButton->show();
        m_ui->additionalButton->setText(QStringLiteral("Сохранить"));
        m_ui->additionalButton->show();
        break;
    default:
        break;
    }
    FitButtonRow();
}

void MessageBoxForm::FitButtonRow()
{
    // The row keeps its right edge and its gaps; a button grows to the left
    // only when its text does not fit the common width ("Не сохранять" does not).
    constexpr int kWidth = 84, kGap = 20, kPadding = 12;
    // QRect::right() is left + width - 1, hence the + 1. With an edge at 400, an 84-wide cancel
    // button starts at 316 and the next button ends at 296; if its text needs 90, it is 102 wide
    // and starts at 194. Hidden buttons are placed too.
    int right = m_ui->cancelButton->geometry().right() + 1;
    for (QPushButton* b : {m_ui->cancelButton, m_ui->okButton, m_ui->additionalButton}) {
        b->ensurePolished();  // the style sheet's font
        const int width = std::max(kWidth, b->fontMetrics().horizontalAdvance(b->text()) + kPadding);
        b->setGeometry(right - width, b->y(), width, b->height());
        right -= width + kGap;
    }
}

void MessageBoxForm::SetIcon(bool warning)
{
    m_title->SetIcon(QString::fromLatin1(warning ? kWarningIcon : kErrorIcon));
}

void MessageBoxForm::SetRequester(AsyncRequest* requester)
{
    m_requester = requester;
}

void MessageBoxForm::reject()
{
    DialogShell::ResetServerTimeOut(m_requester);
    // Read before SetWindowStyle(1) overwrites m_style; otherwise a cancelled save question would
    // return 0, the result that means "Сохранить".
    const bool saveQuestion = m_style == 3;
    SetWindowStyle(1);
    if (saveQuestion)
        done(2);
    else
        QDialog::reject();
}

void MessageBoxForm::on_cancelButton_clicked()
{
    reject();
}

void MessageBoxForm::on_okButton_clicked()
{
    Finish(1);
}

void MessageBoxForm::on_additionalButton_clicked()
{
    // The argument is evaluated before Finish resets the style, so it still sees the style the
    // user answered.
    Finish(m_style == 3 ? 0 : 1);
}

void MessageBoxForm::Finish(int result)
{
    DialogShell::ResetServerTimeOut(m_requester);
    SetWindowStyle(1);
    SetIcon(false);
    // Other results go to done() directly, as this class's reject() would restart the timer again.
    if (result == 1)
        accept();
    else
        done(result);
}
