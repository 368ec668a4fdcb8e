/*
 * Keeps the accounts in a vector and answers for one row at a time. The readers and the Change
 * methods reach a row through At(), whose null result for a row outside the list becomes a neutral
 * value or false. The role tests work from the three masks on each call, so a mask change takes
 * effect at once. userDataChanged() goes out after the vector has changed, so a directly connected
 * listener reads the new state.
 */
#include "userdata.h"

UserData::UserData(QObject* parent) : QObject(parent) {}

// A negative row fails the first test before the cast to size_t could make it a huge index. The
// pointer leads into the vector and must not be kept across an insertion, removal or clear.
const USER_DATA* UserData::At(int row) const
{
    return row >= 0 && row < Count() ? &list[static_cast<size_t>(row)] : nullptr;
}

USER_DATA* UserData::At(int row)
{
    return row >= 0 && row < Count() ? &list[static_cast<size_t>(row)] : nullptr;
}

int UserData::GetInternalId(int row) const
{
    const USER_DATA* u = At(row);
    return u ? static_cast<int>(u->id) : -1;
}

bool UserData::GetBlockedStatus(int row) const
{
    const USER_DATA* u = At(row);
    return u && u->blocked;
}

QString UserData::GetName(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->name : QString();
}

QString UserData::GetDescription(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->description : QString();
}

QString UserData::GetUser(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->user : QString();
}

QString UserData::GetPassword(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->password : QString();
}

uint32_t UserData::GetAdminMask(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->adminMask : 0;
}

uint32_t UserData::GetEditMask(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->editMask : 0;
}

uint32_t UserData::GetWatchMask(int row) const
{
    const USER_DATA* u = At(row);
    return u ? u->watchMask : 0;
}

bool UserData::IsWatcher(int row) const
{
    const USER_DATA* u = At(row);
    return u && (u->watchMask & 1) && (u->editMask & 1);
}

// The value 3 contains bit 0, so a row that passes here passes IsWatcher() too.
bool UserData::IsEngineer(int row) const
{
    const USER_DATA* u = At(row);
    return u && (u->watchMask & 3) == 3 && (u->editMask & 3) == 3;
}

// editMask plays no part. adminMask 15 with watchMask 5 passes here but fails IsAdmin(), which
// wants bit 0x10 as well.
bool UserData::IsSEngineer(int row) const
{
    const USER_DATA* u = At(row);
    return u && (u->watchMask & 5) == 5 && (u->adminMask & 0x0F) == 0x0F;
}

bool UserData::IsAdmin(int row) const
{
    const USER_DATA* u = At(row);
    return u && (u->adminMask & 3) == 3 && (u->adminMask & 0x10);
}

void UserData::AddUserDataItem(uint32_t id, bool blocked, const QString& name, const QString& description,
                               const QString& user, const QString& password, uint32_t adminMask,
                               uint32_t editMask, uint32_t watchMask)
{
    list.push_back(USER_DATA{id, blocked, name, description, user, password, adminMask, editMask, watchMask});
    emit userDataChanged();
}

void UserData::Clear() { list.clear(); }

bool UserData::DeleteUserDataItem(int row)
{
    if (!At(row))
        return false;
    // At() has proved the row in range, so the iterator is valid. Later accounts move up: after
    // deleting row 1, the former row 2 answers to 1.
    list.erase(list.begin() + row);
    emit userDataChanged();
    return true;
}

bool UserData::ChangeBlockedStatus(int row, bool blocked)
{
    USER_DATA* u = At(row);
    if (!u)
        return false;
    u->blocked = blocked;
    emit userDataChanged();
    return true;
}

// The member pointer picks the field, so the four text setters share one row check.
bool UserData::ChangeText(int row, QString USER_DATA::*field, const QString& text)
{
    USER_DATA* u = At(row);
    if (!u)
        return false;
    u->*field = text;
    return true;
}

bool UserData::ChangePassword(int row, const QString& text) { return ChangeText(row, &USER_DATA::password, text); }
bool UserData::ChangeName(int row, const QString& text) { return ChangeText(row, &USER_DATA::name, text); }
bool UserData::ChangeUser(int row, const QString& text) { return ChangeText(row, &USER_DATA::user, text); }
bool UserData::ChangeDescription(int row, const QString& text)
{
    return ChangeText(row, &USER_DATA::description, text);
}

bool UserData::ChangeRightMask(int row, uint32_t adminMask, uint32_t editMask, uint32_t watchMask)
{
    USER_DATA* u = At(row);
    if (!u)
        return false;
    u->adminMask = adminMask;
    u->editMask = editMask;
    u->watchMask = watchMask;
    return true;
}
