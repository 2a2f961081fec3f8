/*
 * Dialog that shows one PDF byte array in a QPdfView and prints or saves those same bytes. pdf_
 * keeps the bytes, a read-only QBuffer over them feeds the QPdfDocument, and the destructor closes
 * the document. printDirect is static and skips the dialog, going straight to the default printer.
 */
#include "ui/pdfpreview.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "printing/render/pdfrender.h"
#include "ui/look.h"

PdfPreview::PdfPreview(const QByteArray& pdf, const QString& title, qv::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), pdf_(pdf), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("PdfPreview"));
    setWindowTitle(title);
    // A page and its buttons; on a 768-pixel screen the page shrinks, the
    // buttons stay in reach.
    setSizeGripEnabled(true);
    qv::ui::fitToScreen(this, QSize(820, 900));
    // The buffer reads the member pdf_, not the constructor's argument, so pdf_ must not change
    // while the document stays loaded.
    buffer_ = new QBuffer(&pdf_, this);
    buffer_->open(QIODevice::ReadOnly);
    document_ = new QPdfDocument(this);
    document_->load(buffer_);
    view_ = new QPdfView(this);
    view_->setObjectName(QStringLiteral("pdfView"));
    view_->setDocument(document_);
    // All pages scroll in one view, each scaled to the view's width.
    view_->setPageMode(QPdfView::PageMode::MultiPage);
    view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);

    auto* buttons = new QDialogButtonBox(this);
    auto* imprimir = buttons->addButton(QStringLiteral("Imprimir"), QDialogButtonBox::ActionRole);
    imprimir->setObjectName(QStringLiteral("btnImprimir"));
    auto* salvar = buttons->addButton(QStringLiteral("Salvar PDF"), QDialogButtonBox::ActionRole);
    salvar->setObjectName(QStringLiteral("btnSalvarPdf"));
    auto* fechar = buttons->addButton(QStringLiteral("Fechar"), QDialogButtonBox::RejectRole);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(imprimir, &QPushButton::clicked, this, &PdfPreview::print);
    connect(salvar, &QPushButton::clicked, this, &PdfPreview::save);
    // Fechar only rejects; nothing is printed or saved unless the user asks.
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* box = new QVBoxLayout(this);
    box->addWidget(view_, 1);
    box->addWidget(buttons);
}

PdfPreview::~PdfPreview()
{
    // The member pdf_ is destroyed before the QObject base deletes buffer_ and document_. Closing
    // the document first means it is no longer tied to the buffer over those bytes when they go.
    document_->close();
}

int PdfPreview::pageCount() const
{
    return document_->pageCount();
}

bool PdfPreview::printDirect(const QByteArray& pdf)
{
    // With no default printer, returns false without trying to print.
    if (QPrinterInfo::defaultPrinter().isNull())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    return qv::report::printPdf(pdf, printer);
}

void PdfPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // A document drawn across the page (a chart) is printed across the paper.
    if (document_->pageCount() > 0) {
        const QSizeF page = document_->pagePointSize(0);
        printer.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // Prints pdf_, the same bytes the view shows.
    if (!qv::report::printPdf(pdf_, printer))
        dialogs_.message(QStringLiteral("Não foi possível imprimir o documento."));
}

void PdfPreview::save()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Suggests a file named from the window title in the user's Documents folder.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"),
                                                      dir + QLatin1Char('/') + qv::report::pdfFileName(windowTitle()),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    if (!qv::report::savePdf(pdf_, path))
        dialogs_.message(QStringLiteral("Não foi possível salvar o arquivo ") + path);
}
