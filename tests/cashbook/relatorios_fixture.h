/*
 * Writes receipts (a Recibos header plus one Produtos row per item) and bills (a Notas header plus
 * ProdutosN rows) straight into the tables, along with chart accounts, bank accounts, cheques,
 * people and companies, and returns each new row's id. A Doc holds the header fields that both
 * document kinds share, and an Item list gives the lines. The header's valor is computed from the
 * same items that become the line rows, so header and lines agree by construction. The header is
 * inserted first because every line row stores the id that insert returns.
 */
#pragma once
// Documents written straight into the tables for the reports' tests: the
// reports only read them, and a row of every shape (pending, deleted,
// advance, order receipt, split settlement) is one statement away.

#include <QDate>
#include <QString>
#include <initializer_list>
#include <tuple>

#include "db/database.h"
#include "db/dates.h"
#include "db/money.h"
#include "support/testdb.h"

namespace qv::test::rel {

// One item: quantity, unit value in cents, account id.
using Item = std::tuple<int, qint64, int>;

// Header of a receipt or a bill. recibo reads tipo, nome and numero (numero is parsed to an
// integer for nRecibo). nota reads tipoNota and numero, stored as text in nDoc. Both read codStr,
// pagamento, idPagamento, data, status and idNome.
struct Doc {
    QString codStr;
    QChar tipo = QLatin1Char('S');       // receipts: S, E, Z, F, C
    QChar pagamento = QLatin1Char('D');
    int idPagamento = 0;
    QDate data;
    int status = 0;
    QChar nome = QLatin1Char('P');       // counterpart kind of a receipt
    int idNome = 0;                      // counterpart (receipt) or company (bill)
    QString numero;                      // nRecibo or nDoc
    int tipoNota = 0;
};

// Sums quantity times unit cents over the items. For example, {2, 150, r} and {1, 700, r} give
// 1000 cents, and an empty list gives 0. v is qint64, so each product is computed in 64 bits.
inline qint64 itemsTotal(std::initializer_list<Item> items)
{
    qint64 cents = 0;
    for (const auto& [q, v, r] : items)
        cents += q * v;
    return cents;
}

// Inserts the Recibos header with valor set to the items' total, then one Produtos row per item
// linked to the new id, and returns that id. numero goes through toLongLong, so a non-numeric
// numero is stored as 0.
inline int recibo(const Doc& d, std::initializer_list<Item> items)
{
    QSqlDatabase a = adminDb();
    const int id = int(db::insert(a,
                                  QStringLiteral("INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, "
                                                 "idPagamento, data, valor, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {d.codStr, d.numero.toLongLong(), QString(d.tipo), QString(d.nome), d.idNome,
                                   QString(d.pagamento), d.idPagamento, dates::toSql(d.data),
                                   Money::fromCents(itemsTotal(items)).toSql(), d.status}));
    // Each line keeps its unit value, not quantity times value; only the header holds the summed
    // total.
    for (const auto& [q, v, r] : items)
        db::exec(a, QStringLiteral("INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
                 {id, q, Money::fromCents(v).toSql(), r});
    return id;
}

// Same two steps for a bill: a Notas header whose idEmpresa is taken from idNome, then ProdutosN
// lines keyed by idNota.
inline int nota(const Doc& d, std::initializer_list<Item> items)
{
    QSqlDatabase a = adminDb();
    const int id = int(db::insert(a,
                                  QStringLiteral("INSERT INTO Notas (codStr, tipoNota, idEmpresa, pagamento, idPagamento, "
                                                 "data, valor, nDoc, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {d.codStr, d.tipoNota, d.idNome, QString(d.pagamento), d.idPagamento,
                                   dates::toSql(d.data), Money::fromCents(itemsTotal(items)).toSql(), d.numero,
                                   d.status}));
    for (const auto& [q, v, r] : items)
        db::exec(a, QStringLiteral("INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) VALUES (?, ?, ?, ?)"),
                 {id, q, Money::fromCents(v).toSql(), r});
    return id;
}

// An account of the union's exit or entry chart.
inline int rubrica(const QString& table, const QString& codStr, int pai, const QString& code, const QString& nome,
                   const QString& contabil = QString(), int status = 0)
{
    // The table name is formatted into the SQL text rather than bound, so table must name a table
    // that has these six columns.
    return int(adminInsert(
                          QStringLiteral("INSERT INTO %1 (codstr, pai, rubrica, descricao, contabil, status) "
                                         "VALUES (?, ?, ?, ?, ?, ?)")
                              .arg(table),
                          {codStr, pai, code, nome, contabil, status}));
}

// Inserts a bank account with agency '001' and status 0; ref is bound to the rubrica column as
// given.
inline int conta(const QString& codStr, const QString& numero, const QString& banco, const QVariant& ref)
{
    return int(adminInsert(
                          QStringLiteral("INSERT INTO Contas (codStr, conta, ag, banco, rubrica, status) "
                                         "VALUES (?, ?, '001', ?, ?, 0)"),
                          {codStr, numero, banco, ref}));
}

// Inserts a cheque number under a bank account id.
inline int cheque(const QString& codStr, int idConta, qint64 numero)
{
    return int(adminInsert(QStringLiteral("INSERT INTO Cheques (codStr, idConta, numero) VALUES (?, ?, ?)"),
                          {codStr, idConta, numero}));
}

// Person with empty abbreviation and CPF, status 0.
inline int pessoa(const QString& codStr, const QString& nome)
{
    return int(adminInsert(
                          QStringLiteral("INSERT INTO Pessoas (codStr, nome, abrev, cpf, status) VALUES (?, ?, '', '', 0)"),
                          {codStr, nome}));
}

// Company with empty abbreviation and CNPJ, status 0.
inline int empresa(const QString& codStr, const QString& nome)
{
    return int(adminInsert(
                          QStringLiteral("INSERT INTO Empresas (codStr, nome, abrev, cnpj, status) VALUES (?, ?, '', '', 0)"),
                          {codStr, nome}));
}

}  // namespace qv::test::rel
