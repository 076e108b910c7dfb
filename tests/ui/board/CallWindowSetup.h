#pragma once
// What the call's window tests and its measurements set up alike: a program directory with the
// room list, a work directory for the capture and a settings file naming the port; the main window with the three
// dialogs of a call and the call itself.

#include <QByteArray>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "core/settings/Settings.h"
#include "tests/support/TempDir.h"
#include "ui/board/BoardCall.h"
#include "ui/board/CallConfirmDialog.h"
#include "ui/board/CallProgressDialog.h"
#include "ui/board/PendingUploadDialog.h"
#include "ui/common/Prompter.h"
#include "ui/reading/LogLoader.h"

namespace mirview::test {

// A fresh program directory (MIRVIEW_HOME) with the rooms SALON and INFO, a work directory and
// an upload directory.
class CallHome {
public:
    CallHome() {
        qputenv("MIRVIEW_HOME", QByteArray::fromStdString(dir_.path()));
        std::filesystem::create_directory(workDir());
        std::filesystem::create_directory(file("up/"));
        writeFileAtomic(file("RoomList.TXT"), "SALON  Free talk\r\nINFO   Notices\r\n");
    }

    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string workDir() const { return dir_.file("work/"); }
    std::string capturePath() const { return workDir() + "log.$$$"; }
    // The captures kept in Calls/, in call order.
    std::vector<std::string> keptCalls() const {
        std::vector<std::string> kept;
        if (!std::filesystem::exists(file("Calls"))) return kept;
        for (const auto& entry : std::filesystem::directory_iterator(file("Calls"))) kept.push_back(entry.path());
        std::sort(kept.begin(), kept.end());
        return kept;
    }

    // The settings file: the user's callsign, the work directory (or `tmpDir`), the upload
    // directory, the port and any further [Comm] lines.
    void writeSettings(const Bytes& commPort, const Bytes& extraComm = "", const Bytes& tmpDir = "") const {
        writeFileAtomic(file("MIRVIEW.INI"),
                        "[Data]\r\nCallSign=JA1ZZZ\r\n[Dir]\r\nTmpDir=" + (tmpDir.empty() ? workDir() : tmpDir) +
                            "\r\nUpFile=" + file("up/") + "\r\n[Comm]\r\nCommPort=" + commPort + "\r\n" + extraComm);
    }

private:
    TempDir dir_;
};

// The main window and the call with its dialogs, made as the program makes them; the call files
// its capture through the main window's log reader.
struct CallWindow {
    CallWindow(Prompter& prompter, Settings& live) {
        form = std::make_unique<MainWindow>(prompter);
        form->startUp();
        confirmDialog = std::make_unique<CallConfirmDialog>(form.get());
        progressDialog = std::make_unique<CallProgressDialog>(form->parts(), form.get());
        uploadDialog = std::make_unique<PendingUploadDialog>(form.get());
        call = std::make_unique<BoardCall>(
            form->parts(),
            [loader = &form->logLoader()](const std::string& path) {
                const LogLoader::Reading reading = loader->readFile(path, LoadMode::CallCapture);
                return CaptureFiling{reading.complete, reading.filed};
            },
            live, *confirmDialog, *progressDialog, *uploadDialog);
    }
    ~CallWindow() {
        call.reset();
        uploadDialog.reset();
        progressDialog.reset();
        confirmDialog.reset();
        form.reset();
    }
    CallWindow(const CallWindow&) = delete;
    CallWindow& operator=(const CallWindow&) = delete;

    std::unique_ptr<MainWindow> form;
    std::unique_ptr<CallConfirmDialog> confirmDialog;
    std::unique_ptr<CallProgressDialog> progressDialog;
    std::unique_ptr<PendingUploadDialog> uploadDialog;
    std::unique_ptr<BoardCall> call;
};

}  // namespace mirview::test
