/*
 * Moves a finished capture into the folder of kept calls under a name made from its time, without
 * replacing a file already there. A hard link followed by removing the old name does the move;
 * where linking is not possible, the content is copied instead. In both ways the original goes
 * last, so a failure before that leaves it in place.
 */
#include "core/board/KeptCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "core/settings/SideFiles.h"
#include "core/text/TextFile.h"

namespace mirview {

std::string keptCallName(std::time_t when, int nth) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = stamp;
    if (nth > 1) name += "_" + std::to_string(nth);
    return name + ".log";
}

std::string keepCallCapture(const std::string& capturePath, const std::string& programDir, std::time_t when) {
    const std::string dir = programDir + kCallsDirName + "/";
    // A folder left by an earlier call is the normal case, so EEXIST is no error.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw FileError(dir, "フォルダを作成できません");
    const std::string from = resolveNoCase(capturePath);
    for (int nth = 1;; ++nth) {
        const std::string to = dir + keptCallName(when, nth);
        // A name already taken is never overwritten: link() refuses it where rename() would not.
        if (::link(from.c_str(), to.c_str()) == 0) {
            if (::unlink(from.c_str()) != 0) throw FileError(from, "ファイルを移動できません");
            return to;
        }
        // The name is taken: the next round tries the same second with "_2", then "_3".
        if (errno == EEXIST) continue;
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP) throw FileError(to, "ファイルを作成できません");
        // Another file system, or one without hard links: copy, then remove the original.
        if (existsNoCase(to)) continue;
        const std::optional<Bytes> content = readFileBytes(from);
        if (!content) throw FileError(from, "ファイルを開けません");
        // The copy must be complete before the unlink below, since the original is the only other
        // one.
        writeFileAtomic(to, *content);
        if (::unlink(from.c_str()) != 0) throw FileError(from, "ファイルを移動できません");
        return to;
    }
}

}  // namespace mirview
