#pragma once
// Turns a report template and its data into one PDF. The preview shows
// that PDF, the printer prints it and the export saves it, so all three
// show the same pages.

#include <QByteArray>
#include <QString>

#include "printing/report.h"

class QPrinter;

namespace qv::report {

// The whole document as PDF bytes; empty when it could not be drawn.
// Needs a QGuiApplication (fonts).
QByteArray renderPdf(const Template& t, const Data& d);

// Writes the PDF to a file (the export). False when it cannot be written.
bool savePdf(const QByteArray& pdf, const QString& path);

// Prints every page of the PDF on `printer` at the printer's resolution
// (at most 300 dpi), each page filling the paper as drawn. False when the
// PDF cannot be read or the printer cannot be opened.
bool printPdf(const QByteArray& pdf, QPrinter& printer);

}  // namespace qv::report
