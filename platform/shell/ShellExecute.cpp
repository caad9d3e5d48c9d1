// ShellExecuteA on posix_spawn.
#include "platform/shell/ShellExecute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

HINSTANCE Result(std::intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        char cb = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

}  // namespace

std::vector<std::string> SplitShellParameters(const char* pcParameters) {
    std::vector<std::string> words;
    if (!pcParameters)
        return words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char* p = pcParameters; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, INT) {
    if (lpOperation && *lpOperation && !EqualsNoCase(lpOperation, "open"))
        return Result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return Result(SE_ERR_FNF);

    std::string file = KartResolvePath(lpFile);
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return Result(SE_ERR_FNF);
    if (!S_ISREG(st.st_mode) || access(file.c_str(), X_OK) != 0)
        return Result(SE_ERR_NOASSOC);
    // A bare name must not be looked up along PATH by the kernel's rules for argv[0].
    if (file.find('/') == std::string::npos)
        file = "./" + file;

    std::string folder;
    if (lpDirectory && *lpDirectory) {
        folder = KartResolvePath(lpDirectory);
        struct stat dst {};
        if (stat(folder.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode))
            return Result(SE_ERR_PNF);
        // The program path must stay valid from the new folder.
        if (file[0] != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof(cwd)))
                file = std::string(cwd) + "/" + file;
        }
    }

    std::vector<std::string> words = SplitShellParameters(lpParameters);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(file.c_str()));
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int rc = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return Result(rc == ENOMEM ? SE_ERR_OOM : SE_ERR_ACCESSDENIED);

    // Nobody waits for the program; a detached reaper keeps it from lingering as a zombie
    // while this process runs.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Result(SHELL_EXECUTE_SUCCESS);
}
