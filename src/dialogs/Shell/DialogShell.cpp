/*
 * Holds the helpers that dialogs have in common: building the title bar, restarting the server's
 * timer and checking object names. The name check is layered: CheckObjectName only produces a
 * message, and NameFieldAcceptable shows it at the field and turns it into a yes or no.
 */
#include "DialogShell.h"

#include "TitleWidget.h"

#include "asyncrequest.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

namespace DialogShell {

TitleWidget* InstallTitleBar(QDialog* dialog, QVBoxLayout* layout, const QString& iconPath)
{
    // The offset reaches TitleWidget, which subtracts it while dragging.
    auto* title = new TitleWidget(dialog, Qt::WindowFlags(), QPoint(5, 0));
    layout->insertWidget(0, title);
    title->SetIcon(iconPath);
    return title;
}

void ResetServerTimeOut(AsyncRequest* requester)
{
    // Only whether the message was sent comes back; a lost connection is
    // reported through the bridge's own signals.
    if (requester)
        requester->ResetTimeOut();
}

QString CheckObjectName(const QString& name)
{
    // Device names that the server's file system refuses as names.
    static const QRegularExpression comPort(QStringLiteral("^(COM\\d{1,})$"));
    static const QRegularExpression console(QStringLiteral("^(CON)$"));
    static const QString forbidden = QStringLiteral("~\"#%&*:<>?/\\{|}");

    if (comPort.match(name).hasMatch())
        return QStringLiteral("Имя ") + name + QStringLiteral(" недопустимо");
    // One forbidden character is enough to refuse the name, but the message lists the whole set:
    // "a:b" yields every character, each after a space.
    for (const QChar c : forbidden) {
        if (name.contains(c)) {
            QString message = QStringLiteral("Строка не должна содержать символы");
            for (const QChar f : forbidden)
                message += QLatin1Char(' ') + f;
            return message;
        }
    }
    if (console.match(name).hasMatch())
        return QStringLiteral("Имя ") + name + QStringLiteral(" недопустимо");
    return QString();
}

void ShowToolTipAt(QWidget* widget, const QPoint& local, const QString& text)
{
    // QToolTip expects screen coordinates, so the widget's local point is converted first.
    QToolTip::showText(widget->mapToGlobal(local), text, widget);
}

bool NameFieldAcceptable(QLineEdit* field)
{
    const QString problem = CheckObjectName(field->text());
    if (problem.isEmpty())
        return true;
    ShowToolTipAt(field, QPoint(0, 0), problem);
    return false;
}

} // namespace DialogShell
