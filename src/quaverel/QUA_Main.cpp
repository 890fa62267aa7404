// Quaverel: the error reporter of the Velmor programs. Started as
//     quaverel /Mode 0|1 /AppName "Tarvik"
// it shows the errors of the program's report with their traces (functions and source lines
// found by libdw), copies them or saves them to a file; it sends nothing anywhere. Mode 0 (after
// a report) shows the whole report with its newest error selected; mode 1 (at the program's
// start) shows only a crash that the last run left and that was not shown yet.
#include "quaverel/QUA_Report.h"
#include "quaverel/QUA_Schema.h"
#include "xml/XML_Resources.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdio>

namespace {

class ReportWindow_t : public QDialog {
public:
    ReportWindow_t(const quaverel::Arguments_t& arguments, std::vector<ae1::Error_t> errors, const std::string& problem,
                   std::optional<std::size_t> only)
        : errors_(std::move(errors))
    {
        setWindowTitle(QString::fromStdString("Quaverel - errors of " + arguments.appName));
        auto* layout = new QVBoxLayout(this);
        auto* heading = new QLabel(this);
        heading->setWordWrap(true);
        std::string text = only ? arguments.appName + " ended unexpectedly the last time it ran. This is what it left:"
                                : "The errors " + arguments.appName + " recorded, the newest last. Nothing is sent anywhere: "
                                  "copy them or save them to a file and send them to the program's support yourself.";
        if (!problem.empty()) text += "\n" + problem;
        if (errors_.empty() && problem.empty()) text = "No errors are recorded for " + arguments.appName + ".";
        heading->setText(QString::fromStdString(text));
        layout->addWidget(heading);
        auto* split = new QSplitter(Qt::Vertical, this);
        list_ = new QListWidget(split);
        details_ = new QPlainTextEdit(split);
        details_->setReadOnly(true);
        details_->setLineWrapMode(QPlainTextEdit::NoWrap);
        layout->addWidget(split, 1);
        for (std::size_t i = 0; i < errors_.size(); ++i)
            if (!only || *only == i) indices_.push_back(i), list_->addItem(QString::fromStdString(quaverel::Title(errors_[i])));
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { Show(row); });
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
        QPushButton* copy = buttons->addButton("&Copy", QDialogButtonBox::ActionRole);
        QPushButton* save = buttons->addButton("&Save...", QDialogButtonBox::ActionRole);
        copy->setEnabled(!indices_.empty());
        save->setEnabled(!indices_.empty());
        connect(copy, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(QString::fromStdString(Whole())); });
        connect(save, &QPushButton::clicked, this, [this] { Save(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(760, 520);
        if (!indices_.empty()) list_->setCurrentRow(static_cast<int>(indices_.size()) - 1);
    }

private:
    void Show(int row)
    {
        if (row < 0 || static_cast<std::size_t>(row) >= indices_.size()) return;
        details_->setPlainText(QString::fromStdString(quaverel::Details(errors_[indices_[static_cast<std::size_t>(row)]], symbolizer_)));
    }
    std::string Whole()
    {
        std::vector<ae1::Error_t> shown;
        for (std::size_t i : indices_) shown.push_back(errors_[i]);
        return quaverel::WholeText(shown, symbolizer_);
    }
    void Save()
    {
        const QString path = QFileDialog::getSaveFileName(this, "Save the errors", "errors.txt", "Text files (*.txt)");
        if (path.isEmpty()) return;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::fromStdString(Whole()));
    }

    std::vector<ae1::Error_t> errors_;
    std::vector<std::size_t> indices_;
    quaverel::Symbolizer_t symbolizer_;
    QListWidget* list_;
    QPlainTextEdit* details_;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    const std::optional<quaverel::Arguments_t> arguments = quaverel::ParseArguments(words);
    if (!arguments) {
        std::fprintf(stderr, "usage: quaverel /Mode 0|1 /AppName NAME\n");
        return 2;
    }
    // The report's schema is built in: the reporter has no language file of its own.
    xml::SetResourceLoader([](std::uint16_t id, const std::string& type) {
        if (id != ae1::kSchemaId || type != "XSD") throw std::runtime_error("no such resource");
        return std::string(quaverel::kReportSchema);
    });
    const std::string folder = quaverel::ReportFolder(arguments->appName);
    std::string problem;
    std::vector<ae1::Error_t> errors = quaverel::ReadErrors(folder, problem);
    std::optional<std::size_t> only;
    if (arguments->mode == 1) {
        only = quaverel::UnshownCrash(errors, folder);
        if (!only) return 0;  // nothing the last run left
        quaverel::MarkShown(errors[*only], folder);
    }
    QApplication application(argc, argv);
    ReportWindow_t window(*arguments, std::move(errors), problem, only);
    window.show();
    return application.exec();
}
