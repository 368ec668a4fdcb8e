// The registry of a client's callbacks: one table of rows (a row is a
// callback, or a group of callbacks, with the user data handed back as the
// last argument of each call), typed by the role's struct of rows.
//
// One rule for every role: a row runs only when its function is set and,
// unless the row is one that runs on its function alone, its user data too.
// The registry applies it where a row is handed out, so a row that may not
// run comes out empty and no handler can call it. Rows are copied under the
// registry's lock and called without it, and a registration replaced
// meanwhile never mixes with the old one.
#pragma once

#include <cstddef>
#include <mutex>

namespace mirel {

// A callback and its user data; it runs only with both.
template <typename F>
struct Registration {
    static constexpr bool kNeedsUserData = true;
    F function = nullptr;
    void* userData = nullptr;
};

// A callback that runs on its function alone: its user data is handed back
// as registered, null included. A few of the admin role's replies are
// documented this way, and callers of the C-style set may rely on it.
template <typename F>
struct FunctionRegistration : Registration<F> {
    static constexpr bool kNeedsUserData = false;
};

// Rows: a struct of rows, each with a userData member and kNeedsUserData,
// value-initialised to "nothing registered".
template <class Rows>
class CallbackRegistry {
public:
    template <class Row>
    Row Get(Row Rows::*row) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return Handed(m_rows.*row);
    }
    template <class Row, size_t N>
    Row Get(Row (Rows::*rows)[N], size_t i) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return i < N ? Handed((m_rows.*rows)[i]) : Row{};
    }
    template <class Row>
    void Put(Row Rows::*row, const Row& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.*row = value;
    }
    template <class Row, size_t N>
    void Put(Row (Rows::*rows)[N], size_t i, const Row& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (i < N)
            (m_rows.*rows)[i] = value;
    }
    // Every row back to "nothing registered" (the client's close).
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows = Rows{};
    }

private:
    template <class Row>
    static Row Handed(const Row& row)
    {
        return row.userData || !Row::kNeedsUserData ? row : Row{};
    }

    mutable std::mutex m_mutex;
    Rows m_rows{};
};

}  // namespace mirel
