#include "core/settings/SideFiles.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/settings/Settings.h"
#include "core/text/Cp932.h"

namespace mirview {

namespace {

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The user's home: HOME when it names one, else the home the password database gives.
std::optional<std::string> userHomeDir() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/')
        return std::string(found->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> userBaseDir(const char* xdgVariable, const char* fallbackUnderHome) {
    const char* value = std::getenv(xdgVariable);
    if (value && *value == '/') return withSlash(value);
    if (std::optional<std::string> home = userHomeDir()) return withSlash(*home) + fallbackUnderHome;
    return std::nullopt;
}

void makePrivateDirectories(const std::string& dir) {
    for (std::size_t i = 1; i <= dir.size(); ++i) {
        if (i != dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        // The umask may take more than group and others away; the user keeps every right.
        if (::mkdir(part.c_str(), 0700) == 0) ::chmod(part.c_str(), 0700);
    }
}

std::string pathFromSetting(const Bytes& sjis) { return cp932ToUtf8(sjis); }

Bytes settingFromPath(const std::string& path) { return utf8ToCp932(path).value_or(path); }

std::optional<Lines> readListFile(const std::string& path) {
    std::optional<Bytes> content = readFileBytes(resolveNoCase(path));
    if (!content) return std::nullopt;
    return splitLines(*content);
}

std::string chooseProgramDir(const std::string& exeDir) {
    if (const char* home = std::getenv("MIRVIEW_HOME"); home && *home) return withSlash(home);
    if (::access(exeDir.c_str(), W_OK) == 0) return withSlash(exeDir);
    // A user without a home keeps the files in the directory the program was started in.
    const std::optional<std::string> data = userBaseDir("XDG_DATA_HOME", ".local/share/");
    if (!data) return "./";
    std::string dir = *data + "mirview/";
    makePrivateDirectories(dir);
    return dir;
}

std::string defaultWorkDir() {
    // Not /tmp or another shared place without a home, where another user could choose what the
    // program writes; the user alone works in it.
    const std::optional<std::string> cache = userBaseDir("XDG_CACHE_HOME", ".cache/");
    if (!cache) return std::string();
    std::string dir = *cache + "mirview/";
    makePrivateDirectories(dir);
    return dir;
}

void removeStaleTemporaryFilesAtStart(const std::string& programDir) {
    removeStaleTemporaryFiles(programDir);
    try {
        // The readers that write there: the upload file's, and the call's for the work directory.
        const SettingsFile settings(resolveNoCase(programDir + kSettingsFileName));
        removeStaleTemporaryFiles(pathFromSetting(settings.text(SettingKey::UpFile, Reader::UploadFile)));
        removeStaleTemporaryFiles(pathFromSetting(settings.text(SettingKey::TmpDir, Reader::BoardCall)));
    } catch (const std::exception&) {
        // A clean-up that cannot run leaves the files for the next start; the start goes on.
    }
}

std::optional<std::string> workDirProblem(int dirFd) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0 || !S_ISDIR(st.st_mode)) return std::string("作業用ディレクトリではありません");
    if (st.st_uid != ::geteuid()) return std::string("作業用ディレクトリが自分のものではないので使いません");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::string("作業用ディレクトリに他のユーザーも書き込めるので使いません");
    return std::nullopt;
}

std::string defaultEditorPath(const std::string& exeDir) { return withSlash(exeDir) + "mirview-edit"; }

std::string executableDir() {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<std::size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

std::string todayStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d", local.tm_mon + 1, local.tm_mday);
    return stamp;
}

Lines defaultRoomList() {
    static const char* const rooms[] = {
        "  1. SALON    : ﾕｰｻﾞｰのｺﾐｭﾆｹｰｼｮﾝﾙｰﾑです.",
        "  2. INFO     : お知らせ, 耳寄りな情報をどうぞ!!",
        "  5. TEST     : ﾃｽﾄﾙｰﾑです.",
        "  6. COMP     : ｺﾝﾋﾟｭｰﾀｰ一般の会議室です.",
        "  7. HARD     : ﾊｰﾄﾞｳｪｱに関する会議室です｡",
        "  8. QA       : なんでも質問箱です.",
        "  9. HOBBY    : 種類は問わない,趣味のルーム.",
        " 10. ANIME    : アニメや声優に関するルームです.",
        " 11. GEINOU   : 芸能界に関するルームです.",
    };
    Lines lines;
    for (const char* room : rooms) lines.push_back(utf8ToCp932(room).value());
    return lines;
}

}  // namespace mirview
