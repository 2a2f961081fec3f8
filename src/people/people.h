#pragma once
// The union's people (Pessoas: its directors and employees and the other
// persons its receipts name) and companies (Empresas). Rows are never
// changed: a correction is a deletion and a new row. Deleted rows stay,
// so old receipts still show their names.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "cashbook/operation.h"
#include "cashbook/picklist.h"

namespace qv {
class TDM;
struct Session;
}  // namespace qv

namespace qv::people {

using cashbook::Outcome;

inline constexpr int kNomeMax = 50;
inline constexpr int kAbrevMax = 20;
inline constexpr int kCpfMax = 14;
inline constexpr int kCnpjMax = 20;
inline constexpr int kFoneMax = 14;

inline const QString kNeedNome = QStringLiteral("Você deve informar um Nome!");
inline const QString kCheckCpf = QStringLiteral("Por favor, verifique o CPF!");
inline const QString kCpfTaken = QStringLiteral("Este CPF já esta cadastrado!");
inline const QString kCheckCnpj = QStringLiteral("Por favor, verifique o CNPJ!");
inline const QString kCnpjTaken = QStringLiteral("Este CNPJ já esta cadastrado!");
inline const QString kPersonGone = QStringLiteral("Esta pessoa não existe mais. Atualize a tela e tente novamente.");
inline const QString kCompanyGone =
    QStringLiteral("Esta empresa não existe mais. Atualize a tela e tente novamente.");

struct Person {
    int id = 0;
    QString nome;
    QString abrev;
    QString cpf;       // as typed through the mask, the bare mask when none
    QDate nascimento;  // null when not given
    QString fone;
    bool sindicato = false;  // a director or employee of the union
};

struct Company {
    int id = 0;
    QString nome;
    QString abrev;
    QString cnpj;
    QString fone;
};

// The union's live people and companies by name (qryPessoas,
// qryEmpresas); empty for a session without the cash book.
QVector<Person> loadPeople(QSqlDatabase db, const Session& s);
QVector<Company> loadCompanies(QSqlDatabase db, const Session& s);

// Leaving "CPF:" / "CNPJ:": a warning to show, or nullopt. An invalid
// number (the bare mask included) is one; so is a number already given to
// a person (company) of the union, deleted ones included. Other unions'
// rows are never looked at. Warnings only: the row can still be added.
std::optional<QString> cpfWarning(QSqlDatabase db, const Session& s, const QString& cpf);
std::optional<QString> cnpjWarning(QSqlDatabase db, const Session& s, const QString& cnpj);

// "Incluir": only a name is required. `id` is the new row.
Outcome addPerson(TDM& dm, const Person& p);
Outcome addCompany(TDM& dm, const Company& c);
// "Excluir Pessoa Selecionada" / "Excluir Empresa Selecionada": asks,
// then marks the row deleted.
Outcome deletePerson(TDM& dm, int id);
Outcome deleteCompany(TDM& dm, int id);

// The payroll's pick list: the union's live directors and employees by
// name (qryPessoasSTR), people with an empty name skipped.
pick::Items directors(QSqlDatabase db, const Session& s);

// The counterpart of a receipt, bill or advance: its kind letter in
// Recibos.nome.
enum class Kind { Pessoa, Socio, Empresa };
QChar kindLetter(Kind k);  // 'P', 'S', 'E'

struct Counterpart {
    int id = 0;
    QString nome;
    QString doc;      // CPF or CNPJ as stored
    QString apelido;  // abbreviation or nickname
    bool live = true;
};

// The counterpart name list: live people, members or companies of the
// union by name, showing `nome`, or the abbreviation when `byAbbreviation`
// (entries without one are then left out).
pick::Items counterparts(QSqlDatabase db, const Session& s, Kind k, bool byAbbreviation);

// One counterpart by kind and id, within the union; deleted rows too, so
// a document made before the deletion still shows its name. nullopt when
// the union has no such row.
std::optional<Counterpart> counterpart(QSqlDatabase db, const Session& s, Kind k, int id);

// What a printed receipt names: "NOME - CPF:123..." for a person or
// member, "NOME - CNPJ:..." for a company.
QString counterpartText(Kind k, const Counterpart& c);

}  // namespace qv::people
