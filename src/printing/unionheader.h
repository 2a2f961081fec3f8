#pragma once
// The union header of printed pages: the logo, the union's name, its
// address line and its CNPJ, read from the union's settings. Receipts lay
// it out in their own frames; every other report (member sheet, removed
// members, services, member lists, card lists...) takes the same block
// from unionHeaderBlock, so they all print it alike.
//
//     report::Band title;
//     title.heightMm = unionHeaderHeight(kLogo) + 8;
//     title.elements << unionHeaderBlock(contentWidth, kLogo);
//     ... the report's own title lines below unionHeaderHeight(kLogo) ...
//     report::Data d;
//     fillUnionHeader(d, loadUnionHeader(db, codStr));

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QSqlDatabase>
#include <QString>

#include "printing/report.h"

namespace qv::printing {

// The union's Config values that its printed pages show.
struct UnionHeader {
    QString codStr;
    QString nome;
    QString endereco;
    QString cep;
    QString municipio;
    QString cnpj;
    QByteArray logo;      // the picture the page form prints; empty for none
    int impressora = 0;   // 0 page printer, 1 receipt printer
    QString fone;
    // The union's Pix account; no Pix charge is printed while the key is empty.
    QString pixChave, pixNome, pixCidade;
};

// Reads the union's Config row in one statement. The logo follows usaFet:
// set, the federation's own ("9999") logo; unset, the union's own; empty
// when the chosen row has none. Touches no other settings row, so the
// union's settings held by the session stay what they are.
// Throws db::DbError.
UnionHeader loadUnionHeader(QSqlDatabase db, const QString& codStr);

// The block at the top of a report page, `widthMm` wide at (0, `topMm`)
// of its band: the logo of `logoMm` at the left, and centred beside it the
// name, the address line ("endereco - CEP cep - municipio") and
// "CNPJ cnpj", all bold. It reads the fields and the image that
// fillUnionHeader puts into the report's data.
QList<report::Element> unionHeaderBlock(double widthMm, QSizeF logoMm, double topMm = 0);
// Height the block takes: the logo's or the three lines', whichever is taller.
double unionHeaderHeight(QSizeF logoMm);

// The header's values as the report fields "entidade", "endereco", "cep",
// "municipio", "cnpj" and the image "logo" (left out when there is none).
void fillUnionHeader(report::Data& d, const UnionHeader& h);

}  // namespace qv::printing
