// APP_UnsavedClose.cpp - the save of a close, and the three ways on when it fails.

#include "APP_UnsavedClose.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "pal/PAL_Folders.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <vector>

namespace app {

UnsavedCloseQuestions_t DialogUnsavedCloseQuestions(QWidget* parent)
{
    UnsavedCloseQuestions_t questions;
    questions.choose = [parent](const std::string& text) {
        QMessageBox box(QMessageBox::Warning, "Tarvik", QString::fromStdString(text), QMessageBox::NoButton, parent);
        QPushButton* elsewhere = box.addButton(QString::fromStdString(Text(62302)), QMessageBox::AcceptRole);
        QPushButton* quit = box.addButton(QString::fromStdString(Text(62303)), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(QMessageBox::Cancel);
        elsewhere->setObjectName("SaveElsewhere");
        quit->setObjectName("QuitWithoutSaving");
        box.setDefaultButton(elsewhere);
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

bool SaveForClose(Document_t& document, const UnsavedCloseQuestions_t* questions)
{
    std::vector<DocumentMessage_t> told;
    auto shown = std::move(document.notify);
    document.notify = [&told](const DocumentMessage_t& m) { told.push_back(m); };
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
        told.clear();
        if (!questions || !questions->choose) {
            std::fprintf(stderr, "Tarvik: %s\n", text.c_str());
            return false;
        }
        switch (questions->choose(text)) {
        case UnsavedChoice_t::kCancel:
            return false;
        case UnsavedChoice_t::kQuitWithoutSaving:
            document.SetModifiedFlag(false);
            return true;
        case UnsavedChoice_t::kSaveElsewhere: {
            const std::string path = questions->chooseFile ? questions->chooseFile(pal::UserDocumentsFolder()) : std::string();
            if (path.empty()) continue;
            target = path;
            saved = document.SaveUserDataTo(path);
            break;
        }
        }
    }
    return true;
}

} // namespace app
