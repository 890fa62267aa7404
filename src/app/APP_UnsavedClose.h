#ifndef APP_UNSAVEDCLOSE_H
#define APP_UNSAVEDCLOSE_H
// APP_UnsavedClose.h - what a close does when the user data cannot be saved where they live (the
// data folder read-only or full, a folder in the file's place): the user saves them to another
// file, quits without them, or goes back to Tarvik. Never a close that is refused for good.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace app {

class Document_t;

enum class UnsavedChoice_t { kSaveElsewhere, kQuitWithoutSaving, kCancel };

// The questions a close asks; tests answer them without windows.
struct UnsavedCloseQuestions_t {
    // Shown with the reasons of the failed save; the user's choice.
    std::function<UnsavedChoice_t(const std::string& text)> choose;
    // The file chosen for "Save elsewhere"; empty when the user cancelled the file dialog.
    std::function<std::string(const std::string& startFolder)> chooseFile;
};

// The questions as message box and file dialog over parent.
UnsavedCloseQuestions_t DialogUnsavedCloseQuestions(QWidget* parent);

// Saves the document for a close. True: the program may end (saved, saved elsewhere, or the user
// chose to quit without saving: the document is then no longer modified). False: the user chose
// to stay. Without questions (scripted runs, a SIGTERM) the program may always end: a failed save
// puts the user data into a new file Tarvik-user-data-<date>-<time>.udb in the first of
// RescueFolders that takes it, and says where on the standard error output. What the document
// tells during the attempts goes into the question.
bool SaveForClose(Document_t& document, const UnsavedCloseQuestions_t* questions);

// The user's documents folder, the home folder and the temporary folder, those that exist.
std::vector<std::string> RescueFolders();

} // namespace app

#endif
