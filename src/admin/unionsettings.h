#pragma once
// The union's own settings (its Config row) as the tab "Configurações"
// edits them: the union's data and logo, the dues values and receipt
// counters, the receipt printer, and each user's look.
//
// A save writes only the columns the user changed since the tab was
// filled: the receipt counters move on other workstations all day, and a
// save of the union's address must never put a counter back.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

#include "admin/outcome.h"
#include "db/money.h"

namespace qv::admin {

// "Dados do Sindicato", masks included as typed.
struct UnionData {
    QString nome;
    QString endereco;
    QString municipio;
    QString cnpj;
    QString cep;
    QString fone;
    bool usaFet = false;  // "Usar logotipo da LAVRANA"
    bool operator==(const UnionData&) const = default;
};

// "Valores, Numerações, Inadimplência e Rúbricas".
struct Values {
    int recibo = 1;
    int reciboS = 1;
    int reciboE = 1;
    bool mesmo = false;
    Money social;
    int rubricaMensa = 0;  // RubricaE.id, 0 for none
    bool pagManual = false;
    int meses = 3;
    int codContabil = 0;  // RubricaE.id, 0 for none
    QString rubricaCaixa;
    bool operator==(const Values&) const = default;
};

// "Pix para cobranças": where the union receives Pix payments. An empty
// key means no Pix charge is printed.
struct PixSettings {
    QString chave;   // as the payload carries it (digits, "+55...", lower case)
    QString nome;    // receiver's name, as typed
    QString cidade;  // receiver's city, as typed
    bool operator==(const PixSettings&) const = default;
};

struct UnionSettings {
    bool stored = false;  // the union has its Config row
    UnionData dados;
    QByteArray logo;      // the union's own JPEG; empty for none
    Values valores;
    int impressora = 0;   // 0 "Jato de Tinta/Laser", 1 "Térmica/Não Fiscal"
    PixSettings pix;
};

// The union's row; a union without one reads as the table's defaults.
UnionSettings loadSettings(QSqlDatabase db, const QString& codStr);

// "Salvar" of "Dados do Sindicato". `shown` is what the tab was filled
// with; only the fields that differ from it are written. `logo`: nullopt
// when the logo was not touched, an empty array when "Limpar Logo" emptied
// it, else the new JPEG. With "Usar logotipo da LAVRANA" checked the
// union's own logo stays as stored. Needs the settings area; a new logo
// also needs the agreements area (p5).
Outcome saveUnionData(QSqlDatabase db, const Session& s, const UnionData& shown, const UnionData& edited,
                      const std::optional<QByteArray>& logo, const WriteToken& token = WriteToken());

// The values as typed on the tab.
struct ValuesInput {
    int recibo = 1;
    int reciboS = 1;
    int reciboE = 1;
    bool mesmo = false;
    QString social;                   // "Valor da mensalidade:" as typed
    std::optional<int> rubricaMensa;  // nullopt: no account chosen in the list
    bool pagManual = false;
    int meses = 3;
    std::optional<int> codContabil;
    QString rubricaCaixa;
};
inline const QString kMesesRange =
    QStringLiteral("O número de meses da inadimplência deve ser de 1 a 24!");
inline const QString kCounterRange = QStringLiteral("As numerações dos recibos devem ser maiores que zero!");
inline const QString kAccountGone =
    QStringLiteral("A rubrica escolhida não existe mais. Escolha outra rubrica na lista.");
// "Salvar" of the values: everything is checked before anything is written.
Outcome saveValues(QSqlDatabase db, const Session& s, const Values& shown, const ValuesInput& typed,
                   const WriteToken& token = WriteToken());

inline const QString kPixNameMissing = QStringLiteral("Informe o nome do recebedor do Pix!");
inline const QString kPixCityMissing = QStringLiteral("Informe a cidade do recebedor do Pix!");
// "Salvar" of the Pix account. The key is checked (CPF or CNPJ with their
// check digits, e-mail, +55 phone, random key) and stored as the payload
// carries it; an empty key turns the Pix charge off and clears the name
// and city. Needs the settings area.
Outcome savePix(QSqlDatabase db, const Session& s, const PixSettings& typed, const WriteToken& token = WriteToken());

// The printer choice, stored at once; open to every user.
Outcome setPrinter(QSqlDatabase db, const Session& s, int impressora, const WriteToken& token = WriteToken());

// The session user's look (0 to 7), stored in his own row; open to every user.
Outcome saveAppearance(QSqlDatabase db, const Session& s, int aparencia, const WriteToken& token = WriteToken());

}  // namespace qv::admin
