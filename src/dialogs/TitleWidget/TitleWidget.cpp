/*
 * Displays a dialog's icon and title and moves the dialog with the mouse. A left press records the
 * grab point, and each move places the dialog relative to it until release.
 */
#include "TitleWidget.h"

#include "ui_TitleWidget.h"

#include <QMouseEvent>

TitleWidget::TitleWidget(QWidget* parent, Qt::WindowFlags f, QPoint offset)
    : QWidget(parent, f), m_dialog(parent), m_ui(new Ui::Title), m_offset(offset)
{
    m_ui->setupUi(this);
}

TitleWidget::~TitleWidget()
{
    delete m_ui;
}

void TitleWidget::SetTitle(const QString& text)
{
    m_ui->TitleName->setText(text);
}

void TitleWidget::SetIcon(const QString& path)
{
    m_ui->Icon->setStyleSheet(QStringLiteral("background-image: url(") + path + QStringLiteral(");"));
}

void TitleWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPos = event->localPos().toPoint();
    m_dragging = true;
}

void TitleWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging)
        m_dragging = false;
}

void TitleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_dragging || !m_dialog)
        return;
    const QPoint global = event->globalPos();
    // Pressed at (30, 10) with offset (5, 0), a cursor at (500, 300) moves the dialog to (465,
    // 290), keeping the grabbed point under the cursor.
    m_dialog->move(global - m_pressPos - m_offset);
}
