#pragma once

#include <QDialog>

class TitleWidget;

namespace Ui {
class ConnectForm;
}

// Settings of the redundant server pair: two names, two IPv4 addresses and
// the inactivity time-out. Prefilled once from ./tarvikadmin.ini; the dialog
// never writes the file (the main window does after acceptance).
class ConnectForm : public QDialog
{
    Q_OBJECT

public:
    explicit ConnectForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~ConnectForm() override;

    // Current texts of the name and address fields.
    QString GetServerName1() const;
    QString GetServerName2() const;
    QString GetServerIP1() const;
    QString GetServerIP2() const;
    // The time-out field in seconds; 0 unless it holds a plain number 0..999.
    int GetTimeout() const;
    // Non-zero: a connection exists, cancel reads "Отмена"; zero: cancelling
    // quits the program, cancel reads "Выход".
    void SetMode(signed char mode);

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    Ui::ConnectForm* m_ui;
    TitleWidget* m_title;
    bool m_mode = true;
};
