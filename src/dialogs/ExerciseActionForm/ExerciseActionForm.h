#pragma once

#include "ExerciseActions.h"

#include <QDialog>

class AsyncRequest;
class TitleWidget;

namespace Ui {
class ExerciseActionForm;
}

// Asks for the name and the description of a repository object that an
// action is about to create or copy. OK refuses names that the repository
// cannot hold (a tool tip at the name field explains why) and leaves the
// dialog open; every button press restarts the server's log-out timer.
class ExerciseActionForm : public QDialog
{
    Q_OBJECT

public:
    ExerciseActionForm(ExerciseActions action, QWidget* parent = nullptr,
                       Qt::WindowFlags f = Qt::WindowFlags());
    ~ExerciseActionForm() override;

    // Title text and icon of the action; unknown values show
    // "Неизвестная операция" and keep the icon. EA_RenameConfig also focuses the name.
    void SetFlag(ExerciseActions action);
    // The name field (at most 31 characters).
    void SetName(const QString& name);
    QString GetName() const;
    // The description field (at most 32 characters; not checked).
    void SetDesc(const QString& desc);
    QString GetDesc() const;
    // Bridge whose ResetTimeOut every button press calls; not owned.
    void SetRequester(AsyncRequest* requester);

protected:
    // Every showing starts in the name field, wherever the focus was when the
    // dialog last closed: typing goes into the name, never into the
    // description or onto a button.
    void showEvent(QShowEvent* event) override;

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    Ui::ExerciseActionForm* m_ui;
    TitleWidget* m_title;
    AsyncRequest* m_requester = nullptr;
};
