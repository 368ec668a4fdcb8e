#pragma once

#include <QDialog>
#include <QModelIndex>

class EditFieldDelegate;
class IPModel;
class QPushButton;
class QTableView;
class SimpleDelegate;
class TitleWidget;

namespace Ui {
class IPListForm;
}

// Edits the two address lists of a configuration set side by side: the
// servers that receive states and the servers that receive sound. A list
// text is every address followed by ";" (";" alone for an empty list).
class IPListForm : public QDialog
{
    Q_OBJECT

public:
    explicit IPListForm(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~IPListForm() override;

    // Title bar text.
    void SetTitle(const QString& text);
    // Loads both tables from list texts (at most ten addresses each; a last
    // address without its ";" is kept).
    void SetIPLists(const QString& states, const QString& sounds);
    // The texts built by the last accepted OK.
    QString GetIPStatesList() const;
    QString GetIPSoundsList() const;

private slots:
    void on_okButton_clicked();
    void on_cancelButton_clicked();

private:
    struct Side {
        QTableView* table;
        QPushButton* addButton;
        QPushButton* delButton;
        IPModel* model;
    };

    void SetUpTable(QTableView* table, IPModel* model, SimpleDelegate* numbers, EditFieldDelegate* addresses);
    static void LoadList(IPModel* model, const QString& text);
    // A click on a row, the model's row count and the two buttons of one list.
    void ConnectSide(const Side& side);
    static void RowCountChanged(const Side& side, int oldCount, int newCount);
    // Builds a list text; false (after telling the user) when a row is empty.
    static bool CollectList(const Side& side, QString* text);
    Side States() const;
    Side Sounds() const;

    Ui::IPListForm* m_ui;
    TitleWidget* m_title;
    EditFieldDelegate* m_statesEditDelegate;
    EditFieldDelegate* m_soundsEditDelegate;
    SimpleDelegate* m_statesSimpleDelegate;
    SimpleDelegate* m_soundsSimpleDelegate;
    IPModel* m_statesModel;
    IPModel* m_soundsModel;
    QString m_statesText;
    QString m_soundsText;
};
