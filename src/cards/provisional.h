#pragma once
// What a card shows of its holder (the confirmation dialog's picture and
// the provisional card), and the provisional card's page "Provisorio":
// a card front and back side by side, in the standard layout (upper band)
// or the "+Viagem" layout of members (lower band).
//
// Every field of a card comes from one holder read by id: a member's card
// never mixes the loaded member with another one under some list's cursor.

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

#include "app/session.h"
#include "cards/link.h"
#include "cards/requests.h"
#include "printing/report.h"

namespace qv::cards {

struct CardData {
    Holder kind = Holder::Member;
    QString nome, cpf, ci, matricula;  // matricula: the member's (empty for a collaborator)
    QDate data;        // a member's joining date; today for the others
    QDate nascimento;  // a member's: the age of the travel card
    QByteArray foto;   // JPEG; empty: none
    qint64 linkId = 0;  // the member's id (his dependents' too) or the collaborator's
    LinkKind linkKind = LinkKind::Member;
    QString sindicato;  // the union's name (Config)
    QString regional;   // the union's regional office
};

// The holder of the session's union by id (a member, a dependent, a
// collaborator); nullopt when there is none. `today` dates the cards of
// dependents and collaborators.
std::optional<CardData> cardData(QSqlDatabase db, const Session& s, Holder kind, int id, const QDate& today);

// "maio 2025": the month line, two months after `today`.
QString monthLine(const QDate& today);

// The page, with its fields named in the template; the pictures are the
// keys "frente", "verso" (artwork), "foto" and "qr".
report::Template provisionalTemplate();
// The fields of one card. `viagem`: the "+Viagem" layout (members only).
report::Fields provisionalFields(const CardData& card, bool viagem, const QDate& today);

}  // namespace qv::cards
