// The user accounts as a two-column list (name, description) with the
// blocked state as decoration. The store changes first and signals after, so
// the model announces the difference in row count at the end of the list and
// then repaints every row; its row count is always the one it announced.
#pragma once

#include <QAbstractListModel>
#include <QPointer>

#include "userdata.h"

class UserTableModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit UserTableModel(QObject* parent = nullptr);

    // Binds the store (not owned). The owner connects the store's
    // userDataChanged() to OnUserDataChanged() (both live on the GUI thread).
    void SetData(UserData* store);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void OnUserDataChanged();

private:
    QPointer<UserData> store;
    int shownCount = 0;
};
