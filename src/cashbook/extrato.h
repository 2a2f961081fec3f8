#pragma once
// The account statement ("Relatórios do Plano de Contas"): every item
// booked in a period to one account of a chart or to any account beneath
// it, with the period's count and total. Entry accounts list the items of
// entry receipts; exit accounts those of exit receipts and bills; the
// union's dues account lists its dues receipts instead.

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

#include "cashbook/chart.h"
#include "db/money.h"

namespace qv {
class TDM;
}

namespace qv::extrato {

inline const QString kSemTipo = QStringLiteral("Selecione um Tipo!");
inline const QString kSemDatas = QStringLiteral("Informe um intervalo de datas!");
inline const QString kSemRubrica = QStringLiteral("Selecione uma Rubrica!");

// "Tipo": the two report types, in the list's order.
inline const QString kTipoEntrada = QStringLiteral("Extrato de Rubrica específica de Entrada");
inline const QString kTipoSaida = QStringLiteral("Extrato de Rubrica específica de Saída");

// What dues lines name as their account.
inline const QString kPagSocial = QStringLiteral("PAG. SOCIAL");

struct Input {
    std::optional<chart::Chart> tipo;  // none chosen yet
    int conta = 0;                     // account id of that chart; 0 for none
    QDate de;
    QDate ate;
};

struct Linha {
    int quantidade = 0;
    Money valor;       // quantity × unit value
    QString recibo;    // receipt number or the bill's document number
    QDate data;
    QString nome;      // counterpart
    QString descricao; // the item's account
};

struct Extrato {
    bool ok = false;
    QString message;  // the refusal, when not ok and the user did not give up
    QVector<Linha> linhas;
    Money total;
};

// Checks the inputs in order (type, dates, account), then reads the lines
// in one statement, whatever the depth of the account's branch: the
// account, its children and theirs, deleted ones included. Only live
// documents of the session's union are listed, by date.
Extrato gerar(TDM& dm, const Input& in);

// "De dd/mm/yyyy até dd/mm/yyyy".
QString periodo(const QDate& de, const QDate& ate);

}  // namespace qv::extrato
