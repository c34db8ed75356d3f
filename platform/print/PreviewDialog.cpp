// The preview window: the pages with their zoom choices, and printing from it.
#include "platform/print/PreviewDialog.h"

#include "platform/print/PageRenderer.h"
#include "platform/print/PrintModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl::print {

void PreparePrinter(QPrinter& printer, const Document& doc) {
    // Should the device keep margins all the same, RenderDocument measures them and shifts the
    // page back to the paper's corner.
    printer.setFullPage(true);
    printer.setPageLayout(DocumentPageLayout(doc));
}

PreviewDialog::PreviewDialog(const Document& doc, std::function<void()> print, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(900, 700);

    printer_ = new QPrinter(QPrinter::HighResolution);
    // The paper is set before the widget takes the printer, so the first preview is already laid
    // out on the document's paper.
    PreparePrinter(*printer_, doc);
    preview = new QPrintPreviewWidget(printer_, this);
    preview->setObjectName(QStringLiteral("preview"));
    // The dialog lives only while shown, and the document does not change meanwhile.
    connect(preview, &QPrintPreviewWidget::paintRequested, this, [&doc](QPrinter* target) {
        // The document is held by reference, so it must outlive the dialog. Both zeros ask for all
        // pages, and a failure to paint is not reported from here.
        RenderDocument(doc, target, 0, 0, nullptr);
    });

    auto button = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default, so without this the Enter key could press one
        // of them.
        b->setAutoDefault(false);
        return b;
    };
    cmdWholePage = button(QStringLiteral("cmdWholePage"), QStringLiteral("Whole &Page"));
    cmdPageWidth = button(QStringLiteral("cmdPageWidth"), QStringLiteral("Page &Width"));
    cmdTwoPages = button(QStringLiteral("cmdTwoPages"), QStringLiteral("&Two Pages"));
    cmdThumbnail = button(QStringLiteral("cmdThumbnail"), QStringLiteral("Thumb&nail"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print..."));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));

    // The group is exclusive by default: checking one view choice unchecks the one before it.
    auto* choices = new QButtonGroup(this);
    for (QPushButton* b : {cmdWholePage, cmdPageWidth, cmdTwoPages, cmdThumbnail}) {
        b->setCheckable(true);
        choices->addButton(b);
    }
    connect(cmdWholePage, &QPushButton::clicked, this, &PreviewDialog::cmdWholePage_Click);
    connect(cmdPageWidth, &QPushButton::clicked, this, &PreviewDialog::cmdPageWidth_Click);
    connect(cmdTwoPages, &QPushButton::clicked, this, &PreviewDialog::cmdTwoPages_Click);
    connect(cmdThumbnail, &QPushButton::clicked, this, &PreviewDialog::cmdThumbnail_Click);
    // The callback is copied into the connection and may be empty. The dialog stays open
    // afterwards unless the callback closes it, as the one from VSPrinter::Preview does once
    // printing succeeded.
    connect(cmdPrint, &QPushButton::clicked, this, [print] {
        if (print) print();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {cmdWholePage, cmdPageWidth, cmdTwoPages, cmdThumbnail}) bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(cmdPrint);
    bar->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(preview, 1);

    // The view opened with. It checks a button and sets the preview, so both must exist by now.
    cmdPageWidth_Click();
}

PreviewDialog::~PreviewDialog() {
    // The preview widget works on the printer, so it goes first. Left to the parent it would be
    // destroyed after this body, when the printer is already gone.
    delete preview;
    preview = nullptr;
    delete printer_;
}

void PreviewDialog::cmdWholePage_Click() {
    // A click has checked the button already; setting it here keeps the buttons right when the
    // method is called directly.
    cmdWholePage->setChecked(true);
    // The view mode comes before the fit, so that the fit is worked out for the pages that mode
    // shows.
    preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview->fitInView();
}

void PreviewDialog::cmdPageWidth_Click() {
    cmdPageWidth->setChecked(true);
    preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview->fitToWidth();
}

void PreviewDialog::cmdTwoPages_Click() {
    cmdTwoPages->setChecked(true);
    preview->setViewMode(QPrintPreviewWidget::FacingPagesView);
    preview->fitInView();
}

void PreviewDialog::cmdThumbnail_Click() {
    // There is no fit call here: showing all the pages at once settles the zoom itself.
    cmdThumbnail->setChecked(true);
    preview->setViewMode(QPrintPreviewWidget::AllPagesView);
}

}  // namespace vl::print
