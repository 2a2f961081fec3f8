#pragma once
// The raffle documents: the consent term for the use of personal data of
// a member or a collaborator, the card page (a member's two cards or a
// collaborator's one) and the lists of valid cards. The layouts and the
// data that fills them; report::renderPdf draws them.

#include <QDate>
#include <QList>
#include <QString>

#include "printing/report.h"
#include "printing/unionheader.h"
#include "raffle/raffle.h"

namespace qv::printing {

// The names the preview offers for saving, before the ".pdf".
QString termoTitle(const QString& nome);     // "Termo JOSÉ"
QString cartelaTitle(const QString& nome);   // "Cartela JOSÉ"
inline const QString kListaCartelasTitle = QStringLiteral("Lista de Cartelas");

// A4: title, the authorisation, the law's paragraph, the closing text,
// "<municipality>-RS, 05 de março de 2024" and the signature line.
const report::Template& rpTermoConsentimento();
// `municipio`: the union's municipality (the session's), the place of the date line.
report::Data memberTermData(const UnionHeader& h, const raffle::MemberHolder& m, const QString& municipio,
                            const QDate& hoje);
report::Data staffTermData(const UnionHeader& h, const raffle::StaffHolder& f, const QString& municipio,
                           const QDate& hoje);
// The authorisation paragraphs as the term prints them.
QString memberTermBody(const UnionHeader& h, const raffle::MemberHolder& m);
QString staffTermBody(const UnionHeader& h, const raffle::StaffHolder& f);

// A4, margins 10 mm left and right, 5 mm top and bottom: the "Sócio
// Balcão" card above the "Sindical" one, each only when issued.
const report::Template& rpCartelas();
report::Data memberCardsData(const UnionHeader& h, const raffle::MemberHolder& m,
                             const QList<raffle::IssuedCard>& cards);
// The collaborator's one card.
const report::Template& rpCartelaFuncionario();
report::Data staffCardData(const UnionHeader& h, const raffle::StaffHolder& f, int numero);

// "Relação cartelas": not eligible first, then eligible, each group with
// its header, its shaded rows and "Total:".
const report::Template& rpListaCartelas();
report::Data memberListData(const UnionHeader& h, const QList<raffle::MemberListRow>& rows);
const report::Template& rpListaCartelasFuncionarios();
report::Data staffListData(const UnionHeader& h, const QList<raffle::StaffListRow>& rows);

}  // namespace qv::printing
