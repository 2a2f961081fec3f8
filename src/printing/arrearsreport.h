#pragma once
// The arrears list (rpInadimplencia) with its spreadsheet, and the charge
// letters (rpCartaCobranca), one member a page, carrying the union's Pix
// charge of the amount owed when the union has a Pix key.

#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include "dues/arrears.h"
#include "printing/report.h"
#include "printing/spreadsheet.h"
#include "printing/unionheader.h"

namespace qv::printing {

// "Devendo 3 meses ou mais - Localidade: SÍTIO NOVO - Tipo: Balcão".
QString arrearsSubtitle(const dues::ArrearsFilter& f);

// A4: the union header, the title and the filter, one line per member
// (registration number, name, locality, phone, months, monthly value,
// amount owed), the totals, the page number.
report::Template rpInadimplencia();
report::Data arrearsData(const UnionHeader& h, const dues::ArrearsFilter& f, const QVector<dues::ArrearsRow>& rows,
                         const QDate& hoje);
// The same columns, months and amounts as numbers.
Sheet arrearsSheet(const QVector<dues::ArrearsRow>& rows);

// One page per member: the union header, the member, the months owed, the
// amount, the Pix charge when set, the union's contact lines and the place
// for the date and the signature.
report::Template rpCartaCobranca();
// `months[i]` are the months rows[i] owes. Each row with a Pix charge
// carries "pix" (the payload) and "pixImagem" (the key its QR picture is
// to be stored under).
report::Data chargeLettersData(const UnionHeader& h, const QVector<dues::ArrearsRow>& rows,
                               const QVector<QVector<dues::YearMonth>>& months);

}  // namespace qv::printing
