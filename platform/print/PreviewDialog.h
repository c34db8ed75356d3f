#pragma once
// The preview window: the document's pages as they will print, with the page and zoom
// choices, and printing from here.

#include <QDialog>

#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace vl::print {

struct Document;

class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    // print: what the Print button does (the engine's printing with the printer choice).
    PreviewDialog(const Document& doc, std::function<void()> print, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    QPrintPreviewWidget* preview = nullptr;
    QPushButton* cmdWholePage = nullptr;   // "Whole &Page"
    QPushButton* cmdPageWidth = nullptr;   // "Page &Width"
    QPushButton* cmdTwoPages = nullptr;    // "&Two Pages"
    QPushButton* cmdThumbnail = nullptr;   // "Thumb&nail"
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdWholePage_Click();
    void cmdPageWidth_Click();
    void cmdTwoPages_Click();
    void cmdThumbnail_Click();

private:
    QPrinter* printer_ = nullptr;
};

// Sets the paper of a printer (or preview printer) to the document's, the corner of the
// paper as the origin.
void PreparePrinter(QPrinter& printer, const Document& doc);

}  // namespace vl::print
