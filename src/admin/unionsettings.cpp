/*
 * Loads the union's Config row and saves the tab's sections into it. Each save checks permissions
 * and input first, collects the columns to write in a Changes, then writes them with
 * upsertUnionRow inside applyWrite. Every save except setPrinter also writes an audit entry with
 * gravaLog. saveUnionData and saveValues compare each field with `shown`, so a column the user
 * left alone keeps whatever another workstation stored meanwhile. savePix writes its three columns
 * on every save.
 */
#include "admin/unionsettings.h"

#include <QStringList>
#include <QVariantList>

#include "app/audit.h"
#include "db/database.h"
#include "db/text.h"
#include "dues/pix.h"

namespace qv::admin {

namespace {

const QString kModulo = QStringLiteral("Configurações");

// Columns to write: names are this file's constants, values are bound.
struct Changes {
    // columns and values stay in step: entry n of one belongs to entry n of the other.
    QStringList columns;
    QVariantList values;
    template <class T>
    void add(const char* column, const T& shown, const T& edited, const QVariant& value)
    {
        // The comparison is with what the tab was filled with, not with the database.
        if (shown == edited)
            return;
        columns << QLatin1String(column);
        values << value;
    }
    // Writes the column whether or not it changed.
    void set(const char* column, const QVariant& value)
    {
        columns << QLatin1String(column);
        values << value;
    }
};

// Config's text columns, in characters.
struct TextLimit {
    // A pointer, so the strings must outlive the check. The callers pass their own arguments or
    // locals.
    const QString* value;
    int max;
    const char* caption;
};

// Returns the message of the first over-long field, and later fields are not checked.
std::optional<QString> checkTexts(std::initializer_list<TextLimit> limits)
{
    for (const TextLimit& l : limits)
        if (auto m = text::checkLength(*l.value, l.max, QString::fromUtf8(l.caption)))
            return m;
    return std::nullopt;
}

// An account chosen in a list must be an active entry account the union sees.
bool entryAccountExists(QSqlDatabase db, const QString& codStr, int id)
{
    // Rows of codstr '9999' count as well as the union's own. The row also needs status 0, and any
    // row found makes the result valid.
    return db::scalar(db,
                      QStringLiteral("SELECT id FROM RubricaE WHERE id = ? AND (codstr = '9999' OR codstr = ?) "
                                     "AND status = 0"),
                      {id, codStr})
        .isValid();
}

}  // namespace

UnionSettings loadSettings(QSqlDatabase db, const QString& codStr)
{
    UnionSettings u;
    db::Query q = db::exec(db,
                           QStringLiteral("SELECT nome, endereco, municipio, cnpj, cep, fone, usaFet, logo, recibo, "
                                          "reciboS, reciboE, mesmo, social, rubricaMensa, PagManual, meses, "
                                          "codContabil, rubricaCaixa, impressora, pixChave, pixNome, pixCidade "
                                          "FROM Config WHERE codstr = ?"),
                           {codStr});
    // No row: the struct's defaults, with stored false.
    if (!q.next())
        return u;
    u.stored = true;
    // The indexes follow the column order of the SELECT above.
    u.dados = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
               q.value(4).toString(), q.value(5).toString(), q.value(6).toBool()};
    u.logo = q.value(7).toByteArray();
    Values& v = u.valores;
    v.recibo = q.value(8).toInt();
    v.reciboS = q.value(9).toInt();
    v.reciboE = q.value(10).toInt();
    v.mesmo = q.value(11).toBool();
    v.social = Money::fromSql(q.value(12));
    v.rubricaMensa = q.value(13).toInt();
    v.pagManual = q.value(14).toBool();
    v.meses = q.value(15).toInt();
    v.codContabil = q.value(16).toInt();
    v.rubricaCaixa = q.value(17).toString();
    u.impressora = q.value(18).toInt();
    u.pix = {q.value(19).toString(), q.value(20).toString(), q.value(21).toString()};
    return u;
}

Outcome saveUnionData(QSqlDatabase db, const Session& s, const UnionData& shown, const UnionData& edited,
                      const std::optional<QByteArray>& logo, const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    // The federation's logo in use: the union's own one stays as stored.
    const bool writeLogo = logo.has_value() && !edited.usaFet;
    // Only a logo write needs the agreements area. A save without one needs the settings area
    // alone.
    if (writeLogo && !allowed(s, Area::Agreements))
        return refused(kNoUpdatePermission);
    // The limits are in characters, one per Config text column.
    if (auto m = checkTexts({{&edited.nome, 150, "Nome da Entidade"},
                             {&edited.endereco, 100, "Endereço"},
                             {&edited.municipio, 50, "Município"},
                             {&edited.cnpj, 20, "CNPJ"},
                             {&edited.cep, 10, "CEP"},
                             {&edited.fone, 15, "Fone"}}))
        return refused(*m);

    Changes c;
    c.add("nome", shown.nome, edited.nome, edited.nome);
    c.add("endereco", shown.endereco, edited.endereco, edited.endereco);
    c.add("municipio", shown.municipio, edited.municipio, edited.municipio);
    c.add("cnpj", shown.cnpj, edited.cnpj, edited.cnpj);
    c.add("cep", shown.cep, edited.cep, edited.cep);
    c.add("fone", shown.fone, edited.fone, edited.fone);
    c.add("usaFet", shown.usaFet, edited.usaFet, edited.usaFet);
    // An empty array stores a NULL of type QByteArray. Any other array stores the JPEG bytes.
    if (writeLogo)
        c.set("logo", logo->isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(*logo));
    // With nothing changed, columns is empty, and the upsert still creates a missing row and the
    // log entry is still written.
    return applyWrite(db, s, token, [&] {
        upsertUnionRow(db, QStringLiteral("Config"), s.codStr, c.columns, c.values);
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Dados do STR"));
    });
}

Outcome saveValues(QSqlDatabase db, const Session& s, const Values& shown, const ValuesInput& typed,
                   const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    // Config.social is DECIMAL(5,2); an empty field means no value yet.
    const TypedAmount social = readAmount(typed.social, Money::columnMax(5), EmptyAmount::Zero);
    if (!social.ok())
        return refused(QStringLiteral("Valor da mensalidade: ") + social.message);
    // Checked even when meses did not change: the value 0 or 25 is refused.
    if (typed.meses < 1 || typed.meses > 24)
        return refused(kMesesRange);
    Changes c;
    // An unchanged counter passes even if it is below 1. A changed one must be at least 1: shown
    // 120, typed 0 is refused, while typed 150 is written.
    const auto counter = [&](const char* column, int before, int now) {
        if (before == now)
            return true;
        if (now < 1)
            return false;
        c.set(column, now);
        return true;
    };
    // The first counter that fails stops the save, so nothing is written.
    if (!counter("recibo", shown.recibo, typed.recibo) || !counter("reciboS", shown.reciboS, typed.reciboS)
        || !counter("reciboE", shown.reciboE, typed.reciboE))
        return refused(kCounterRange);
    if (auto m = text::checkLength(typed.rubricaCaixa, 20, QStringLiteral("Rubrica contábil do Caixa")))
        return refused(*m);

    // The two amounts are compared as Money, and the column takes the value's variant form.
    c.add("social", shown.social, social.value, social.value.toVariant());
    c.add("meses", shown.meses, typed.meses, typed.meses);
    c.add("rubricaCaixa", shown.rubricaCaixa, typed.rubricaCaixa, typed.rubricaCaixa);
    c.add("mesmo", shown.mesmo, typed.mesmo, typed.mesmo);
    c.add("PagManual", shown.pagManual, typed.pagManual, typed.pagManual);
    // An account list left without a choice keeps what is stored.
    QVector<int> accounts;
    // nullopt keeps the stored account. A chosen id is written and checked only when it differs
    // from shown.
    if (typed.codContabil && *typed.codContabil != shown.codContabil) {
        c.set("codContabil", *typed.codContabil);
        accounts << *typed.codContabil;
    }
    if (typed.rubricaMensa && *typed.rubricaMensa != shown.rubricaMensa) {
        c.set("rubricaMensa", *typed.rubricaMensa);
        accounts << *typed.rubricaMensa;
    }
    // The accounts are checked in the same transaction as the write, and a Refused rolls both
    // back.
    return applyWrite(db, s, token, [&] {
        for (int id : accounts)
            if (!entryAccountExists(db, s.codStr, id))
                throw Refused{kAccountGone};
        upsertUnionRow(db, QStringLiteral("Config"), s.codStr, c.columns, c.values);
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Valores, Numerações e Inadimplência"));
    });
}

Outcome savePix(QSqlDatabase db, const Session& s, const PixSettings& typed, const WriteToken& token)
{
    if (!allowed(s, Area::Settings))
        return refused(kNoUpdatePermission);
    PixSettings p;
    // A blank or space-only key leaves p at its defaults, so the key, name and city are all
    // cleared.
    if (!typed.chave.trimmed().isEmpty()) {
        const std::optional<dues::pix::Key> key = dues::pix::parseKey(typed.chave);
        if (!key)
            return refused(dues::pix::kKeyInvalid);
        // The stored form is the one parseKey returns, not the text as typed.
        p.chave = key->value;
        p.nome = typed.nome.simplified();
        p.cidade = typed.cidade.simplified();
        if (p.nome.isEmpty())
            return refused(kPixNameMissing);
        if (p.cidade.isEmpty())
            return refused(kPixCityMissing);
        if (auto m = checkTexts({{&p.nome, 60, "Nome do recebedor"}, {&p.cidade, 50, "Cidade do recebedor"}}))
            return refused(*m);
    }
    // Empty, never NULL: the columns hold '' for "no Pix".
    const auto text = [](const QString& v) { return v.isNull() ? QStringLiteral("") : v; };
    Changes c;
    c.set("pixChave", text(p.chave));
    c.set("pixNome", text(p.nome));
    c.set("pixCidade", text(p.cidade));
    return applyWrite(db, s, token, [&] {
        upsertUnionRow(db, QStringLiteral("Config"), s.codStr, c.columns, c.values);
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Pix"));
    });
}

Outcome setPrinter(QSqlDatabase db, const Session& s, int impressora, const WriteToken& token)
{
    Changes c;
    // Any nonzero choice stores 1.
    c.set("impressora", impressora == 0 ? 0 : 1);
    // No permission check and no audit entry, unlike the other saves.
    return applyWrite(db, s, token, [&] { upsertUnionRow(db, QStringLiteral("Config"), s.codStr, c.columns, c.values); });
}

Outcome saveAppearance(QSqlDatabase db, const Session& s, int aparencia, const WriteToken& token)
{
    // Out-of-range values fall back to look 0.
    if (aparencia < 0 || aparencia > 7)
        aparencia = 0;
    return applyWrite(db, s, token, [&] {
        // Both id and codStr must match, so only the session user's own row changes.
        db::exec(db, QStringLiteral("UPDATE Usa SET aparencia = ? WHERE id = ? AND codStr = ?"),
                 {aparencia, s.usa, s.codStr});
        gravaLog(db, s, QStringLiteral("Alterou"), kModulo, QStringLiteral("Aparência"));
    });
}

}  // namespace qv::admin
