// The standing datasets: the placeholder binder, the catalogue's own
// consistency, and union isolation — two unions with a row in every table
// the datasets read (same receipt numbers in both, so that a join on a
// number alone would cross over), each dataset opened for one union must
// show nothing of the other, and every dataset opens for a union with no
// rows at all.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include "db/datasets.h"
#include "support/testdb.h"

using namespace qv;
using qv::test::adminExec;

namespace {

// Two populated union codes and a third that removeUnion clears and that never gets rows.
const QString kA = QStringLiteral("7401");
const QString kB = QStringLiteral("7402");
const QString kEmpty = QStringLiteral("7409");

// toPositional turns each :name into ? and returns the names in order of use, with repeats kept
// and case unchanged.
TEST(Datasets, PlaceholdersBecomePositional)
{
    struct Case {
        const char* sql;
        const char* positional;
        QStringList names;
    };
    const Case cases[] = {
        {"a=:codStr and b=:codstr", "a=? and b=?", {"codStr", "codstr"}},
        {"x=:id or y=:id", "x=? or y=?", {"id", "id"}},
        {"'a:b' \":c\" `:d` :e", "'a:b' \":c\" `:d` ?", {"e"}},
        {"'it''s :x' :y", "'it''s :x' ?", {"y"}},
        {"'a\\':x' :y", "'a\\':x' ?", {"y"}},
        {"-- :x\n:y", "-- :x\n?", {"y"}},
        {"/* :x */ :y", "/* :x */ ?", {"y"}},
        {"@v:=1, :_a1_b", "@v:=1, ?", {"_a1_b"}},
        {"t>='2020-01-01 10:00:00' and :m", "t>='2020-01-01 10:00:00' and ?", {"m"}},
        {"x=:1", "x=:1", {}},
    };
    for (const Case& c : cases) {
        const db::PositionalSql p = db::toPositional(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.positional)) << c.sql;
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

TEST(Datasets, CatalogueMatchesItsStatements)
{
    // Names are unique ignoring case, so two entries cannot both answer one lookup.
    QSet<QString> seen;
    for (const db::DatasetDef& def : db::sharedDatasets()) {
        SCOPED_TRACE(def.name.toStdString());
        EXPECT_FALSE(seen.contains(def.name.toLower())) << "listed twice";
        seen.insert(def.name.toLower());
        // Lookup must return the address of the same entry the iteration gives, so both read one
        // shared storage.
        EXPECT_EQ(db::dataset(def.name), &def);
        EXPECT_FALSE(def.owner.isEmpty());
        // Text literals are single-quoted: the statement does not depend
        // on the server's ANSI_QUOTES.
        EXPECT_FALSE(def.sql.contains(u'"'));
        // params must equal the distinct placeholder names in order of first use. The comparison
        // ignores case and keeps the first spelling, so "a=:codStr and b=:codstr" yields just
        // {codStr}.
        QStringList distinct;
        for (const QString& n : db::toPositional(def.sql).names) {
            bool known = false;
            for (const QString& d : distinct)
                known = known || d.compare(n, Qt::CaseInsensitive) == 0;
            if (!known)
                distinct.append(n);
        }
        EXPECT_EQ(distinct, def.params);
    }
    // An unknown name gives nullptr, not an exception.
    EXPECT_EQ(db::dataset(QStringLiteral("noSuchDataset")), nullptr);
}

TEST(Datasets, OpenRefusesUnknownNamesAndMissingValues)
{
    // relLog takes two values. Giving only codStr is refused, while the names CODSTR and Modulo
    // still match its parameters whatever their case.
    QSqlDatabase conn = test::appDb(QStringLiteral("datasets-refuse"));
    EXPECT_THROW(db::openDataset(conn, QStringLiteral("noSuchDataset"), {}), db::DbError);
    // One of two parameters given: refused before reaching the server.
    EXPECT_THROW(db::openDataset(conn, QStringLiteral("relLog"), {{QStringLiteral("codStr"), kA}}), db::DbError);
    // A value given under another case of the name binds.
    EXPECT_NO_THROW(db::openDataset(conn, QStringLiteral("relLog"),
                                    {{QStringLiteral("CODSTR"), kA}, {QStringLiteral("Modulo"), QStringLiteral("%")}}));
}

// --- union isolation ----------------------------------------------------------

// The rows one union gets, by table, and the ids that datasets take as
// parameters. Every text it writes carries `mark`.
struct Union {
    // The union code that populate creates and that every dataset opens with.
    QString code;
    // A word put into every text the union writes. Finding the other union's mark in a result
    // shows a row has leaked across.
    QString mark;
    // Year of the dues and payroll rows. The two unions use different years, so a row with the
    // other year stands out.
    int year = 0;
    // Every id written, keyed by table name. Id columns of the other union's results are checked
    // against these.
    QHash<QString, QSet<qint64>> ids;
    // Named ids (member, receipts, bill) that datasets take as :id or :idSocio parameters.
    QHash<QString, qint64> key;
};

// Inserts as admin, files the id returned by adminInsert under the table name, and returns it so
// child rows can refer to their parent.
qint64 add(Union& u, const char* table, const char* sql, const QVariantList& values)
{
    const qint64 id = test::adminInsert(QString::fromUtf8(sql), values);
    u.ids[QString::fromLatin1(table)].insert(id);
    return id;
}

// Rows in tables that the shared clean-up does not reach, then the union.
void removeUnion(const QString& code)
{
    // These child rows hold no union code of their own, so each is found by joining to a parent
    // that does. Children must go before parents: deleting Pedidos before PagPedidos would leave
    // the payments with nothing to join to.
    const QVariantList c{code};
    adminExec(QStringLiteral("DELETE C FROM CULTURAS C JOIN PROPRIEDADES P ON P.id=C.idProp "
                             "JOIN DADOS D ON D.id=P.idSocio WHERE D.cod=?"),
              c);
    adminExec(QStringLiteral("DELETE P FROM Produtos P JOIN Recibos R ON R.id=P.idRec WHERE R.codStr=?"), c);
    adminExec(QStringLiteral("DELETE P FROM ProdutosN P JOIN Notas N ON N.id=P.idNota WHERE N.codStr=?"), c);
    adminExec(QStringLiteral("DELETE G FROM PagPedidos G JOIN Pedidos P ON P.id=G.idPedidos WHERE P.codStr=?"), c);
    adminExec(QStringLiteral("DELETE FROM Pedidos WHERE codStr=?"), c);
    test::dropUnion(code);
}

Union populate(const QString& code, const QString& mark, int year)
{
    // Leftovers from an earlier run are cleared first, so each run starts from the same rows.
    removeUnion(code);
    test::makeUnion(code);
    Union u{code, mark, year, {}, {}};
    const QString m = mark;
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    // Prefixes the mark to a text: with mark ALFA, t("SOCIO") gives "ALFA SOCIO".
    auto t = [&](const char* s) { return m + QLatin1Char(' ') + QString::fromUtf8(s); };

    // The Config row exists after makeUnion. Its id is recorded so that qryConfig's id column is
    // checked too.
    u.ids[QStringLiteral("Config")].insert(
        test::adminScalar(QStringLiteral("SELECT id FROM Config WHERE codstr=?"), {code}).toLongLong());

    // Member with everything recorded, and a removed one.
    const qint64 member =
        add(u, "DADOS",
            "INSERT INTO DADOS (nome, cpf, cod, status, matricula, apelido, civil, sexo, endereco, localidade, "
            "inadimplente, senha) VALUES (?, ?, ?, 'A', '1', ?, 0, 0, ?, ?, 1, 'segredo')",
            {t("SOCIO"), m + QStringLiteral("-CPF"), code, m, t("RUA"), t("LINHA")});
    // A second member with status 'F', so the datasets see more than one status. Only the first
    // member becomes the key used for :idSocio.
    add(u, "DADOS",
        "INSERT INTO DADOS (nome, cpf, cod, status, matricula, modificacao) VALUES (?, ?, ?, 'F', '2', NOW())",
        {t("FALECIDO"), m + QStringLiteral("-CPF2"), code});
    u.key[QStringLiteral("member")] = member;
    add(u, "CONJUGE", "INSERT INTO CONJUGE (idSocio, nome, atividade) VALUES (?, ?, ?)",
        {member, t("CONJUGE"), m});
    add(u, "DEPENDENTES", "INSERT INTO DEPENDENTES (idSocio, nome, parentesco, sexo, status) VALUES (?, ?, ?, 1, 0)",
        {member, t("FILHO"), m});
    // The property id links the crop row, which removeUnion later reaches through this same join.
    const qint64 prop = add(u, "PROPRIEDADES", "INSERT INTO PROPRIEDADES (idSocio, tipo, itr) VALUES (?, ?, ?)",
                            {member, m, m});
    add(u, "CULTURAS", "INSERT INTO CULTURAS (idProp, tipo, ha, safra) VALUES (?, ?, 1.5, 0)", {prop, t("MILHO")});
    add(u, "POSSES", "INSERT INTO POSSES (idSocio, tipo, descricao, quantidade) VALUES (?, ?, ?, 1)",
        {member, t("CARRO"), m});
    add(u, "CRIACOES", "INSERT INTO CRIACOES (idSocio, tipo, quantidade) VALUES (?, ?, 3)", {member, t("BOVINOS")});
    add(u, "ANEXOS", "INSERT INTO ANEXOS (idSocio, foto, descricao) VALUES (?, 1, ?)", {member, t("FOTO")});
    add(u, "ANEXOS", "INSERT INTO ANEXOS (idSocio, foto, descricao, arquivo) VALUES (?, 3, ?, ?)",
        {member, t("DOC"), m});

    // Dues: receipt 500 live, 501 deleted; the same numbers in both unions.
    for (int mes : {1, 2})
        add(u, "FINANCEIRO",
            "INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, Total, agrupador, str) "
            "VALUES (?, ?, ?, 30.00, ?, 60.00, 500, ?)",
            {member, year, mes, today, code});
    // Receipt 501 is wholly deleted. The history row with tipo 0 below records its deletion, as
    // dues deletions do.
    add(u, "FINANCEIRO",
        "INSERT INTO FINANCEIRO (idSocio, ano, mes, valor, data, Total, agrupador, str, deletado) "
        "VALUES (?, ?, 3, 30.00, ?, 30.00, 501, ?, 1)",
        {member, year, today, code});
    add(u, "HistoricoDelete", "INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, 0, 501, ?, ?)",
        {code, now, t("MOTIVO")});
    add(u, "Servicos", "INSERT INTO Servicos (idSocio, idServico, data, obs, codStr) VALUES (?, 1, ?, ?, ?)",
        {member, now, t("OBS"), code});

    // Counterparts, charts and accounts.
    const qint64 pessoa = add(u, "Pessoas",
                              "INSERT INTO Pessoas (codStr, nome, abrev, cpf, sindicato) VALUES (?, ?, ?, ?, 1)",
                              {code, t("PESSOA"), m, m + QStringLiteral("-CPF")});
    const qint64 empresa = add(u, "Empresas", "INSERT INTO Empresas (codStr, nome, abrev, cnpj) VALUES (?, ?, ?, ?)",
                               {code, t("EMPRESA"), m, m + QStringLiteral("-CNPJ")});
    const qint64 rubE = add(u, "RubricaE",
                            "INSERT INTO RubricaE (codstr, pai, rubrica, descricao) VALUES (?, 1, '090', ?)",
                            {code, t("ENTRADA")});
    const qint64 rubS = add(u, "RubricaS",
                            "INSERT INTO RubricaS (codstr, pai, rubrica, descricao) VALUES (?, 1, '090', ?)",
                            {code, t("SAIDA")});
    const qint64 conta = add(u, "Contas", "INSERT INTO Contas (codStr, conta, ag, banco) VALUES (?, ?, '1', ?)",
                             {code, m + QStringLiteral("-1"), t("BANCO")});

    // Receipts 700-705 of every kind, with the same numbers in both unions.
    struct Receipt {
        const char* key;
        int number;
        const char* tipo;
        const char* pagamento;
        const char* counterpart;
        int status;
    };
    const Receipt receipts[] = {
        {"exitReceipt", 700, "S", "D", "P", 0}, {"entryReceipt", 701, "E", "D", "S", 0},
        {"pending", 702, "S", "A", "E", 0},     {"advance", 703, "Z", "D", "P", 0},
        {"settlement", 704, "F", "D", "P", 0},  {"deleted", 705, "S", "D", "P", 1},
    };
    for (const Receipt& r : receipts) {
        const QString kind = QString::fromLatin1(r.counterpart);
        // P takes the person, S the member, and any other letter the firm. For example,
        // entryReceipt with S gets the member's id.
        const qint64 who = kind == u'P' ? pessoa : kind == u'S' ? member : empresa;
        u.key[QString::fromLatin1(r.key)] =
            add(u, "Recibos",
                "INSERT INTO Recibos (codStr, nRecibo, tipo, nome, idNome, pagamento, idPagamento, data, valor, status) "
                "VALUES (?, ?, ?, ?, ?, ?, 0, ?, 10.00, ?)",
                {code, r.number, QString::fromLatin1(r.tipo), kind, who, QString::fromLatin1(r.pagamento), today,
                 r.status});
    }
    // tipo 1 with receipt 705 is the deleted receipt of the list above; the dues deletion uses
    // tipo 0.
    add(u, "HistoricoDelete", "INSERT INTO HistoricoDelete (CodStr, tipo, recibo, data, motivo) VALUES (?, 1, 705, ?, ?)",
        {code, now, t("MOTIVO")});
    // Only the exit and entry receipts get an item. An exit item uses the outgoing chart and
    // Adicional Tipo S; an entry item uses the incoming one and Tipo E.
    for (const char* which : {"exitReceipt", "entryReceipt"}) {
        const bool exit = QLatin1String(which) == QLatin1String("exitReceipt");
        const qint64 item = add(u, "Produtos",
                                "INSERT INTO Produtos (idRec, quantidade, valor, idRubrica) VALUES (?, 1, 10.00, ?)",
                                {u.key[QString::fromLatin1(which)], exit ? rubS : rubE});
        add(u, "Adicional",
            "INSERT INTO Adicional (codstr, idProduto, dRecibo, dContabil, Tipo, idEmpresa) VALUES (?, ?, ?, ?, ?, ?)",
            {code, item, t("EXTRA"), m, exit ? QStringLiteral("S") : QStringLiteral("E"), empresa});
    }

    // Bills: one paid, one pending.
    u.key[QStringLiteral("bill")] =
        add(u, "Notas",
            "INSERT INTO Notas (codStr, idEmpresa, pagamento, data, valor, nDoc, Obs) VALUES (?, ?, 'D', ?, 5.00, ?, ?)",
            {code, empresa, today, m, t("OBS")});
    // The pending bill has no Obs and no items, so datasets must cope with the gaps.
    add(u, "Notas",
        "INSERT INTO Notas (codStr, idEmpresa, pagamento, data, valor, nDoc) VALUES (?, ?, 'A', ?, 7.00, ?)",
        {code, empresa, today, m});
    add(u, "ProdutosN", "INSERT INTO ProdutosN (idNota, quantidade, valor, idRubrica) VALUES (?, 1, 5.00, ?)",
        {u.key[QStringLiteral("bill")], rubS});

    // Bank movements, till, cash flow, payroll.
    add(u, "Movimentacao",
        "INSERT INTO Movimentacao (codstr, tipo, contaO, contaD, data, valor) VALUES (?, 5, ?, ?, ?, 3.00)",
        {code, conta, conta, today});
    // This movement has only an origin account, unlike the one above, which has both.
    add(u, "Movimentacao",
        "INSERT INTO Movimentacao (codstr, tipo, contaO, data, valor) VALUES (?, 0, ?, ?, 4.00)", {code, conta, today});
    add(u, "vCaixa", "INSERT INTO vCaixa (codstr, data, caixa) VALUES (?, ?, 12.00)", {code, today});
    add(u, "Fluxo",
        "INSERT INTO Fluxo (codStr, Caixa, ES, Data, ID, Rubrica, ChequeDoc, Nome, Valor) "
        "VALUES (?, 'Caixa', 0, ?, 1, ?, ?, ?, 1.00)",
        {code, today, t("RUBRICA"), m, t("NOME")});
    add(u, "Folha", "INSERT INTO Folha (codStr, pessoa, nome, salario1) VALUES (?, ?, ?, 100.00)",
        {code, pessoa, t("PESSOA")});
    add(u, "Salarios",
        "INSERT INTO Salarios (codStr, nome, salario, tipoSal, mes, ano, data, pagamento, rubrica) "
        "VALUES (?, ?, 100.00, 0, 1, ?, ?, 'D', ?)",
        {code, pessoa, year, today, rubS});

    // Administration.
    adminExec(QStringLiteral("INSERT INTO CONTROLE (codstr, entrada, vezes, versao) VALUES (?, ?, 1, 4038)"),
              {code, now});
    // addUser does not pass through add, so its id is filed under Usa by hand.
    const int user = test::addUser(code, t("USUARIO"), QStringLiteral("senha"));
    u.ids[QStringLiteral("Usa")].insert(user);
    // The modulo text carries no mark, and the same text appears in both unions. Only the marked
    // dados text can reveal a leak.
    add(u, "Log", "INSERT INTO Log (codstr, `user`, time, acao, modulo, dados) VALUES (?, ?, ?, 'Login', ?, ?)",
        {code, user, now, QStringLiteral("Sócios"), t("DADOS")});

    // Orders and staff.
    const qint64 oferta =
        add(u, "PedidosS",
            "INSERT INTO PedidosS (CodStr, Descricao, Valor, Qtde, Especie, Medida, Vencimento, Safra, rContabil) "
            "VALUES (?, ?, 50.00, 10, 1, 0, '2100-12-30', 0, ?)",
            {code, t("OFERTA"), m});
    const qint64 pedido = add(u, "Pedidos",
                              "INSERT INTO Pedidos (codStr, idPedidoS, idSocio, Valor, Qtde, Data, vencimento, Status) "
                              "VALUES (?, ?, ?, 50.00, 1, ?, ?, 0)",
                              {code, oferta, member, today, today});
    add(u, "PagPedidos", "INSERT INTO PagPedidos (idPedidos, valor, data, idRecibo, acordo) VALUES (?, 5.00, ?, 0, ?)",
        {pedido, today, t("ACORDO")});
    // This table sits in the Portal schema, not the application's own.
    add(u, "Funcionarios", "INSERT INTO Portal.Funcionarios (CodStr, Nome, Status, senha) VALUES (?, ?, 0, 'segredo')",
        {code, t("COLABORADOR")});

    // The year goes in as an "id", so rpFinanceiro's ano column is checked like any id: 2023 and
    // 2022 must not mix.
    u.ids[QStringLiteral("ano")].insert(year);
    return u;
}

struct Case {
    // Catalogue name of the dataset under test.
    const char* dataset;
    // Fixture row bound to :id, for the datasets of one document's items.
    const char* idKey = nullptr;
    // Values that replace or add to paramsFor's defaults, usually a % pattern for a parameter that
    // would otherwise narrow the rows.
    QVariantMap extra = {};
    // Columns holding a row id, with the table it belongs to: no id of the
    // other union may appear there.
    std::vector<std::pair<const char*, const char*>> ids = {};
    // False only when the union's own rows must give none, as for qryOcupacao.
    bool rows = true;     // the union's own rows give at least one
    // Lets union columns also hold 9999 and skips the zero-row check for the empty union.
    bool shared = false;  // also lists rows common to all unions
};

const std::vector<Case>& cases()
{
    // One entry per catalogue dataset; the isolation test fails for any dataset left out.
    static const std::vector<Case> all = {
        {"qryConfig", nullptr, {}, {{"id", "Config"}}},
        {"qryLog", nullptr, {}, {{"id", "Log"}}},
        {"relLog"},
        {"qryPropriedades", nullptr, {}, {{"id", "PROPRIEDADES"}}},
        {"qryOcupacao", nullptr, {}, {{"id", "CULTURAS"}}, false},
        {"qryDependentes", nullptr, {}, {{"id", "DEPENDENTES"}}},
        {"qryPosses", nullptr, {}, {{"id", "POSSES"}}},
        {"qryCriacoes", nullptr, {}, {{"id", "CRIACOES"}}},
        {"qryDados", nullptr, {}, {{"id", "DADOS"}, {"id_1", "CONJUGE"}}},
        {"qryAnexosF", nullptr, {}, {{"id", "ANEXOS"}}},
        {"qryFinanceiro", nullptr, {}, {{"id", "FINANCEIRO"}}},
        {"qryConsulta3", nullptr, {}, {{"id", "DADOS"}}},
        {"qryConsultaSocios", nullptr, {}, {{"id", "DADOS"}}},
        {"qryConsulta2", nullptr, {}, {{"id", "DADOS"}}},
        {"qryConsulta", nullptr, {}, {{"id", "DADOS"}}},
        {"qryPessoasConsulta", nullptr, {}, {{"id", "Pessoas"}}},
        {"qryPessoasSTR", nullptr, {}, {{"id", "Pessoas"}}},
        {"qrySociosConsulta", nullptr, {}, {{"id", "DADOS"}}},
        {"qryEmpresasConsulta", nullptr, {}, {{"id", "Empresas"}}},
        {"qryContasEntrada", nullptr, {}, {{"id", "RubricaE"}}, true, true},
        {"qryContasSaida", nullptr, {}, {{"id", "RubricaS"}}, true, true},
        {"qryConta", nullptr, {}, {{"id", "Contas"}}},
        {"qryPessoas", nullptr, {}, {{"id", "Pessoas"}}},
        {"qryEmpresas", nullptr, {}, {{"id", "Empresas"}}},
        {"qryProdutosS", "exitReceipt", {}, {{"id", "Produtos"}}},
        {"qryProdutosE", "entryReceipt", {}, {{"id", "Produtos"}}},
        {"qryProdutosN", "bill", {}, {{"id", "ProdutosN"}}},
        {"qryRecibosS", nullptr, {}, {{"id", "Recibos"}}},
        {"qryRecibosE", nullptr, {}, {{"id", "Recibos"}}},
        {"qryRecibosA", nullptr, {}, {{"id", "Recibos"}}},
        {"qryNotas", nullptr, {}, {{"id", "Notas"}}},
        {"qryNotasA", nullptr, {}, {{"id", "Notas"}}},
        {"qryFolha", nullptr, {}, {{"id", "Folha"}}},
        {"qrySalarios", nullptr, {}, {{"id", "Salarios"}}},
        {"qryAdiantamentos", nullptr, {}, {{"idNome", "Pessoas"}}},
        {"Fluxo"},
        {"qryExclui", nullptr, {}, {{"id", "DADOS"}}},
        {"rpListaExlui", nullptr, {{"motivo", "%"}}, {{"id", "DADOS"}}},
        {"qryUsuarios", nullptr, {}, {{"id", "Usa"}}},
        {"qryVCaixa", nullptr, {}, {{"id", "vCaixa"}}},
        {"qryAdicional", nullptr, {}, {{"id", "Adicional"}}},
        {"qryMovimentaT", nullptr, {}, {{"id", "Movimentacao"}}},
        {"qryMovimentaE", nullptr, {}, {{"id", "Movimentacao"}}},
        {"qryPedidosS", nullptr, {}, {{"id", "PedidosS"}}},
        {"qryPedidos", nullptr, {}, {{"id", "DADOS"}, {"idPed", "Pedidos"}}},
        {"qryEspecies", nullptr, {}, {}, true, true},
        {"qryControle"},
        {"qryFunc", nullptr, {}, {{"id", "Funcionarios"}}},
        {"qryServicos", nullptr, {}, {{"id", "Servicos"}}},
        {"qryHistoricoDelete", nullptr, {{"tipo", 1}, {"tipo2", "S"}}, {{"id", "HistoricoDelete"}}},
        {"qryHistoricoDeleteMensa", nullptr, {{"tipo", 0}, {"socio", "%"}}, {{"id", "HistoricoDelete"}}},
        {"qryTipoServicos", nullptr, {}, {}, true, true},
        {"qryAnexos", nullptr, {}, {{"id", "ANEXOS"}}},
        {"rpFinanceiro", nullptr, {}, {{"ano", "ano"}}},
    };
    return all;
}

QVariantMap paramsFor(const Case& c, const QString& code, const QHash<QString, qint64>& key)
{
    // Defaults cover each parameter name the datasets take, and % makes the text filters match
    // everything. The value for id comes from idKey. When idKey is null, key.value("") returns 0,
    // so :id binds 0.
    QVariantMap p{
        {QStringLiteral("codStr"), code},
        {QStringLiteral("idSocio"), key.value(QStringLiteral("member"))},
        {QStringLiteral("socio"), key.value(QStringLiteral("member"))},
        {QStringLiteral("apelido"), QStringLiteral("%")},
        {QStringLiteral("nome"), QStringLiteral("%")},
        {QStringLiteral("modulo"), QStringLiteral("%")},
        {QStringLiteral("data"), QStringLiteral("%")},
        {QStringLiteral("valor"), QStringLiteral("%")},
        {QStringLiteral("Status"), 0},
        {QStringLiteral("id"), key.value(QString::fromLatin1(c.idKey ? c.idKey : ""))},
    };
    // insert overwrites a default with the same key, so extra wins. For example, rpListaExlui gets
    // motivo = %.
    for (auto i = c.extra.constBegin(); i != c.extra.constEnd(); ++i)
        p.insert(i.key(), i.value());
    return p;
}

// A dataset of one member's or one document's rows: it takes an id that the
// case does not replace by a pattern.
bool takesAnId(const Case& c)
{
    // Needs the dataset to exist; the test asserts that before calling this. Names match ignoring
    // case, but the extra check uses the parameter's exact spelling.
    for (const QString& p : db::dataset(QString::fromLatin1(c.dataset))->params) {
        const QString n = p.toLower();
        if ((n == QLatin1String("idsocio") || n == QLatin1String("socio") || n == QLatin1String("id"))
            && !c.extra.contains(p))
            return true;
    }
    return false;
}

bool isUnionColumn(const QString& name)
{
    const QString n = name.toLower();
    // A column named codstr, cod or str, in any case, holds a union code and must match the code
    // opened.
    return n == QLatin1String("codstr") || n == QLatin1String("cod") || n == QLatin1String("str");
}

// Opens the dataset for `code` and returns its rows' count; every row is
// checked against `other`, the union that must not show through.
int openAndCheck(QSqlDatabase conn, const Case& c, const QString& code, const QHash<QString, qint64>& key,
                 const Union* other)
{
    db::Query q = db::openDataset(conn, QString::fromLatin1(c.dataset), paramsFor(c, code, key));
    // Column names are taken once, from the active query, so the check runs even when there are no
    // rows.
    const QSqlRecord rec = q.raw().record();
    for (int i = 0; i < rec.count(); ++i)
        EXPECT_NE(rec.fieldName(i).toLower(), QStringLiteral("senha")) << "password column read";
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QSqlRecord row = q.raw().record();
        for (int i = 0; i < row.count(); ++i) {
            const QVariant v = row.value(i);
            const QString name = row.fieldName(i);
            // A non-null union column must hold this union's code. Shared datasets may also hold
            // 9999.
            if (isUnionColumn(name) && !v.isNull()) {
                const QString s = v.toString();
                EXPECT_TRUE(s == code || (c.shared && s == QLatin1String("9999")))
                    << name.toStdString() << " = " << s.toStdString();
            }
            // Only string-typed values are searched for the other mark; numbers and dates are
            // checked through ids.
            if (other && v.typeId() == QMetaType::QString) {
                EXPECT_FALSE(v.toString().contains(other->mark))
                    << name.toStdString() << " = " << v.toString().toStdString();
            }
        }
        // Without another union only the code check applies. This is used for the cross-id run and
        // the empty union.
        if (!other)
            continue;
        // Each listed id column must exist and must hold no id the other union wrote to that
        // table. A null id passes.
        for (const auto& [column, table] : c.ids) {
            const int at = row.indexOf(QString::fromLatin1(column));
            EXPECT_GE(at, 0) << "no column " << column;
            if (at < 0 || row.isNull(at))
                continue;
            EXPECT_FALSE(other->ids.value(QString::fromLatin1(table)).contains(row.value(at).toLongLong()))
                << column << " = " << row.value(at).toLongLong() << " belongs to " << other->code.toStdString();
        }
    }
    return rows;
}

TEST(Datasets, EachUnionSeesOnlyItsOwnRows)
{
    // kEmpty is cleared so it opens each dataset with no rows of its own.
    removeUnion(kEmpty);
    const Union a = populate(kA, QStringLiteral("ALFA"), 2023);
    const Union b = populate(kB, QStringLiteral("BETA"), 2022);
    QSqlDatabase conn = test::appDb(QStringLiteral("datasets-isolation"));

    // Every catalogue dataset needs a case, so a new dataset fails here until one is added.
    QSet<QString> covered;
    for (const Case& c : cases())
        covered.insert(QString::fromLatin1(c.dataset));
    for (const db::DatasetDef& def : db::sharedDatasets())
        EXPECT_TRUE(covered.contains(def.name)) << "no isolation case for " << def.name.toStdString();
    int byId = 0;

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.dataset);
        // An unknown name ends the whole test, because the rest of the loop would dereference it
        // in takesAnId.
        ASSERT_NE(db::dataset(QString::fromLatin1(c.dataset)), nullptr);
        // A DbError from one dataset is recorded as a failure, and the loop goes on with the next
        // case.
        try {
            // Each union is opened with the other as the one that must not show, in both
            // directions.
            for (const auto& [self, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
                SCOPED_TRACE(self->code.toStdString());
                const int rows = openAndCheck(conn, c, self->code, self->key, other);
                if (c.rows) {
                    EXPECT_GT(rows, 0) << "the union's own rows are not listed";
                } else {
                    EXPECT_EQ(rows, 0);
                }
                // The other union's member or document under this union's
                // code: its rows exist, but none may come back.
                if (takesAnId(c)) {
                    ++byId;
                    // No other union is passed because only the row count matters here.
                    EXPECT_EQ(openAndCheck(conn, c, self->code, other->key, nullptr), 0)
                        << "another union's id opens its rows";
                }
            }
            SCOPED_TRACE("union without rows");
            // The key hash is empty, so every id binds 0. Shared datasets may still list common
            // rows, so their count goes unchecked.
            const int rows = openAndCheck(conn, c, kEmpty, {}, nullptr);
            if (!c.shared) {
                EXPECT_EQ(rows, 0);
            }
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Every dataset of one member's or document's rows was tried both ways.
    EXPECT_GE(byId, 2 * 13);
    // Both unions are removed so that their rows do not stay on the server after the test.
    removeUnion(kA);
    removeUnion(kB);
}

}  // namespace
