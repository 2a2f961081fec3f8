#pragma once
// Print preview of a rendered document: the same PDF is shown, printed and
// saved.

#include <QByteArray>
#include <QDialog>

class QBuffer;
class QPdfDocument;
class QPdfView;

namespace qv {
class Dialogs;
}

class PdfPreview : public QDialog {
    Q_OBJECT
public:
    PdfPreview(const QByteArray& pdf, const QString& title, qv::Dialogs& dialogs, QWidget* parent = nullptr);
    ~PdfPreview() override;
    int pageCount() const;
    const QByteArray& pdf() const { return pdf_; }

    // Prints without asking (e.g. the copies of a receipt), on the default
    // printer; false when there is none.
    static bool printDirect(const QByteArray& pdf);

private:
    void print();
    void save();

    QByteArray pdf_;
    qv::Dialogs& dialogs_;
    QBuffer* buffer_;
    QPdfDocument* document_;
    QPdfView* view_;
};
