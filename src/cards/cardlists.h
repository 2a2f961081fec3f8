#pragma once
// Where the members' cards stand: the detailed list of the union's card
// requests ("Relação detalhada de solicitações de cartões") and the rows of
// the printed card list ("Lista Cartões"). Both read live members of the
// session's union only. Database failures throw db::DbError.

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "app/session.h"
#include "printing/spreadsheet.h"

namespace qv::cards {

// "Ordenar por...", in the drop-down's order.
enum class RequestOrder { Nome = 0, Situacao = 1, Tipo = 2 };
const QStringList& requestOrderNames();  // "Nome do Sócio", "Situação do cartão", "Tipo do Cartão"

struct CardRequestRow {
    QString situacao;  // "1. Solicitado" ... "4. Em mãos"; empty for a refused photo (5)
    QString tipo;      // "Padrão" ... "+ Viagem"
    QDateTime data;    // of the latest request
    QString nome;
    QString matricula;
    QString cpf;
};
// Every request of the union's live members that is not cancelled, in the
// order chosen; ordering by situation or type sorts their label texts.
QList<CardRequestRow> cardRequests(QSqlDatabase db, const Session& s, RequestOrder order);

// The spreadsheet of the list: its field names, then one row a request,
// every value as the text the list shows ("dd/mm/yyyy hh:mm:ss" for the date).
QStringList cardRequestFields();
QList<QStringList> cardRequestCells(const QList<CardRequestRow>& rows);
printing::Sheet cardRequestSheet(const QList<CardRequestRow>& rows);

// "Tipo" of the card list, in the choice's order.
enum class CardListKind { ComCartao = 0, SemCartao = 1, Todos = 2 };
const QStringList& cardListKindNames();

struct CardListRow {
    QString matricula;
    QString cpf;
    QString nome;
    bool termo = false;   // a consent term is attached
    bool cartao = false;  // a request that is not cancelled (a refused photo counts)
};
// The union's live members narrowed by `kind`, by name.
QList<CardListRow> cardList(QSqlDatabase db, const Session& s, CardListKind kind);

}  // namespace qv::cards
