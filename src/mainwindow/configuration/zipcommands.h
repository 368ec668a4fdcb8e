#pragma once

#include <QString>

#include "asyncrequest.h"
#include "treemodel.h"
#include "windowpage.h"

class ConfigurationPage;
class QFileDialog;
struct VerdictTexts;

// The zip import and export of the configuration page: a set or configuration
// of the repository tree written to a zip file, or one read from a zip file
// into the highlighted project or set.
//
// Ownership: the file dialog is made on first use, without a parent, and
// deleted by the destructor; everything else belongs to the window, which
// destroys these commands after the bridge and before the page.
class ZipCommands : public WindowPage {
    Q_OBJECT

public:
    ZipCommands(const PageContext &context, ConfigurationPage &page);
    ~ZipCommands() override;

    void CloseDialogs();
    // Reads a zip file into the highlighted project or set, or writes the
    // highlighted set or configuration to one.
    void OnImport();
    void OnExport();

private:
    // The start both commands share: the selections are read from the views,
    // the server's inactivity timer restarts, the tree model's verdict on the
    // command is checked (a refusal is shown) and the highlighted object's
    // details are read. False when refused.
    using Verdict = MSIVerdict (TreeModel::*)() const;
    bool Begin(Verdict verdict, const QString &title, const VerdictTexts &texts, MSIDetails &item);
    // Runs the zip file dialog, for a file to save or an existing one to open,
    // starting in directory (when given) with file proposed. False when
    // cancelled; otherwise chosen is the name picked and path the same with the
    // zip extension added where the chosen filter asks for it.
    bool AskZipFile(bool save, const QString &directory, const QString &file, QString &chosen, QString &path);

    ConfigurationPage &m_page;
    QFileDialog *m_fileDialog = nullptr;
};
