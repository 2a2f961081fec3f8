/*
 * Keeps one fixed table of named read statements (datasets), each with SQL using :name
 * placeholders, a list of parameter names and an owner tag, and opens them on a connection.
 * build() assembles the table once, sharedDatasets() holds it for the rest of the run, and
 * dataset() finds an entry by name in any case. Opening a dataset first rewrites its :name
 * placeholders into ? with toPositional(). It then takes each name's value from the caller's map
 * in placeholder order (exact key first, else a key differing only in case), and only then binds
 * and executes through Query. An unknown dataset or a missing value ends in a DbError with code -1
 * before any Query is made.
 */
#include "db/datasets.h"

#include <QHash>
#include <QSet>

namespace qv::db {

namespace {

// Name of a receipt's counterpart from its kind letter and id.
const QString kCounterpart = QStringLiteral(
    "CASE nome WHEN 'P' THEN (select nome from Pessoas X where X.id=R.idNome) "
    "WHEN 'S' THEN (select nome from DADOS X where X.id=R.idNome) "
    "WHEN 'E' THEN (select nome from Empresas X where X.id=R.idNome) END extenso");

// Account code without the zero padding of its groups, a blank and the name.
const QString kAccountText = QStringLiteral(
    "CONCAT(TRIM(LEADING '0' FROM SUBSTRING(rubrica,1,4)), "
    "TRIM(LEADING '0' FROM SUBSTRING(rubrica,5,4)), "
    "TRIM(LEADING '0' FROM SUBSTRING(rubrica,9,3)), ' ', descricao) conta");

// Every column of DADOS except the password kept for other applications.
const QString kMemberColumns = QStringLiteral(
    "D.id, D.matricula, D.nome, D.localidade, D.endereco, D.cidade, D.cep, D.cpf, D.ci, D.sexo, "
    "D.nascimento, D.associacao, D.email, D.apelido, D.fone, D.cei, D.tp, D.titulo, D.previdencia, "
    "D.renda, D.pai, D.mae, D.dtaEstCivil, D.civil, D.atividade, D.perdesc, D.CT, D.status, D.obs, "
    "D.cod, D.tipoSocio, D.cadastro, D.modificacao, D.inadimplente, D.pEmail");

// Called only from sharedDatasets(), so the list is built once. Several entries are glued from the
// shared fragments above. For example, kAccountText turns rubrica '00010002003' into the groups
// '0001', '0002' and '003', trims them to '1', '2' and '3', and joins them as '123' before the
// blank and descricao. A group of all zeros trims to nothing and vanishes from the code.
QVector<DatasetDef> build()
{
    // Dataset names and owner tags are plain ASCII C strings read as Latin-1; the SQL and the
    // parameter list are moved into the DatasetDef.
    auto d = [](const char* name, QString sql, QStringList params, const char* owner) {
        return DatasetDef{QString::fromLatin1(name), std::move(sql), std::move(params), QString::fromLatin1(owner)};
    };
    // Statement text is decoded as UTF-8 because some statements hold accented literals, e.g.
    // 'União Estável' and 'Depósito'.
    auto L = [](const char* text) { return QString::fromUtf8(text); };

    // The trailing blank lets each receipt list append its where clause directly. kCounterpart
    // adds the column extenso, the name from Pessoas, DADOS or Empresas chosen by the letter in
    // nome ('P', 'S', 'E'); any other letter gives NULL.
    const QString receiptHistory = QStringLiteral("select *, ") + kCounterpart + QStringLiteral(" from Recibos R ");

    // Two grouped statements worked through. In qryAdiantamentos, a counterpart with an advance
    // ('Z') of 100 and a settlement ('F') of 30 totals 70, while one with settlements only is
    // dropped by the having clause, which counts 'Z' rows. In rpFinanceiro, a year's months are
    // joined with commas in month order, month 1 as '01' and the others with a leading blank, so
    // months 1, 2 and 11 give '01, 02, 11'.
    return {
        // Opened by the login.
        d("qryConfig", L("select * from Config where codstr=:codstr"), {"codstr"}, "app"),
        d("qryLog", L("select * from Log where codstr=:codStr"), {"codStr"}, "app"),
        d("relLog",
          L("select U.nome, time, L.acao, modulo, dados from Log L left join Usa U on L.user=U.id "
            "where L.codStr=:codStr and time>='2020-01-01' and modulo like :modulo order by time desc"),
          {"codStr", "modulo"}, "app"),

        // Opened right after the login, in this order. A dataset of one
        // member's or one document's rows joins its owner within the union,
        // so an id of another union opens nothing.
        d("qryPropriedades",
          L("select P.* from PROPRIEDADES P join DADOS D on D.id=P.idSocio and D.cod=:codStr "
            "where P.idSocio=:idSocio"),
          {"codStr", "idSocio"}, "members"),
        d("qryOcupacao", L("select * from CULTURAS where id=-1"), {}, "members"),
        d("qryDependentes",
          L("select X.*, case X.sexo when 0 then 'MASCULINO' when 1 then 'FEMININO' end sex from DEPENDENTES X "
            "join DADOS D on D.id=X.idSocio and D.cod=:codStr where X.idSocio=:idSocio and X.status=0"),
          {"codStr", "idSocio"}, "members"),
        d("qryPosses",
          L("select P.* from POSSES P join DADOS D on D.id=P.idSocio and D.cod=:codStr where P.idSocio=:idSocio"),
          {"codStr", "idSocio"}, "members"),
        d("qryCriacoes",
          L("select C.* from CRIACOES C join DADOS D on D.id=C.idSocio and D.cod=:codStr where C.idSocio=:idSocio"),
          {"codStr", "idSocio"}, "members"),
        // The spouse's columns carry the names that the member screen reads.
        d("qryDados",
          QStringLiteral("select ") + kMemberColumns +
              L(", C.id id_1, C.idSocio, C.nome nome_1, C.ci ci_1, C.cpf cpf_1, C.nascimento nascimento_1, "
                "C.atividade atividade_1, C.dependente, "
                // The photo comes with the rest: no round trip of its own.
                "(select A.anexo from ANEXOS A where A.idSocio=D.id and A.foto=1 and A.anexo is not null "
                "order by A.id limit 1) foto "
                "from DADOS D left join CONJUGE C on C.idSocio=D.id where D.id=:idSocio and D.cod=:codStr"),
          {"idSocio", "codStr"}, "members"),
        d("qryAnexosF",
          L("select A.* from ANEXOS A join DADOS D on D.id=A.idSocio and D.cod=:codStr "
            "where A.idSocio=:idSocio and A.foto=1"),
          {"codStr", "idSocio"}, "members"),
        d("qryFinanceiro",
          L("select F.* from FINANCEIRO F join DADOS D on D.id=F.idSocio and D.cod=:codStr "
            "where F.deletado=0 and F.idSocio=:socio order by F.ano, F.mes"),
          {"codStr", "socio"}, "dues"),
        d("qryConsulta3",
          L("select id, nome, cpf, matricula, endereco, localidade, associacao, nascimento, "
            "case civil when 0 then 'Casado(a)' when 1 then 'Solteiro(a)' when 2 then 'Viuvo(a)' "
            "when 3 then 'Separado(a)' when 4 then 'Divorciado(a)' when 5 then 'União Estável' "
            "when 6 then 'Outros' when 9 then 'Não Informado' end civil, dtaEstCivil "
            "from DADOS force index (ix_dados_cod_status_nome) where cod = :codstr and status='A' order by nome"),
          {"codstr"}, "members"),
        // What every search block needs, in one read: the union's members
        // cross the network once, with the columns the grids show and the
        // two that a choice looks at at once (the standing flag warned
        // about in drop-downs, the dues discount). The rest of a member is
        // read when he is chosen.
        d("qryConsultaSocios",
          L("select id, nome, cpf, matricula, inadimplente, perdesc "
            "from DADOS force index (ix_dados_cod_status_nome) where cod = :codstr and status='A' order by nome"),
          {"codstr"}, "members"),
        d("qryConsulta2",
          L("select id, nome, cpf, matricula, perdesc, endereco, localidade from DADOS "
            "force index (ix_dados_cod_status_nome) where cod = :codstr and status='A' order by nome"),
          {"codstr"}, "dues"),
        d("qryConsulta",
          L("select id, nome, cpf, matricula, ci, inadimplente from DADOS "
            "force index (ix_dados_cod_status_nome) where cod = :codstr and status='A' order by nome"),
          {"codstr"}, "members"),
        d("qryPessoasConsulta",
          L("select id, nome, cpf doc, abrev apelido, status from Pessoas "
            "where codStr=:codStr and status=0 and abrev like :apelido order by nome"),
          {"codStr", "apelido"}, "people"),
        d("qryPessoasSTR",
          L("select id, nome, status from Pessoas where codStr=:codStr and status=0 and sindicato=1 order by nome"),
          {"codStr"}, "people"),
        d("qrySociosConsulta",
          L("select id, nome, cpf doc, apelido, status from DADOS force index (ix_dados_cod_status_nome) "
            "where nome like :nome and apelido like :apelido and cod = :codstr and status='A' order by nome"),
          {"nome", "apelido", "codstr"}, "members"),
        d("qryEmpresasConsulta",
          L("select id, nome, cnpj doc, abrev apelido, status from Empresas "
            "where codStr=:codStr and status=0 and abrev like :apelido order by nome"),
          {"codStr", "apelido"}, "people"),
        d("qryContasEntrada",
          QStringLiteral("select *, ") + kAccountText +
              L(" from RubricaE where (codstr=9999 or codstr=:codstr) and status=0 order by rubrica"),
          {"codstr"}, "cashbook"),
        d("qryContasSaida",
          QStringLiteral("select *, ") + kAccountText +
              L(" from RubricaS where (codstr=9999 or codstr=:codstr) and status=0 order by rubrica"),
          {"codstr"}, "cashbook"),
        d("qryConta", L("select * from Contas where codstr=:codstr and status=0 order by conta"), {"codstr"},
          "cashbook"),
        d("qryPessoas", L("select * from Pessoas where codStr=:codStr and status=0 order by nome"), {"codStr"},
          "people"),
        d("qryEmpresas", L("select * from Empresas where codStr=:codStr and status=0 order by nome"), {"codStr"},
          "people"),
        d("qryProdutosS",
          L("select P.*, A.*, R.* from Produtos P join Recibos X on X.id=P.idRec and X.codStr=:codStr "
            "left join Adicional A on P.id=A.idProduto left join RubricaS R on R.id=P.idRubrica where P.idRec=:id"),
          {"codStr", "id"}, "cashbook"),
        d("qryProdutosE",
          L("select P.*, A.*, R.* from Produtos P join Recibos X on X.id=P.idRec and X.codStr=:codStr "
            "left join Adicional A on P.id=A.idProduto left join RubricaE R on R.id=P.idRubrica where P.idRec=:id"),
          {"codStr", "id"}, "cashbook"),
        d("qryProdutosN",
          L("select P.*, R.descricao from ProdutosN P join Notas N on N.id=P.idNota and N.codStr=:codStr "
            "left join RubricaS R on P.idRubrica=R.id where P.idNota=:id"),
          {"codStr", "id"}, "cashbook"),
        d("qryRecibosS",
          receiptHistory +
              L("where codStr=:codStr and (tipo='S' or tipo='Z') and pagamento<>'A' and status=0 "
                "order by nRecibo desc"),
          {"codStr"}, "cashbook"),
        d("qryRecibosE",
          receiptHistory +
              L("where codStr=:codStr and (tipo='E' or tipo='C' or tipo='F') and pagamento<>'A' and status=0 "
                "order by nRecibo desc"),
          {"codStr"}, "cashbook"),
        d("qryRecibosA",
          receiptHistory + L("where codStr=:codStr and pagamento='A' and status=0 order by nRecibo desc"),
          {"codStr"}, "cashbook"),
        d("qryNotas",
          L("select * from Notas N left join Empresas E on N.idEmpresa=E.id "
            "where N.codStr=:codStr and pagamento<>'A' and N.status=0 "
            "and nome like :nome and data like :data and valor like :valor order by data desc"),
          {"codStr", "nome", "data", "valor"}, "cashbook"),
        d("qryNotasA",
          L("select * from Notas N left join Empresas E on N.idEmpresa=E.id "
            "where N.codStr=:codStr and pagamento='A' and N.status=0 order by data desc"),
          {"codStr"}, "cashbook"),
        d("qryFolha", L("select * from Folha F where F.codStr=:codStr"), {"codStr"}, "people"),
        d("qrySalarios",
          L("select S.id, P.nome, S.salario, cast(concat(mes, '/', ano) as CHAR) Competencia, data, R.descricao, "
            "CASE When pagamento='D' then 'Dinheiro' When pagamento='T' then 'Depósito' "
            "When pagamento='C' then 'Cheque' end Tipo "
            "from Salarios S left join Pessoas P on S.nome=P.id left join RubricaS R on S.rubrica=R.id "
            "where S.codStr=:codStr order by S.data desc, P.nome"),
          {"codStr"}, "people"),
        // One line per counterpart with a live advance: advances less
        // settlements, keyed by kind and id, the name of the union's row.
        d("qryAdiantamentos",
          L("select R.nome, R.idNome, max(case R.nome when 'P' then P.nome when 'S' then D.nome "
            "when 'E' then E.nome end) extenso, "
            "sum(case when R.tipo='Z' then R.valor else -R.valor end) total from Recibos R "
            "left join Pessoas P on R.nome='P' and P.id=R.idNome and P.codStr=R.codStr "
            "left join DADOS D on R.nome='S' and D.id=R.idNome and D.cod=R.codStr "
            "left join Empresas E on R.nome='E' and E.id=R.idNome and E.codStr=R.codStr "
            "where R.codStr=:codStr and R.status=0 and (R.tipo='Z' or R.tipo='F') "
            "group by R.nome, R.idNome having sum(R.tipo='Z')>0 order by extenso, R.nome, R.idNome"),
          {"codStr"}, "people"),
        d("Fluxo", L("select * from Fluxo where codstr=:codStr order by Caixa, Data, ID, ES, nome"), {"codStr"},
          "cashbook"),
        d("qryExclui",
          L("select cpf CPF, matricula Matricula, nome Nome, case when status='F' then 'FALECIDO' "
            "when status='M' then 'MUDOU' when status='X' then 'DESLIGOU-SE' "
            "when status='O' then 'OUTROS' end Motivo, date(modificacao) Modificacao, status, id from DADOS "
            "where cod=:codstr and status<>'A' order by nome, id"),
          {"codstr"}, "members"),
        d("qryUsuarios",
          L("select id, codStr, master, p1, p2, p3, p4, p5, p6, p7, nome, aparencia from Usa where codStr=:codStr"),
          {"codStr"}, "admin"),
        d("qryVCaixa", L("select * from vCaixa where codStr=:codStr order by data"), {"codStr"}, "cashbook"),
        d("qryAdicional", L("select * from Adicional where codStr=:codStr"), {"codStr"}, "cashbook"),
        d("qryMovimentaT",
          L("select M.id, M.data, M.valor, C.conta, C1.conta from Movimentacao M "
            "left join Contas C on M.contaO=C.id left join Contas C1 on M.contaD=C1.id "
            "where M.codStr=:codStr and M.tipo=5 order by data"),
          {"codStr"}, "cashbook"),
        d("qryMovimentaE",
          L("select M.id, M.data, M.valor, C.conta, M.cheque, "
            "case when tipo=0 then 'Saque' when tipo=1 then 'Cheque' else 'Depósito' end tipos "
            "from Movimentacao M left join Contas C on M.contaO=C.id "
            "where M.codStr=:codStr and M.tipo<>5 order by data desc"),
          {"codStr"}, "cashbook"),
        d("qryPedidosS",
          L("select P.id, P.Descricao, case P.Vencimento when '2100-12-30' then 'SEM VENCIMENTO' "
            "else DATE_FORMAT(P.Vencimento,'%d/%m/%Y') end Vencimento, E.Nome Especie, "
            "CASE P.Safra WHEN 0 THEN 'SAFRA' WHEN 1 THEN 'SAFRINHA' END Tipo, P.Valor, P.Qtde, "
            "CASE P.Medida WHEN 0 THEN 'SACAS' WHEN 1 THEN 'KG' WHEN 2 THEN 'Unidades' END Medida, rContabil "
            "from PedidosS P left join Especies E on E.id=P.Especie "
            "where CodStr=:CodStr and P.Status=0 and Vencimento>=curdate() order by P.Descricao"),
          {"CodStr"}, "orders"),
        d("qryPedidos",
          L("select D.id, D.nome, P.Data, P.Qtde, P.Valor, PS.Descricao, P.id idPed, P.idPedidoS, "
            "(select sum(valor) from PagPedidos where idPedidos=P.id) pago, "
            "(select acordo from PagPedidos where idPedidos=P.id and idRecibo=0) acordo from Pedidos P "
            "left join PedidosS PS on P.idPedidoS=PS.id left join DADOS D on D.id = P.idSocio "
            "where P.CodStr=:CodStr and P.Status=:Status order by Nome"),
          {"CodStr", "Status"}, "orders"),
        d("qryEspecies", L("select * from Especies"), {}, "orders"),
        d("qryControle", L("select * from CONTROLE where codstr=:codStr"), {"codStr"}, "app"),
        d("qryFunc",
          L("select id, CodStr, Nome, Endereco, Nascimento, RG, CPF, Civil, Email, Telefone, Escolaridade, "
            "Profissional, Admissao, Funcao, Sexo, Municipio, Status, Foto, assessor, inadimplente "
            "from Portal.Funcionarios where CodStr=:codstr and Status=0 order by nome"),
          {"codstr"}, "cards"),
        d("qryServicos",
          L("select S.*, TS.servico Servico from Servicos S left join TipoServicos TS on S.idServico=TS.id "
            "where idSocio=:idSocio and codStr=:codStr"),
          {"idSocio", "codStr"}, "members"),
        // tipo 1 with tipo2 'S' for exit receipts, 2 and 'E' for entry
        // receipts; advances and order or advance payments count with the
        // screen that lists them.
        d("qryHistoricoDelete",
          L("select H.*, R.valor, CASE R.nome WHEN 'P' THEN (select nome from Pessoas X where X.id=R.idNome) "
            "WHEN 'S' THEN (select nome from DADOS X where X.id=R.idNome) "
            "WHEN 'E' THEN (select nome from Empresas X where X.id=R.idNome) END nome "
            "from HistoricoDelete H left join Recibos R on R.nRecibo=H.recibo and R.codStr=H.CodStr "
            "and R.status=1 and (case R.tipo when 'Z' then 'S' when 'C' then 'E' when 'F' then 'E' "
            "else R.tipo end)=:tipo2 "
            "where H.CodStr=:codStr and H.tipo=:tipo order by H.data desc"),
          {"tipo2", "codStr", "tipo"}, "cashbook"),
        d("qryHistoricoDeleteMensa",
          L("select distinct H.*, D.nome from HistoricoDelete H left join FINANCEIRO F on H.recibo=F.agrupador "
            "and F.str=H.CodStr "
            "left join DADOS D on F.idSocio=D.id "
            "where CodStr=:codStr and tipo=:tipo and F.idSocio like :socio and D.cod=:codstr"),
          {"codStr", "tipo", "socio"}, "dues"),
        d("qryTipoServicos", L("select * from TipoServicos where status=0 order by servico"), {}, "members"),

        // Opened on demand.
        d("qryAnexos",
          L("select A.* from ANEXOS A join DADOS D on D.id=A.idSocio and D.cod=:codStr "
            "where A.idSocio=:idSocio and A.foto<>1 order by A.id"),
          {"codStr", "idSocio"}, "members"),
        d("rpFinanceiro",
          L("select F.ano, group_concat(case when F.mes=1 then '01' else concat(' ', lpad(F.mes, 2, '0')) end "
            "order by F.mes) mes from FINANCEIRO F join DADOS D on D.id=F.idSocio and D.cod=:codStr "
            "where F.deletado=0 and F.idSocio=:idSocio group by F.ano"),
          {"codStr", "idSocio"}, "printing"),
        // The printed list of removed members: qryExclui narrowed to one
        // reason letter ('%' for all).
        d("rpListaExlui",
          L("select cpf CPF, matricula Matricula, nome Nome, case when status='F' then 'FALECIDO' "
            "when status='M' then 'MUDOU' when status='X' then 'DESLIGOU-SE' "
            "when status='O' then 'OUTROS' end Motivo, date(modificacao) Modificacao, status, id from DADOS "
            "where cod=:codstr and status<>'A' and status like :motivo order by nome, id"),
          {"codstr", "motivo"}, "printing"),
    };
}

// The value of `name` in `params`: an exact key first, then any key that
// differs only in case.
const QVariant* lookup(const QVariantMap& params, const QString& name)
{
    // An exact key is a single lookup in the map; every key is compared ignoring case only when
    // that fails.
    auto it = params.constFind(name);
    if (it != params.constEnd())
        return &it.value();
    // The scan walks the map in key order, so with two keys that differ from `name` only in case
    // (e.g. "CodStr" and "codstr"), the first in that order wins.
    for (auto i = params.constBegin(); i != params.constEnd(); ++i) {
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return &i.value();
    }
    // No key matches at all; openDataset turns this into its "no value" error.
    return nullptr;
}

}  // namespace

const QVector<DatasetDef>& sharedDatasets()
{
    // A function-local static: built on the first call, initialized once even when first calls
    // race, and never changed afterwards, which is what lets dataset() keep pointers to its
    // elements.
    static const QVector<DatasetDef> all = build();
    return all;
}

const DatasetDef* dataset(const QString& name)
{
    // The index is built once from lowercased names, so "QRYDADOS" and "qrydados" both find
    // qryDados. If two names were equal once lowercased, insert() would keep the later one.
    static const QHash<QString, const DatasetDef*> byName = [] {
        QHash<QString, const DatasetDef*> h;
        for (const DatasetDef& def : sharedDatasets())
            h.insert(def.name.toLower(), &def);
        return h;
    }();
    // An unknown name gives nullptr, which the name overload of openDataset reports as an error.
    return byName.value(name.toLower(), nullptr);
}

// Rewrites each named placeholder to ? and records its name, in order. placeholders() skips quoted
// text, backticks and comments, so literals such as '%d/%m/%Y' or '2020-01-01' are copied
// unchanged. Example: "where a=:x and b=:x" becomes "where a=? and b=?" with names [x, x], so a
// name used twice gets its value bound twice.
PositionalSql toPositional(const QString& sql)
{
    PositionalSql out;
    out.sql.reserve(sql.size());
    // `from` is where the source text not yet copied begins.
    qsizetype from = 0;
    for (const Placeholder& p : placeholders(sql)) {
        // A bare ? has no name: it stays in place, is copied with the text around it, and adds
        // nothing to names.
        if (p.name.isEmpty())
            continue;
        // Copies the text between the end of the previous named placeholder and the start of this
        // one.
        out.sql += QStringView(sql).mid(from, p.pos - from);
        out.sql += u'?';
        out.names.append(p.name);
        // Skips past the whole placeholder (colon and name) so none of it is copied.
        from = p.pos + p.length;
    }
    // The rest after the last named placeholder, or the whole text when there is none.
    out.sql += QStringView(sql).mid(from);
    return out;
}

Query openDataset(QSqlDatabase db, const DatasetDef& def, const QVariantMap& params)
{
    const PositionalSql p = toPositional(def.sql);
    // Checked before anything reaches the server: a missing value would
    // otherwise run as NULL and quietly return nothing.
    QVariantList values;
    // One value per ? produced by toPositional(), in the same order, so bindAll() fills them left
    // to right.
    values.reserve(p.names.size());
    for (const QString& name : p.names) {
        // Each name is resolved by lookup(); keys in params that no placeholder names are ignored.
        const QVariant* v = lookup(params, name);
        // A missing name throws with the dataset's and the parameter's names, e.g. "qryDados: no
        // value for :idSocio".
        if (!v)
            throw DbError(-1, QStringLiteral("%1: no value for :%2").arg(def.name, name));
        // The value goes on unchanged; a key that is present with a null QVariant passes this
        // check.
        values.append(*v);
    }
    // The Query is made only after every value has been found.
    Query q(db, p.sql);
    q.bindAll(values);
    // exec() throws DbError when the statement fails; on success the returned query is positioned
    // before its first row, so callers loop with next().
    q.exec();
    return q;
}

Query openDataset(QSqlDatabase db, const QString& name, const QVariantMap& params)
{
    // The name is matched regardless of case through dataset().
    const DatasetDef* def = dataset(name);
    // An unknown dataset throws DbError with code -1 before any statement is prepared.
    if (!def)
        throw DbError(-1, QStringLiteral("no dataset named %1").arg(name));
    return openDataset(db, *def, params);
}

}  // namespace qv::db
