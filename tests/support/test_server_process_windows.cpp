// Windows part of TestServerProcess, for the tests run under wine: the
// server is the build machine's python, a Unix process this program can
// neither wait for nor signal. It ends on a stop file, or with wine's server
// should the test die, and reports its end as EXIT in the ready file; every
// path it is given is the Unix name of the file (wine's kernel32 tells it).
#include <windows.h>

#include "test_server_process.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace mirel_test {

namespace {

template <typename F>
F WineFunction(const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::wstring Wide(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// One argument quoted as the system's command-line parser reads it back.
std::wstring Quoted(const std::wstring& arg)
{
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// The process behind /proc/self: for a program under wine that is wine's
// server, which opens the file, and it ends soon after the prefix's last
// program.
std::string ProcessBehindProcSelf()
{
    std::ifstream stat("Z:\\proc\\self\\stat");
    std::string pid;
    stat >> pid;
    return pid;
}

}  // namespace

std::string TestServerProcess::ServerPath(const std::string& path)
{
    using ToUnix = char*(CDECL*)(LPCWSTR);
    static const auto toUnix = WineFunction<ToUnix>("wine_get_unix_file_name");
    if (!toUnix)
        return path;
    wchar_t full[MAX_PATH * 4];
    const std::wstring wide = Wide(path);
    const DWORD n = GetFullPathNameW(wide.c_str(), sizeof full / sizeof full[0], full, nullptr);
    char* unixPath = toUnix(n > 0 && n < sizeof full / sizeof full[0] ? full : wide.c_str());
    if (!unixPath)
        return path;
    const std::string result(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);
    return result;
}

bool TestServerProcess::StartPlatform(const std::vector<std::string>& arguments)
{
    using ToDos = WCHAR*(CDECL*)(const char*);
    static const auto toDos = WineFunction<ToDos>("wine_get_dos_file_name");
    const std::string pid = ProcessBehindProcSelf();
    if (!toDos || pid.empty()) {
        m_error = "the test server runs only under wine";
        return false;
    }
    WCHAR* python = toDos(TARVIK_PYTHON3_EXECUTABLE);
    if (!python) {
        m_error = "no DOS name for the python";
        return false;
    }
    const std::wstring program(python);
    HeapFree(GetProcessHeap(), 0, python);

    std::vector<std::string> args = {TARVIK_TEST_SERVER_SCRIPT};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.insert(args.end(), {"--watch-pid", pid, "--stop-file", ServerPath(m_dir.File("stop"))});
    std::wstring line = Quoted(program);
    for (const std::string& a : args)
        line += L" " + Quoted(Wide(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        m_error = "cannot start the python: error " + std::to_string(GetLastError());
        return false;
    }
    // Nothing to wait on: the handle of a Unix process says nothing.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

bool TestServerProcess::StopPlatform(int timeoutMs)
{
    std::ofstream(m_dir.File("stop")).put('\n');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!Exited()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace mirel_test
