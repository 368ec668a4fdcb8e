/*
 * Turns the numbers of a server result, or the reason a request was not sent, into the Russian
 * text shown to the user. The group picks one table and Lookup searches it: the log-in table by
 * return code, the other two by error code. A pair without a row gets a fallback text.
 */
#include "errormessages.h"

#include <iterator>

namespace {

struct CodeText {
    int code;
    const char *text;  // UTF-8
};

const CodeText kLoginTexts[] = {
    {1, "Пользователь заблокирован"},
    {2, "У пользователя недостаточно прав."},
    {3, "Пользователь с таким именем отсутствует в системе."},
    {4, "Неверный пароль"},
};

const char kObjectMissing[] = "Выбранный объект не существует в системе.";

// Codes have a meaning only within their group: 7 is a missing object here but a lack of rights in
// kUserListTexts, so the tables cannot be merged.
const CodeText kRepositoryTexts[] = {
    {2, kObjectMissing},
    {3, kObjectMissing},
    {4, kObjectMissing},
    {5, kObjectMissing},
    {6, kObjectMissing},
    {7, kObjectMissing},
    {8, "Максимальная длина имени конфигурации не должна превышать 20 символов."},
    {10, "Активную конфигурацию невозможно удалить."},
    {24, "Превышен лимит конфигураций."},
    {109, "Рабочая конфигурация открыта на редактирование."},
    {113, "Объект с таким именем уже присутствует в системе."},
    {116, "Недостаточно прав для выполнения операции."},
    {118, "Данный zip файл не является конфигурацией."},
    {119, "Данный zip файл не является набором конфигураций."},
    {121, "Ошибка создания zip-файла (недостаточно памяти)"},
    {124, "Недопустимый символ в имени объекта."},
    {125, "Недопустимое имя."},
    {126, "Объект заблокирован."},
};

const CodeText kUserListTexts[] = {
    {7, "Недостаточно прав для редактирования пользователей."},
    {9, "Список пользователей редактируется кем-то другим."},
    {12, "Пользователь с таким аккаунтом уже существует в системе."},
};

// N is deduced from the array, so a new row needs no count changed elsewhere. The first matching
// row wins.
template <size_t N>
const char *Lookup(const CodeText (&table)[N], int code)
{
    for (const CodeText &entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    // Null sends ServerErrorText to its fallback.
    return nullptr;
}

} // namespace

QString ServerErrorText(int retCode, int errorCode, int group)
{
    const char *text = nullptr;
    switch (group) {
    case ErrorGroupLogin:
        text = Lookup(kLoginTexts, retCode);
        break;
    case ErrorGroupRepository:
        text = Lookup(kRepositoryTexts, errorCode);
        break;
    case ErrorGroupUsers:
        text = Lookup(kUserListTexts, errorCode);
        break;
    default:
        break;
    }
    if (text)
        return QString::fromUtf8(text);
    // The first arg fills %1 and the second %2, so the error code comes first: return code 1 with
    // error code 50 in the repository group reads "Код ошибки: 50. Код возврата: 1."
    return QString::fromUtf8("Неизвестная ошибка. Код ошибки: %1. Код возврата: %2.")
        .arg(errorCode)
        .arg(retCode);
}

QString RefusalText(SendRefusal why, const QString &path)
{
    switch (why) {
    // Leaves the switch for the text at the end of the function.
    case SendRefusal::NoConnection:
        break;
    case SendRefusal::Arguments:
        return QString::fromUtf8("Запрос не отправлен: клиент отклонил его параметры.");
    case SendRefusal::FileUnreadable:
        return QString::fromUtf8("Файл недоступен для чтения: ") + path;
    case SendRefusal::FileName:
        return QString::fromUtf8("Имя файла содержит символы, которых нет в кодировке системы: ") + path;
    case SendRefusal::UploadCut:
        return QString::fromUtf8("Импорт не выполнен: соединение с сервером прервалось во время передачи файла.");
    }
    return QString::fromUtf8("Запрос не отправлен: нет соединения с сервером.");
}
