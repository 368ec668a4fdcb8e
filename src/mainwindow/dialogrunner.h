#pragma once

#include <QSet>
#include <QString>

class MessageBoxForm;
class QDialog;

// How a modal dialog ended: by the user's answer, or without one (closed by
// the program, or not run because it was already running).
enum class DialogEnd { Accepted, Rejected, NotByUser };

// What the user is told when a model refuses a command: a text per refusing
// code, with its own title where the command's does not fit; any code the table
// does not list is reported with the unknown-code prefix and the code.
struct VerdictTexts {
    struct Row {
        int code;
        const char *text;
        const char *title = nullptr;
    };
    Row rows[4];
    const char *unknownPrefix;
};

// Runs the window's modal dialogs, so that only an answer the user gave counts
// as one: a dialog is never exec()'d while it runs already, and one that the
// program closed comes back as NotByUser. GUI thread only.
//
// The message box belongs to the window and outlives the runner.
class DialogRunner {
public:
    explicit DialogRunner(MessageBoxForm *box) : m_box(box) {}

    // Runs a dialog modally, unless it is running already (then the request
    // joins the running one and gives NotByUser).
    DialogEnd Run(QDialog *dialog);
    bool IsRunning(QDialog *dialog) const { return m_running.contains(dialog); }
    // The program is ending: from here on no dialog runs.
    void EndAll() { m_ended = true; }
    // Closes a visible dialog (accepting or rejecting it); a run waiting for
    // it gives NotByUser.
    void CloseByProgram(QDialog *dialog, bool accept = false);

    // Message boxes: a refusal (one close button, error icon) and a question
    // (yes/no, warning icon; true for yes). A box already up keeps its texts;
    // the new one is not shown.
    DialogEnd ShowBox(const QString &title, const QString &text, int style, bool warning);
    void Refuse(const QString &title, const QString &text);
    bool Confirm(const QString &title, const QString &text);
    // A model's verdict on a command: true for 0; any other code is refused with
    // its text from the table and gives false.
    bool Allowed(int code, const QString &title, const VerdictTexts &texts);

private:
    MessageBoxForm *m_box;
    QSet<QDialog *> m_running;
    // Dialogs that CloseByProgram closed while they ran.
    QSet<QDialog *> m_closedByProgram;
    bool m_ended = false;
};
