-- Starting rows of a new federation database. Each block only fills what is
-- missing, so running this against a federation server that already has
-- its own rows changes nothing there.

USE SOCIOS2;

-- Client release the server expects.
INSERT INTO SOCIOS2.Versao (versao)
SELECT 4038 FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.Versao);

-- Maintenance switch off: every union has at least 0 logins.
INSERT INTO SOCIOS2.Logins (vezes)
SELECT 0 FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.Logins);

-- Regional offices and unions, only into empty federation tables.
CREATE TEMPORARY TABLE qv_seed_regionais LIKE COMUM.Regionais;
INSERT INTO qv_seed_regionais (codReg, nome) VALUES
    (1, 'REGIONAL DO PLANALTO'),
    (2, 'REGIONAL DA SERRA'),
    (3, 'REGIONAL ALTO VALE'),
    (4, 'REGIONAL FRONTEIRA OESTE');
INSERT INTO COMUM.Regionais (codReg, nome)
SELECT codReg, nome FROM qv_seed_regionais
 WHERE NOT EXISTS (SELECT 1 FROM COMUM.Regionais);
DROP TEMPORARY TABLE qv_seed_regionais;

-- One union has no name of its own: the login lists it by municipality.
CREATE TEMPORARY TABLE qv_seed_dbasico LIKE COMUM.dbasico;
INSERT INTO qv_seed_dbasico (Cod, Nome, Munnome, CodReg) VALUES
    (2151, 'STR DE SANTA RITA DO OESTE', 'SANTA RITA DO OESTE', 4),
    (2152, 'STR DE NOVA ESPERANÇA DO SUL', 'NOVA ESPERANÇA DO SUL', 4),
    (1203, 'STR DE SÃO JOÃO DAS PALMEIRAS', 'SÃO JOÃO DAS PALMEIRAS', 1),
    (1207, 'STR DE BOA VISTA DO PLANALTO', 'BOA VISTA DO PLANALTO', 1),
    (3310, '', 'CAMPINA VERDE DA SERRA', 2),
    (3318, 'STR DE LAGOA DOURADA', 'LAGOA DOURADA', 2),
    (4102, 'STR DE SERRA ALTA', 'SERRA ALTA', 3),
    (4125, 'STR DE ARROIO DOS PINHAIS', 'ARROIO DOS PINHAIS', 3);
INSERT INTO COMUM.dbasico (Cod, Nome, Munnome, CodReg)
SELECT Cod, Nome, Munnome, CodReg FROM qv_seed_dbasico
 WHERE NOT EXISTS (SELECT 1 FROM COMUM.dbasico);
DROP TEMPORARY TABLE qv_seed_dbasico;

-- The federation's own settings row. Its logo is loaded by the federation;
-- rubricaMensa and codContabil point at the shared accounts below.
INSERT INTO SOCIOS2.Config (codstr, nome, municipio, recibo, reciboS, reciboE,
                            social, meses, rubricaMensa, codContabil)
SELECT '9999', 'LAVRANA - FEDERAÇÃO DOS TRABALHADORES RURAIS', '', 1, 1, 1,
       0.00, 3, 3, 10 FROM DUAL
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.Config WHERE codstr = '9999');

-- Shared charts of accounts (codstr 9999). The ids are fixed because the
-- root must be id 1 and the federation's Config points at two of them, so
-- a chart is only seeded into an empty table.
CREATE TEMPORARY TABLE qv_seed_rubrica LIKE SOCIOS2.RubricaE;
INSERT INTO qv_seed_rubrica (id, codstr, pai, rubrica, descricao, contabil, status) VALUES
    ( 1, '9999',  0, '000',         'CONTAS DE ENTRADA',         '', 0),
    ( 2, '9999',  1, '001',         'RECEITAS SOCIAIS',          '', 0),
    ( 3, '9999',  2, '001.001',     'MENSALIDADES SOCIAIS',      '', 0),
    ( 4, '9999',  2, '001.002',     'CONTRIBUIÇÃO SINDICAL',     '', 0),
    ( 5, '9999',  2, '001.003',     'CONTRIBUIÇÃO ASSISTENCIAL', '', 0),
    ( 6, '9999',  2, '001.004',     'TAXA DE ADESÃO',            '', 0),
    ( 7, '9999',  1, '002',         'CONVÊNIOS',                 '', 0),
    ( 8, '9999',  7, '002.001',     'CONVÊNIO DE SAÚDE',         '', 0),
    ( 9, '9999',  7, '002.002',     'CONVÊNIO ODONTOLÓGICO',     '', 0),
    (10, '9999',  7, '002.003',     'INSUMOS AGRÍCOLAS',         '', 0),
    (11, '9999',  1, '003',         'OUTRAS RECEITAS',           '', 0),
    (12, '9999', 11, '003.001',     'DOAÇÕES',                   '', 0),
    (13, '9999', 11, '003.002',     'RENDIMENTOS FINANCEIROS',   '', 0),
    (14, '9999', 13, '003.002.001', 'RENDIMENTO DE POUPANÇA',    '', 0),
    (15, '9999', 13, '003.002.002', 'APLICAÇÕES FINANCEIRAS',    '', 0),
    (16, '9999', 11, '003.003',     'ALUGUEL DE SALÃO',          '', 0),
    (17, '9999', 11, '003.004',     'RESSARCIMENTOS',            '', 0),
    (18, '9999',  1, '004',         'DEVOLUÇÃO DE ADIANTAMENTOS','', 0);
INSERT INTO SOCIOS2.RubricaE (id, codstr, pai, rubrica, descricao, contabil, status)
SELECT id, codstr, pai, rubrica, descricao, contabil, status FROM qv_seed_rubrica
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.RubricaE);

DELETE FROM qv_seed_rubrica;
INSERT INTO qv_seed_rubrica (id, codstr, pai, rubrica, descricao, contabil, status) VALUES
    ( 1, '9999',  0, '000',         'CONTAS DE SAÍDA',           '', 0),
    ( 2, '9999',  1, '001',         'DESPESAS COM PESSOAL',      '', 0),
    ( 3, '9999',  2, '001.001',     'SALÁRIOS',                  '', 0),
    ( 4, '9999',  2, '001.002',     'ENCARGOS SOCIAIS',          '', 0),
    ( 5, '9999',  4, '001.002.001', 'INSS',                      '', 0),
    ( 6, '9999',  4, '001.002.002', 'FGTS',                      '', 0),
    ( 7, '9999',  2, '001.003',     'VALE-TRANSPORTE',           '', 0),
    ( 8, '9999',  2, '001.004',     'ADIANTAMENTOS',             '', 0),
    ( 9, '9999',  1, '002',         'DESPESAS ADMINISTRATIVAS',  '', 0),
    (10, '9999',  9, '002.001',     'ALUGUEL',                   '', 0),
    (11, '9999',  9, '002.002',     'ENERGIA ELÉTRICA',          '', 0),
    (12, '9999',  9, '002.003',     'ÁGUA E ESGOTO',             '', 0),
    (13, '9999',  9, '002.004',     'TELEFONE E INTERNET',       '', 0),
    (14, '9999',  9, '002.005',     'MATERIAL DE EXPEDIENTE',    '', 0),
    (15, '9999',  9, '002.006',     'MATERIAL DE LIMPEZA',       '', 0),
    (16, '9999',  9, '002.007',     'CORREIOS',                  '', 0),
    (17, '9999',  9, '002.008',     'MANUTENÇÃO E CONSERVAÇÃO',  '', 0),
    (18, '9999',  1, '003',         'DESPESAS FINANCEIRAS',      '', 0),
    (19, '9999', 18, '003.001',     'TARIFAS BANCÁRIAS',         '', 0),
    (20, '9999', 18, '003.002',     'JUROS E MULTAS',            '', 0),
    (21, '9999',  1, '004',         'IMPOSTOS E TAXAS',          '', 0),
    (22, '9999', 21, '004.001',     'IMPOSTOS MUNICIPAIS',       '', 0),
    (23, '9999', 21, '004.002',     'TAXAS E CONTRIBUIÇÕES',     '', 0),
    (24, '9999',  1, '005',         'REPASSES',                  '', 0),
    (25, '9999', 24, '005.001',     'REPASSE À FEDERAÇÃO',       '', 0),
    (26, '9999', 24, '005.002',     'REPASSE À CONFEDERAÇÃO',    '', 0),
    (27, '9999',  1, '006',         'DIÁRIAS E VIAGENS',         '', 0),
    (28, '9999', 27, '006.001',     'COMBUSTÍVEL',               '', 0),
    (29, '9999', 27, '006.002',     'HOSPEDAGEM E ALIMENTAÇÃO',  '', 0);
INSERT INTO SOCIOS2.RubricaS (id, codstr, pai, rubrica, descricao, contabil, status)
SELECT id, codstr, pai, rubrica, descricao, contabil, status FROM qv_seed_rubrica
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.RubricaS);
DROP TEMPORARY TABLE qv_seed_rubrica;

-- Species of the products offered under agreements.
CREATE TEMPORARY TABLE qv_seed_nomes (n INT NOT NULL, nome VARCHAR(50) NOT NULL);
INSERT INTO qv_seed_nomes (n, nome) VALUES
    (1, 'MILHO'), (2, 'SOJA'), (3, 'FEIJÃO'), (4, 'ARROZ'), (5, 'TRIGO'),
    (6, 'CAFÉ'), (7, 'AVEIA'), (8, 'SORGO'), (9, 'MANDIOCA'), (10, 'HORTALIÇAS');
INSERT INTO SOCIOS2.Especies (Nome)
SELECT nome FROM qv_seed_nomes
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.Especies)
 ORDER BY n;

-- Services the unions render to members.
DELETE FROM qv_seed_nomes;
INSERT INTO qv_seed_nomes (n, nome) VALUES
    (1, 'APOSENTADORIA'),
    (2, 'AUXÍLIO DOENÇA'),
    (3, 'SALÁRIO MATERNIDADE'),
    (4, 'PENSÃO POR MORTE'),
    (5, 'DECLARAÇÃO DE ATIVIDADE RURAL'),
    (6, 'ASSESSORIA JURÍDICA'),
    (7, 'HOMOLOGAÇÃO DE RESCISÃO'),
    (8, 'ORIENTAÇÃO PREVIDENCIÁRIA');
INSERT INTO SOCIOS2.TipoServicos (servico, status)
SELECT nome, 0 FROM qv_seed_nomes
 WHERE NOT EXISTS (SELECT 1 FROM SOCIOS2.TipoServicos)
 ORDER BY n;
DROP TEMPORARY TABLE qv_seed_nomes;
