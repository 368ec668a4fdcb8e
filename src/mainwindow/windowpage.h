#pragma once

#include <QObject>

namespace Ui {
class MainWindow;
}

class AsyncRequest;
class DialogRunner;
class MainWindow;

// What every page of the window works with: the window's shell, its widgets,
// the request bridge and the dialog runner. All of it belongs to the window,
// which destroys the bridge first, then its pages, then the widgets.
struct PageContext {
    MainWindow &window;
    Ui::MainWindow *ui;
    AsyncRequest *request;
    DialogRunner &dialogs;
};

// The base of the window's pages and commands: one context, kept by each.
class WindowPage : public QObject {
    Q_OBJECT

protected:
    explicit WindowPage(const PageContext &context)
        : m_window(context.window), m_ui(context.ui), m_request(context.request), m_dialogs(context.dialogs)
    {
    }

    MainWindow &m_window;
    Ui::MainWindow *m_ui;
    AsyncRequest *m_request;
    DialogRunner &m_dialogs;
};
