// The user accounts of the users page, in server order, addressed by row.
// Filled and edited on the GUI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

struct USER_DATA {
    uint32_t id = 0;
    bool blocked = false;
    QString name;         // display name
    QString description;
    QString user;         // login name
    QString password;
    uint32_t adminMask = 0;
    uint32_t editMask = 0;
    uint32_t watchMask = 0;
};

class UserData : public QObject {
    Q_OBJECT
public:
    explicit UserData(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(list.size()); }

    // Readers: a row outside 0..Count()-1 gives -1, false, an empty text or 0.
    int GetInternalId(int row) const;
    bool GetBlockedStatus(int row) const;
    QString GetName(int row) const;
    QString GetDescription(int row) const;
    QString GetUser(int row) const;
    QString GetPassword(int row) const;
    uint32_t GetAdminMask(int row) const;
    uint32_t GetEditMask(int row) const;
    uint32_t GetWatchMask(int row) const;

    // Roles (independent tests; an account can have several).
    bool IsWatcher(int row) const;
    bool IsEngineer(int row) const;
    bool IsSEngineer(int row) const;
    bool IsAdmin(int row) const;

    // Changes of the set of rows and of the blocked state emit
    // userDataChanged(); text and mask changes show at the next repaint.
    void AddUserDataItem(uint32_t id, bool blocked, const QString& name, const QString& description,
                         const QString& user, const QString& password, uint32_t adminMask, uint32_t editMask,
                         uint32_t watchMask);
    // Removes all accounts without a signal: a refill follows.
    void Clear();
    bool DeleteUserDataItem(int row);
    bool ChangeBlockedStatus(int row, bool blocked);
    bool ChangePassword(int row, const QString& text);
    bool ChangeName(int row, const QString& text);
    bool ChangeUser(int row, const QString& text);
    bool ChangeDescription(int row, const QString& text);
    bool ChangeRightMask(int row, uint32_t adminMask, uint32_t editMask, uint32_t watchMask);

    // The id the server hands out with the list for the next new account.
    uint32_t LastUserId() const { return lastUserId_; }
    void SetLastUserId(uint32_t id) { lastUserId_ = id; }

signals:
    void userDataChanged();

private:
    const USER_DATA* At(int row) const;
    USER_DATA* At(int row);
    // Sets one text field of a row; false for a row that does not exist.
    bool ChangeText(int row, QString USER_DATA::*field, const QString& text);

    std::vector<USER_DATA> list;
    uint32_t lastUserId_ = 0;
};
