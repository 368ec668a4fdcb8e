// The navigator tree node base and the node record text helpers.
//
// A navigator or working-set reply of the admin server describes the
// repository as a tree of typed nodes. Each node travels as a short record of
// bracketed fields, "[id][hex description][hex extended description][hex GUID
// text]", the texts as upper-case hex digits of their UTF-8 bytes. The record
// readers and the hex codec below are shared by every node class
// (dirnavigatornodes.h); the tree text around the records is parsed in
// dirnavigatorfactory.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "objecttypes.h"

// Node id (and controller slot) of a node whose record did not read.
constexpr uint32_t kNodeFailureMark = 0xFFFFFFFFu;

// Abstract base of the 21 node classes.
//
// Ownership: the children list points to the node's children in text order
// but does not own them; deleting a node deletes none of its descendants. A
// whole tree is released by ReleaseNavigatorTree (dirnavigatorfactory.h),
// which walks it without recursion.
class BaseHolder {
public:
    BaseHolder() = default;
    virtual ~BaseHolder();
    BaseHolder(const BaseHolder&) = delete;
    BaseHolder& operator=(const BaseHolder&) = delete;

    virtual ObjType GetNodeType() const = 0;
    // The node record text as the server writes it.
    virtual std::string GetNodeKeyDataAsString() const = 0;

    const std::vector<BaseHolder*>& GetChildren() const { return m_children; }
    // Appends a child; the caller keeps the tree free of cycles (the parser
    // only ever links a node to one that was made before it).
    void AddChild(BaseHolder* child) { m_children.push_back(child); }
    // Appends count children at once, with one allocation.
    void AddChildren(BaseHolder* const* children, size_t count)
    {
        m_children.insert(m_children.end(), children, children + count);
    }

private:
    std::vector<BaseHolder*> m_children;
};

// ---------------------------------------------------------------------------
// Record field readers. text is a NUL-terminated record; positions count from
// its first character. Nothing is read past the terminating NUL. On failure
// the outputs are left untouched.

// Finds key at or after start and below bound (a line feed met first fails),
// then reads an unsigned base-ten number after it as "%u" would: white space,
// an optional sign, digits. A negative number wraps to its 32-bit two's
// complement; a magnitude above 4294967295 gives 4294967295 (as strtoul
// saturates). The field ends at the first of "[", "]", "(", ")" among the 255
// characters from the value's start; characters between the number and that
// delimiter are ignored. On success *next is the delimiter's position + 1.
bool ProcGetParamInt2(const char* text, unsigned bound, const char* key, unsigned start, unsigned* next,
                      unsigned* value);

// Finds key as above; the value is the run of characters up to the first of
// "[", "]", "(", ")", which must lie below bound. On success the run is
// appended to value and *next is the delimiter's position + 1.
bool ProcGetParamStringUTF8(const char* text, unsigned bound, const char* key, unsigned start, unsigned* next,
                            std::string& value);

// Upper-case hex digits of every byte, high nibble first; a text of any
// length is encoded whole.
std::string ProcPackCharToHex(std::string_view text);
// Decodes pairs of hex digits (either case; any other character counts as 0).
// A pair that gives the byte 0 adds nothing; an odd last digit is dropped.
std::string ProcUnPackHexToChar(std::string_view hex);

// ---------------------------------------------------------------------------
// Whole node records, as the node classes read and write them.

// Character positions below which each field of a record must be found (the
// id and the three texts) and, for the controller, the slot.
struct NodeRecordBounds {
    unsigned id;
    unsigned desc;
    unsigned descEx;
    unsigned guid;
    unsigned slot;  // 0: the record has no slot field
};

inline constexpr NodeRecordBounds kFolderRecordBounds{256, 256, 256, 256, 0};
inline constexpr NodeRecordBounds kObjectRecordBounds{256, 226, 452, 678, 0};
inline constexpr NodeRecordBounds kControllerRecordBounds{256, 226, 452, 678, 742};

// No field of a record is read at or beyond this character: the slot key
// lies below 742 and its number must end within 255 characters.
constexpr size_t kNodeRecordReach = 1024;
static_assert(kControllerRecordBounds.slot + 1 + 255 <= kNodeRecordReach, "a record field lies beyond the reach");

// The fields of one record. The three texts, in their hex form, lie end to
// end in one string: a tree holds one of these per node.
class NodeRecordFields {
public:
    NodeRecordFields() = default;
    NodeRecordFields(uint32_t id, std::string_view desc, std::string_view descEx, std::string_view guid,
                     uint32_t slot = kNodeFailureMark);

    uint32_t id = 0;
    uint32_t slot = kNodeFailureMark;

    std::string_view desc() const { return std::string_view(m_texts).substr(0, m_descEnd); }
    std::string_view descEx() const { return std::string_view(m_texts).substr(m_descEnd, m_descExEnd - m_descEnd); }
    std::string_view guid() const { return std::string_view(m_texts).substr(m_descExEnd); }
    void setTexts(std::string_view desc, std::string_view descEx, std::string_view guid);

private:
    std::string m_texts;
    uint32_t m_descEnd = 0;
    uint32_t m_descExEnd = 0;
};

// Reads "[id][desc][descEx][guid]" (and "[slot]" when bounds.slot is set).
// The record ends at its first NUL. When any field fails, the result is the
// failure mark as id and slot and three empty texts; the function then
// returns false.
bool ReadNodeRecord(std::string_view record, const NodeRecordBounds& bounds, NodeRecordFields* fields);

// "[%10u][%s][%s][%s]", plus "[%u]" for the slot when withSlot. The record
// grows with its texts; there is no length limit.
std::string WriteNodeRecord(const NodeRecordFields& fields, bool withSlot);
