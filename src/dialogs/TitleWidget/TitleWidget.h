#pragma once

#include <QPoint>
#include <QWidget>

namespace Ui {
class Title;
}

// The title bar of every frameless dialog: icon, title text, and dragging of
// the dialog with the left mouse button.
class TitleWidget : public QWidget
{
    Q_OBJECT

public:
    // parent: the dialog that dragging moves (not owned, it owns this bar);
    // offset: subtracted from every new dialog position.
    TitleWidget(QWidget* parent, Qt::WindowFlags f, QPoint offset);
    ~TitleWidget() override;

    // Text shown in the bar (plain text: it may carry names from the server).
    void SetTitle(const QString& text);
    // Resource path of the image drawn as the icon's background.
    void SetIcon(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* m_dialog;
    QPoint m_pressPos;
    Ui::Title* m_ui;
    bool m_dragging = false;
    QPoint m_offset;
};
