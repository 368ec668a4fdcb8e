#pragma once

#include <QDialog>

class TitleWidget;

namespace Ui {
class About;
}

// Product caption, logo and build caption.
class AboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit AboutForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~AboutForm() override;

    // The build caption shown under the product name.
    void SetName(const QString& text);

private slots:
    void on_cancelButton_clicked();

private:
    Ui::About* m_ui;
    TitleWidget* m_title;
};
