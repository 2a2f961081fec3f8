#pragma once
// What the union hands its accountant ("Exportação Contábil"): the code
// that identifies the union to the accountant's registration with the
// federation, and the double-entry journal of a period's paid bills and
// exit receipts, rebuilt in the work table Fluxo1.

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

#include "cashbook/operation.h"

namespace qv {
class TDM;
}

namespace qv::contabil {

using cashbook::Outcome;

// ---- The accountant's code --------------------------------------------------

// The code's two fixed letters, set by the federation per installation
// (its accounting registration applies the same rule). Kept in the
// installation settings file beside the other federation values.
struct CodeLetters {
    QString lower;  // one letter a-z
    QString upper;  // one letter A-Z

    static CodeLetters read();
    static CodeLetters read(const QString& file);
    bool save(const QString& file) const;
    bool valid() const;
};

inline const QString kCodigoPrefixo = QStringLiteral("Informe esse código para o seu contador: ");
inline const QString kLetrasNaoConfiguradas = QStringLiteral(
    "O código para a contabilidade não está configurado nesta instalação. Procure o suporte da LAVRANA.");

// Seven characters: the name's first character; the code's first two
// characters, each advanced to the next character code ('0' → '1', '9' →
// ':'); the lowercase letter; the code's last two, advanced the same way;
// the uppercase letter. nullopt for an empty name, a code that is not four
// characters or letters that are not valid.
std::optional<QString> codigo(const QString& nomeSindicato, const QString& codStr, const CodeLetters& letters);

struct Codigo {
    bool ok = false;
    QString message;  // ok: kCodigoPrefixo + the code; otherwise the refusal
};
// "Gerar código para a contabilidade": the union's name as the login list
// shows it (its name, or its municipality where it has none, in upper
// case) and the session's code, with the installation's letters.
Codigo codigoParaContador(TDM& dm);

// ---- The journal (Fluxo1) -----------------------------------------------------

inline const QString kSemReferenciaCaixa =
    QStringLiteral("Você deve especificar o número da referência contábil para o Caixa nas configurações!");
// + the account's name
inline const QString kSemReferenciaRubrica =
    QStringLiteral("Você deve especificar o número da referência contábil para o rubrica ");
// + the bank account's number
inline const QString kSemReferenciaConta =
    QStringLiteral("Você deve especificar o número da referência contábil para a conta ");

struct Periodo {
    QDate de;
    QDate ate;
};

// "Gerar Arquivo Contábil (Em testes)": replaces the union's Fluxo1 lines
// by the journal of the period's paid bills and exit receipts, in one
// transaction under the union's lock. Every reference (the till's, each
// account's, each bank account's) is checked before anything is written:
// a missing one ends with its message and leaves Fluxo1 as it was. `id`
// of the outcome is the number of lines written. No file is written.
Outcome gerarDiario(TDM& dm, const Periodo& p);

}  // namespace qv::contabil
