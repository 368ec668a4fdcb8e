#pragma once

#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "asyncrequest.h"
#include "mirelserveritem.h"
#include "windowpage.h"

class ExerciseActionForm;
class OneFieldForm;
class QPoint;
class TableDelegate;
class TableModel;
class TreeDelegate;
class TreeModel;

// A repository object's navigator id as the requests take it.
_NavigIdGUID IdOf(const MSIDetails &details);

// The configuration page: the repository tree and the working-set table, the
// commands on them (add, delete, copy, rename, describe, activate) and their
// context menus. The object a command acts on is the one its view highlights;
// a row that leaves a view takes its highlight along, never passing it on to
// a neighbour.
//
// Ownership: the page owns the two models and the empty pair shown while
// nobody is logged in, the tree's delegate and the action, rename and
// describe dialogs (children of the window, so that they stay its dialogs).
// The window owns the page, the widgets, the bridge and the dialog runner,
// and destroys the page after the bridge and before the widgets.
class ConfigurationPage : public WindowPage {
    Q_OBJECT

public:
    explicit ConfigurationPage(const PageContext &context);
    ~ConfigurationPage() override;

    TreeModel &Tree() { return *m_treeModel; }
    TableModel &Table() { return *m_tableModel; }

    // The views show the live models while someone is logged in, and the
    // empty pair otherwise.
    void AttachLiveModels(bool live);
    void ClearModels();
    // Asks the views to draw again (after a server's verdict on a command).
    void UpdateViews();
    void CloseDialogs();

    // Runs the repository action dialog; true when accepted. Its texts as the
    // requests take them.
    bool RunAction(int action, const QString &name, const QString &desc);
    std::string ActionName() const;
    std::string ActionDesc() const;
    // Commands act on what the views highlight: the models' selected items
    // are taken from the views' selection models when a command starts and
    // again after each of its dialogs.
    void ReadViewSelections();
    // Whether the object is still the one highlighted in its view.
    bool TreeSelectionStill(const MSIDetails &before);
    bool TableSelectionStill(const MSIDetails &before);

    // The repository and working-set commands (their buttons, and the
    // window's slots of the same names).
    void OnAddProject();
    void OnAddSet();
    void OnDeleteRepItem();
    void OnCopyRepToWork();
    void OnRepSetCurrentCfg();
    void OnCopyRepToRepStart();
    void OnCopyRepToRepExecute();
    void OnDeleteWorkConfig();
    void OnSetCurrentCfg();
    void OnCopyWorkToRep();
    void OnCopyAllWorkToRep();
    void OnCopyWorkToWork();

signals:
    // The user asked for the address lists of a repository set.
    void addressListsWanted(_NavigIdGUID id);

private:
    // The models follow what the views highlight: connected again whenever a
    // view gets a model (and with it a new selection model).
    void FollowViewSelections();
    void OnTreeSelectionChanged();
    void OnTableSelectionChanged();
    void OnTreeClick(const QModelIndex &index);
    void OnTableClick(const QModelIndex &index);
    void OnRepositoryTreeRightClick(const QPoint &pos);
    void OnWorkConfigTableRightClick(const QPoint &pos);

    // The steps a command shares once its check passed: the details of the
    // selections it acts on (tree, table: either may be null), the question to
    // the user (ask; true to go on), and whether what was selected is still
    // selected when the user answered. True when the command may be sent.
    bool Prepare(MSIDetails *tree, MSIDetails *table, const std::function<bool()> &ask);
    // Runs a one-field dialog; true when accepted while the item is still the
    // selected one of its view.
    bool AskOneField(OneFieldForm *form, const QString &title, const QString &text, const QString &label,
                     const MSIDetails &item);
    void RenameItem(const MSIDetails &item, const QString &name, const QString &desc);
    void DescribeItem(const MSIDetails &item, const QString &desc);


    OneFieldForm *m_renameForm = nullptr;
    OneFieldForm *m_describeForm = nullptr;
    ExerciseActionForm *m_actionForm = nullptr;

    std::unique_ptr<TreeModel> m_treeModel;
    std::unique_ptr<TreeModel> m_emptyTreeModel;
    std::unique_ptr<TableModel> m_tableModel;
    std::unique_ptr<TableModel> m_emptyTableModel;
    TableDelegate *m_workSetDelegate = nullptr;  // a child of the working-set table
    std::unique_ptr<TreeDelegate> m_treeDelegate;
};
