// APP_UnsavedClose.cpp - the save of a close, and the three ways on when it fails.

#include "APP_UnsavedClose.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "pal/PAL_Folders.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace app {

// Puts the questions of a close on screen, lists the folders for an emergency copy and runs the
// save itself. SaveForClose saves in place first, then loops: it asks, does what was chosen and
// asks again when that save fails too. Without questions it tries the rescue folders once and lets
// the program end. Meanwhile the document's notify is diverted into a list, so the reasons of a
// failure appear in the question.
UnsavedCloseQuestions_t DialogUnsavedCloseQuestions(QWidget* parent)
{
    UnsavedCloseQuestions_t questions;
    // Both functions keep the bare parent pointer, so parent must still exist when a question is
    // asked, not just now.
    questions.choose = [parent](const std::string& text) {
        QMessageBox box(QMessageBox::Warning, "Tarvik", QString::fromStdString(text), QMessageBox::NoButton, parent);
        QPushButton* elsewhere = box.addButton(QString::fromStdString(Text(62302)), QMessageBox::AcceptRole);
        QPushButton* quit = box.addButton(QString::fromStdString(Text(62303)), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        elsewhere->setObjectName("SaveElsewhere");
        quit->setObjectName("QuitWithoutSaving");
        box.setDefaultButton(elsewhere);
        // Escape and closing the box count as Cancel, and the last return treats anything but the
        // two other buttons the same way, so leaving the box never discards the data.
        box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == elsewhere) return UnsavedChoice_t::kSaveElsewhere;
        if (box.clickedButton() == quit) return UnsavedChoice_t::kQuitWithoutSaving;
        return UnsavedChoice_t::kCancel;
    };
    questions.chooseFile = [parent](const std::string& startFolder) {
        const QString path = QFileDialog::getSaveFileName(parent, QString::fromStdString(Text(62304)), QString::fromStdString(startFolder),
                                                          QString::fromStdString(Text(62305)));
        return path.toStdString();
    };
    return questions;
}

std::vector<std::string> RescueFolders()
{
    std::vector<std::string> folders;
    const char* home = std::getenv("HOME");
    // A HOME that is unset, empty or relative becomes the empty string, which the loop skips.
    const std::string homeFolder = home != nullptr && home[0] == '/' ? home : "";
    for (std::string folder : {pal::UserDocumentsFolder(), homeFolder, pal::TempFolder()}) {
        if (folder.empty()) continue;
        // The slash goes on before the search for duplicates, so /home/u and /home/u/ count as one
        // folder, and RescueFileIn can append a file name directly.
        if (folder.back() != '/') folder += '/';
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
            std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

namespace {

// A name no file has yet in folder: Tarvik-user-data-YYYYMMDD-HHMMSS[-n].udb.
std::string RescueFileIn(const std::string& folder)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = folder + "Tarvik-user-data-" + stamp + ".udb";
    // Only ENOENT proves a name free; a name that cannot be checked counts as taken. If the plain
    // name exists, -2 is tried next, and so on up to -100. When that is taken too, n is 101 and
    // the empty string tells the caller to try another folder.
    for (int n = 2; ::access(path.c_str(), F_OK) == 0 || errno != ENOENT; ++n) {
        if (n > 100) return {};
        path = folder + "Tarvik-user-data-" + stamp + "-" + std::to_string(n) + ".udb";
    }
    return path;
}

// Nobody to ask: the user data go to a file of their own in the first of the rescue folders
// that takes it, and the user is told where (the file is imported with File > Import).
void SaveToRescueFile(Document_t& document)
{
    for (const std::string& folder : RescueFolders()) {
        const std::string path = RescueFileIn(folder);
        if (path.empty()) continue;
        if (document.SaveUserDataTo(path)) {
            std::fprintf(stderr, "Tarvik: %s\n", Text(62308, {path}).c_str());
            return;
        }
    }
    std::fprintf(stderr, "Tarvik: %s\n", Text(62309).c_str());
    // No folder took the data. The flag is cleared as for quitting without saving, and
    // SaveForClose still returns true.
    document.SetModifiedFlag(false);
}

} // namespace

bool SaveForClose(Document_t& document, const UnsavedCloseQuestions_t* questions)
{
    std::vector<DocumentMessage_t> told;
    auto shown = std::move(document.notify);
    document.notify = [&told](const DocumentMessage_t& m) { told.push_back(m); };
    // Declared after told and shown and so destroyed before them: on every return, and on an
    // exception, the document gets its own notify back before the list that the temporary one
    // writes to is gone.
    struct Restore_t {
        Document_t& document;
        std::function<void(const DocumentMessage_t&)>& shown;
        ~Restore_t() { document.notify = std::move(shown); }
    } restore{document, shown};
    bool saved = document.DoSave();
    std::string target = document.UserFilePath();
    while (!saved) {
        std::string text = Text(62301, {target});
        for (const DocumentMessage_t& m : told) text += "\n\n" + m.text;
        // The next question then carries the messages of the latest attempt alone.
        told.clear();
        if (!questions || !questions->choose) {
            std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
            SaveToRescueFile(document);
            return true;
        }
        switch (questions->choose(text)) {
        case UnsavedChoice_t::kCancel:
            return false;
        case UnsavedChoice_t::kQuitWithoutSaving:
            document.SetModifiedFlag(false);
            return true;
        case UnsavedChoice_t::kSaveElsewhere: {
            const std::string path = questions->chooseFile ? questions->chooseFile(pal::UserDocumentsFolder()) : std::string();
            // No file was chosen: continue leaves the switch for the while loop, where saved is
            // still false, so the question comes again.
            if (path.empty()) continue;
            // Set before the attempt, so that a failure here makes the next question name this
            // file and not the usual one.
            target = path;
            saved = document.SaveUserDataTo(path);
            break;
        }
        }
    }
    return true;
}

} // namespace app
