#pragma once

#include <QObject>
#include <QString>

#include "asyncrequest.h"

namespace Ui {
class MainWindow;
}

class ConfigurationPage;
class DialogRunner;
class MainWindow;
class QFileDialog;

// The zip import and export of the configuration page: a set or configuration
// of the repository tree written to a zip file, or one read from a zip file
// into the highlighted project or set.
//
// Ownership: the file dialog is made on first use, without a parent, and
// deleted by the destructor; everything else belongs to the window, which
// destroys these commands after the bridge and before the page.
class ZipCommands : public QObject {
    Q_OBJECT

public:
    ZipCommands(MainWindow &window, Ui::MainWindow *ui, AsyncRequest *request, DialogRunner &dialogs,
                ConfigurationPage &page);
    ~ZipCommands() override;

    void CloseDialogs();
    // Reads a zip file into the highlighted project or set, or writes the
    // highlighted set or configuration to one.
    void OnImport();
    void OnExport();

private:
    // Runs the zip file dialog, for a file to save or an existing one to open,
    // starting in directory (when given) with file proposed. False when
    // cancelled; otherwise chosen is the name picked and path the same with the
    // zip extension added where the chosen filter asks for it.
    bool AskZipFile(bool save, const QString &directory, const QString &file, QString &chosen, QString &path);

    MainWindow &m_window;
    AsyncRequest *m_request;
    DialogRunner &m_dialogs;
    ConfigurationPage &m_page;
    QFileDialog *m_fileDialog = nullptr;
};
