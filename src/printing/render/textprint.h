#pragma once
// Prints a text receipt's buffer line by line in a fixed-pitch font, on
// the default printer or, when asked, into a PDF file.

#include <QFont>
#include <QString>
#include <QStringList>

namespace qv::printing {

// "Courier New" of 10 points, or the system's fixed-pitch stand-in.
QFont textReceiptFont();

// Centres every line to 32 columns and prints them as one job: on the
// default printer when `pdfPath` is empty, otherwise into that PDF file.
// False when there is no default printer or the job cannot be opened.
bool printTextReceipt(const QStringList& buffer, const QString& pdfPath = QString());

}  // namespace qv::printing
