// Temporary folders for tests, on either system: a fresh folder under the
// system's temporary folder, removed with everything in it when the object
// goes, and a scope that makes a folder the working directory. Header-only,
// standard library only.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace mirel_test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tarvik")
    {
        namespace fs = std::filesystem;
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const fs::path candidate = base / (prefix + "_" + std::to_string(random()) + "_" + std::to_string(++counter));
            if (fs::create_directory(candidate, error)) m_path = candidate.string();
        }
    }
    ~TempDir()
    {
        std::error_code error;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // The number of entries in the folder.
    size_t Entries() const
    {
        size_t n = 0;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(m_path, error); !error && it != std::filesystem::directory_iterator();
             it.increment(error))
            ++n;
        return n;
    }

private:
    std::string m_path;
};

// The working directory is `folder` until the object goes.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& folder)
    {
        std::error_code error;
        m_old = std::filesystem::current_path(error);
        std::filesystem::current_path(folder, error);
        m_ok = !error;
    }
    ~WorkingDirectory()
    {
        std::error_code error;
        std::filesystem::current_path(m_old, error);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    bool ok() const { return m_ok; }

private:
    std::filesystem::path m_old;
    bool m_ok = false;
};

}  // namespace mirel_test
