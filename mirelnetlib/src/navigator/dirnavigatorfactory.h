// The navigator tree: the object factory that makes a node of the right class
// for each type letter, the parse of the serialized tree text of navigator and
// working-set replies, and the release of a parsed tree.
//
// Tree text, one node: "(" "|" T c DATA "|" children... ")", where T is the
// node's type letter, c one character that is not interpreted, DATA the node
// record (baseholder.h) and the children zero or more nodes. Characters
// between nodes other than "(", ")" and "|" are ignored; a NUL reads as a
// blank. The first node of the text is the root.
#pragma once

#include "baseholder.h"

#include <cstddef>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <utility>

class CMIRELBuffer;

// ---------------------------------------------------------------------------
// Object factory

class ObjectFactoryException : public std::exception {
public:
    explicit ObjectFactoryException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

template <class Base>
class AbstractCreator {
public:
    virtual ~AbstractCreator() = default;
    virtual Base* create() const = 0;
    // From a node record text.
    virtual Base* create(std::string record) const = 0;
    // The same without a copy of the record.
    virtual Base* createFromRecord(std::string_view record) const = 0;
    // From the node id and the three plain texts.
    virtual Base* create(unsigned id, std::string desc, std::string descEx, std::string guid) const = 0;
};

// Makes X with X's constructor of the same arguments.
template <class X, class Base>
class Creator final : public AbstractCreator<Base> {
public:
    Base* create() const override { return new X(); }
    Base* create(std::string record) const override { return new X(std::string_view(record)); }
    Base* createFromRecord(std::string_view record) const override { return new X(record); }
    Base* create(unsigned id, std::string desc, std::string descEx, std::string guid) const override
    {
        return new X(id, desc, descEx, guid);
    }
};

// An unregistered type yields no object, silently.
template <class Base, class Key>
class ObjectFactoryIgnoreErrorPolicy {
protected:
    static Base* OnUnknownType(const Key&) { return nullptr; }
};

// Maps a type to its creator. The factory owns the registered creators.
template <class Base, class Key, template <class, class> class ErrorPolicy>
class ObjectFactory : public ErrorPolicy<Base, Key> {
public:
    ObjectFactory() = default;
    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;
    virtual ~ObjectFactory()
    {
        for (auto& entry : m_creators)
            delete entry.second;
    }

    // Takes ownership of creator. A type that is already registered throws
    // ObjectFactoryException and leaves creator with the caller.
    void registerClass(const Key& type, AbstractCreator<Base>* creator)
    {
        if (m_creators.count(type) != 0)
            throw ObjectFactoryException("ObjectFactory - class already registered");
        m_creators.emplace(type, creator);
    }

    bool isRegistered(const Key& type) const { return m_creators.count(type) != 0; }
    std::size_t registeredCount() const { return m_creators.size(); }

    // A new object of the type's class from a record text; the error policy's
    // answer for an unregistered type.
    Base* create(const Key& type, std::string record) const
    {
        const auto it = m_creators.find(type);
        if (it == m_creators.end())
            return ErrorPolicy<Base, Key>::OnUnknownType(type);
        return it->second->create(std::move(record));
    }

    // The same from a record that the caller keeps.
    Base* createFromRecord(const Key& type, std::string_view record) const
    {
        const auto it = m_creators.find(type);
        if (it == m_creators.end())
            return ErrorPolicy<Base, Key>::OnUnknownType(type);
        return it->second->createFromRecord(record);
    }

private:
    std::map<Key, AbstractCreator<Base>*> m_creators;
};

using NavigatorObjectFactory = ObjectFactory<BaseHolder, ObjType, ObjectFactoryIgnoreErrorPolicy>;

// The process-wide factory of the navigator nodes: empty until the first
// admin client registers the node kinds, read-only afterwards.
extern NavigatorObjectFactory g_factoryAS;

// Registers a creator in g_factoryAS for each of the 21 node kinds that is not
// registered yet. Later calls register nothing and never throw; calls from
// several threads are serialised.
void RegisterNavigatorNodeCreators();

// ---------------------------------------------------------------------------
// Parse and release

// Builds the holder tree of a tree text. Returns the holder of the text's
// first node, or null when the text holds no node or the first node's letter
// is unregistered. The caller owns the tree and frees it with
// ReleaseNavigatorTree; every node that the root does not reach (children of
// an unregistered node, nodes outside the root's brackets) is freed before
// this returns.
//
// One pass over the text with an explicit stack of open brackets: the time is
// linear in the text length, the depth is unbounded, and the function never
// throws (without memory it frees what it made and returns null). Malformed
// text is read as follows:
// - a "(" not followed by "|" opens a bracket of no node: the nodes inside it
//   belong to no parent;
// - a ")" without an open bracket is ignored; brackets left open at the end
//   simply end there;
// - a "|" not preceded by "(" starts a node that has no bracket of its own:
//   it becomes the root when it is the first node, otherwise it belongs to no
//   parent; it has no children;
// - a node whose closing "|" is missing takes the rest of the text as its
//   record and ends the parse; a "|" in the last character makes no node;
// - "(", ")" inside a node record are part of the record.
// A text that would make more than kMaxNavigatorNodes nodes gives null: a
// reply of nothing but tiny records would otherwise cost some twenty times
// its own size in memory. The limit is far above any real repository (a
// repository of 100,000 configurations has about 111,000 nodes).
constexpr std::size_t kMaxNavigatorNodes = 2'000'000;
BaseHolder* ParseNavigatorTree(std::string_view text, std::size_t maxNodes = kMaxNavigatorNodes) noexcept;

// The tree of a received message (header and payload, size bytes): its tree
// text runs from byte start to the end. A message not longer than start
// writes "Tree string  is empty" to the standard output and gives null.
BaseHolder* RestoreNavigatorTree(const void* message, std::size_t size, long long start) noexcept;
// The same for a message held in a buffer.
BaseHolder* RestoreNavigatorTree(const CMIRELBuffer& message, long long start) noexcept;

// Frees a tree: every child subtree in order, then the node. Iterative, so
// any depth is safe. Nothing for null.
void ReleaseNavigatorTree(BaseHolder* root) noexcept;

// The position p of the first "(" or ")" at or after pos: +p for "(", -p for
// ")"; 0 when none follows or pos lies beyond the text (so a parenthesis at
// position 0 also gives 0). A negative pos searches from the start.
int FindNextControlSymbol(std::string_view text, int pos);
