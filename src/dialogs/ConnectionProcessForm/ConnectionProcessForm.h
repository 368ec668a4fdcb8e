#pragma once

#include <QDialog>

class TitleWidget;

namespace Ui {
class ConnectionProcessForm;
}

// Busy box shown (non-modally, with show()) while connection attempts run.
// Its button, Escape and closing all stop the connecting: the box is
// rejected and stopconnect() is emitted once. Hiding it emits nothing.
class ConnectionProcessForm : public QDialog
{
    Q_OBJECT

public:
    explicit ConnectionProcessForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~ConnectionProcessForm() override;

    // Title bar text.
    void SetTitle(const QString& text);

    // Rejects the box and emits stopconnect().
    void reject() override;

signals:
    // The user asked to stop connecting.
    void stopconnect();

private slots:
    void on_cancelButton_clicked();

private:
    Ui::ConnectionProcessForm* m_ui;
    TitleWidget* m_title;
};
