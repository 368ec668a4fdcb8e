#include "dialogrunner.h"

#include <QDialog>
#include <QPointer>

#include "MessageBoxForm.h"
#include "windowhelpers.h"

DialogEnd DialogRunner::Run(QDialog *dialog)
{
    // QDialog::exec() of a dialog whose exec() is still on the stack returns
    // -1 at once; that is nobody's answer. Nor is a dialog while the program
    // ends.
    if (m_ended || m_running.contains(dialog))
        return DialogEnd::NotByUser;
    m_running.insert(dialog);
    m_closedByProgram.remove(dialog);
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    m_running.remove(dialog);
    if (m_closedByProgram.remove(dialog) || !guard || result < 0)
        return DialogEnd::NotByUser;
    // A dialog still showing was not answered: its loop was ended from outside
    // (the application quitting), and its default result is no "Выход".
    if (dialog->isVisible()) {
        dialog->hide();
        return DialogEnd::NotByUser;
    }
    return result == QDialog::Accepted ? DialogEnd::Accepted : DialogEnd::Rejected;
}

void DialogRunner::CloseByProgram(QDialog *dialog, bool accept)
{
    if (!dialog || !dialog->isVisible())
        return;
    if (m_running.contains(dialog))
        m_closedByProgram.insert(dialog);
    if (accept)
        dialog->accept();
    else
        dialog->reject();
}

DialogEnd DialogRunner::ShowBox(const QString &title, const QString &text, int style, bool warning)
{
    if (m_running.contains(m_box))
        return DialogEnd::NotByUser;
    m_box->SetTitle(title);
    m_box->SetMessage(text);
    m_box->SetWindowStyle(style);
    m_box->SetIcon(warning);
    return Run(m_box);
}

void DialogRunner::Refuse(const QString &title, const QString &text)
{
    ShowBox(title, text, 1, false);
}

bool DialogRunner::Confirm(const QString &title, const QString &text)
{
    return ShowBox(title, text, 0, true) == DialogEnd::Accepted;
}

bool DialogRunner::Allowed(int code, const QString &title, const VerdictTexts &texts)
{
    if (code == 0)
        return true;
    for (const VerdictTexts::Row &row : texts.rows) {
        if (row.code == code) {
            Refuse(row.title ? U(row.title) : title, U(row.text));
            return false;
        }
    }
    // The unknown-code refusal texts end with the code and a full stop.
    Refuse(title, U(texts.unknownPrefix) + QString::number(code) + QLatin1Char('.'));
    return false;
}
