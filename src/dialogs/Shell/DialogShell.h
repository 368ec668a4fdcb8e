#pragma once

#include <QPoint>
#include <QString>

class AsyncRequest;
class QDialog;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TitleWidget;

// Pieces that every frameless dialog of the program shares.
namespace DialogShell {

// Creates the dialog's title bar (child of the dialog, offset (5, 0)), puts it
// at the top of the form's vertical layout and shows the given icon.
// The dialog owns the returned widget.
TitleWidget* InstallTitleBar(QDialog* dialog, QVBoxLayout* layout, const QString& iconPath);

// Restarts the server's inactivity log-out timer; does nothing without a bridge.
void ResetServerTimeOut(AsyncRequest* requester);

// The rules for names of repository objects (names the server would store as
// file names). Returns an empty string for an acceptable name, otherwise the
// message to show to the user. An empty name is acceptable.
QString CheckObjectName(const QString& name);

// Shows a tool tip whose top-left corner is the given point of the widget.
void ShowToolTipAt(QWidget* widget, const QPoint& local, const QString& text);

// Checks the name in the field by CheckObjectName; a refused name's message is
// shown as a tool tip at the field's corner. True for an acceptable name.
bool NameFieldAcceptable(QLineEdit* field);

} // namespace DialogShell
