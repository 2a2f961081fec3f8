-- Tables of the three schemas the program works on.
--
-- SOCIOS2 holds every union's data (each per-union row carries the union's
-- four-digit code), COMUM the federation's list of unions and regional
-- offices (read only for the program), Portal the staff and staff cards that
-- the federation's web portal shares.
--
-- Conventions kept throughout:
-- * Names and letter case are the ones the program's statements use, odd
--   ones included (DADOS.cod, Atividades.id_Socio, FINANCEIRO.str, ...).
--   Several list statements join tables and name columns without a table
--   prefix, so a table must not gain a column whose name another joined
--   table already uses: add nothing here that the program does not know.
-- * The program builds partial inserts ("insert into T set a=..., b=...") and
--   runs in strict mode, so every column the program may leave out has a
--   default: flags and counters 0, texts '', optional dates NULL.
--   Union codes and the parent id of child rows have none on purpose: a row
--   without them would be invisible to every query, so it is refused.
-- * Live/deleted flags are NOT NULL: every list filters "status=0",
--   "deletado=0" or "status='A'", and a NULL would hide a row for good.
-- * "If not exists" everywhere: a federation server that already has these
--   tables is upgraded by the later, ALTER-only migrations, never rebuilt.

CREATE DATABASE IF NOT EXISTS SOCIOS2 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE DATABASE IF NOT EXISTS COMUM CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE DATABASE IF NOT EXISTS Portal CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;

-- =====================================================================
-- Federation tables (COMUM)
-- =====================================================================

-- One row per union. Cod, written with four digits, is the union code that
-- every per-union row of SOCIOS2 carries.
CREATE TABLE IF NOT EXISTS COMUM.`dbasico` (
    `Cod`     INT          NOT NULL,
    `Nome`    VARCHAR(150) NULL DEFAULT '',
    `Munnome` VARCHAR(60)  NULL DEFAULT '',
    `CodReg`  INT          NULL DEFAULT 0,
    PRIMARY KEY (`Cod`),
    KEY `ix_dbasico_reg` (`CodReg`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS COMUM.`Regionais` (
    `codReg` INT          NOT NULL,
    `nome`   VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`codReg`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- Administration (SOCIOS2)
-- =====================================================================

-- Users of a union. senha holds AES_ENCRYPT output, which is binary: a text
-- column would mangle it under utf8mb4 and the login comparison would fail.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Usa` (
    `id`        INT           NOT NULL AUTO_INCREMENT,
    `codStr`    CHAR(4)       NOT NULL,
    `master`    TINYINT(1)    NOT NULL DEFAULT 0,
    `p1`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p2`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p3`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p4`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p5`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p6`        TINYINT(1)    NOT NULL DEFAULT 0,
    `p7`        TINYINT(1)    NOT NULL DEFAULT 0,
    `nome`      VARCHAR(50)   NOT NULL DEFAULT '',
    `senha`     VARBINARY(200) NULL DEFAULT NULL,
    `aparencia` INT           NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_usa_str_nome` (`codStr`, `nome`),
    KEY `ix_usa_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Audit log. time defaults to the server's clock only for hand-made rows;
-- the program writes the workstation's time.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Log` (
    `id`     INT          NOT NULL AUTO_INCREMENT,
    `codstr` CHAR(4)      NOT NULL,
    `user`   INT          NULL DEFAULT 0,
    `time`   DATETIME     NULL DEFAULT CURRENT_TIMESTAMP,
    `acao`   VARCHAR(20)  NULL DEFAULT '',
    `modulo` VARCHAR(20)  NULL DEFAULT '',
    `dados`  VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_log_str_time` (`codstr`, `time`),
    KEY `ix_log_str_mod_time` (`codstr`, `modulo`, `time`),
    KEY `ix_log_user` (`user`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Login counters, one row per union.
CREATE TABLE IF NOT EXISTS SOCIOS2.`CONTROLE` (
    `codstr`  CHAR(4)           NOT NULL,
    `entrada` DATETIME          NULL DEFAULT NULL,
    `saida`   DATETIME          NULL DEFAULT NULL,
    `vezes`   INT               NULL DEFAULT 0,
    `versao`  SMALLINT UNSIGNED NULL DEFAULT 0,
    PRIMARY KEY (`codstr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The client release the server expects (one row).
CREATE TABLE IF NOT EXISTS SOCIOS2.`Versao` (
    `versao` INT NOT NULL,
    PRIMARY KEY (`versao`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Maintenance switch: unions with fewer logins than vezes are kept out.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Logins` (
    `id`    INT NOT NULL AUTO_INCREMENT,
    `vezes` INT NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Settings of a union; the row '9999' is the federation's (its logo is
-- printed by unions that choose the federation's logo). The receipt counters
-- are never NULL: the counter functions add to them.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Config` (
    `id`                 INT          NOT NULL AUTO_INCREMENT,
    `codstr`             CHAR(4)      NOT NULL,
    `recibo`             INT          NOT NULL DEFAULT 1,
    `nome`               VARCHAR(150) NULL DEFAULT '',
    `social`             DECIMAL(5,2) NULL DEFAULT 0.00,
    `endereco`           VARCHAR(100) NULL DEFAULT '',
    `cep`                VARCHAR(10)  NULL DEFAULT '',
    `fone`               VARCHAR(15)  NULL DEFAULT '',
    `municipio`          VARCHAR(50)  NULL DEFAULT '',
    `presidente`         VARCHAR(50)  NULL DEFAULT '',
    `meses`              INT          NOT NULL DEFAULT 3,
    `reciboS`            INT          NOT NULL DEFAULT 1,
    `reciboE`            INT          NOT NULL DEFAULT 1,
    `mesmo`              TINYINT(1)   NOT NULL DEFAULT 0,
    `logo`               LONGBLOB     NULL DEFAULT NULL,
    `usaFet`             TINYINT(1)   NOT NULL DEFAULT 0,
    `atualizaSaldoCaixa` TINYINT(1)   NOT NULL DEFAULT 1,
    `PagManual`          TINYINT(1)   NOT NULL DEFAULT 0,
    `codContabil`        INT          NULL DEFAULT 0,
    `rubricaMensa`       INT          NULL DEFAULT 0,
    `rubricaCaixa`       VARCHAR(20)  NULL DEFAULT '',
    `cnpj`               VARCHAR(20)  NULL DEFAULT '',
    `offLine`            INT          NOT NULL DEFAULT 0,
    `impressora`         INT          NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_config_str` (`codstr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Board of directors and fiscal council, one row per union.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Diretoria` (
    `id`         INT          NOT NULL AUTO_INCREMENT,
    `codstr`     CHAR(4)      NOT NULL,
    `Presidente` VARCHAR(100) NULL DEFAULT '',
    `Vice`       VARCHAR(100) NULL DEFAULT '',
    `Tesoureiro` VARCHAR(100) NULL DEFAULT '',
    `Secretario` VARCHAR(100) NULL DEFAULT '',
    `Fiscal1`    VARCHAR(100) NULL DEFAULT '',
    `Fiscal2`    VARCHAR(100) NULL DEFAULT '',
    `Fiscal3`    VARCHAR(100) NULL DEFAULT '',
    `Fiscal4`    VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_diretoria_str` (`codstr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- Members (SOCIOS2)
-- =====================================================================

-- One row per member, active or removed (members are never deleted).
-- inadimplente is 1 for a member in good standing: the name reads backwards.
CREATE TABLE IF NOT EXISTS SOCIOS2.`DADOS` (
    `id`           INT               NOT NULL AUTO_INCREMENT,
    `matricula`    VARCHAR(10)       NULL DEFAULT '',
    `nome`         VARCHAR(45)       NULL DEFAULT '',
    `localidade`   VARCHAR(45)       NULL DEFAULT '',
    `endereco`     VARCHAR(45)       NULL DEFAULT '',
    `cidade`       VARCHAR(30)       NULL DEFAULT '',
    `cep`          VARCHAR(9)        NULL DEFAULT '',
    `cpf`          VARCHAR(14)       NULL DEFAULT '',
    `ci`           VARCHAR(30)       NULL DEFAULT '',
    `sexo`         TINYINT UNSIGNED  NULL DEFAULT 0,
    `nascimento`   DATE              NULL DEFAULT NULL,
    `associacao`   DATE              NULL DEFAULT NULL,
    `email`        VARCHAR(100)      NULL DEFAULT '',
    `apelido`      VARCHAR(20)       NULL DEFAULT '',
    `fone`         VARCHAR(14)       NULL DEFAULT '',
    `cei`          VARCHAR(15)       NULL DEFAULT '',
    `tp`           VARCHAR(15)       NULL DEFAULT '',
    `titulo`       VARCHAR(12)       NULL DEFAULT '',
    `previdencia`  VARCHAR(16)       NULL DEFAULT '',
    `renda`        DECIMAL(8,2)      NULL DEFAULT 0.00,
    `pai`          VARCHAR(45)       NULL DEFAULT '',
    `mae`          VARCHAR(45)       NULL DEFAULT '',
    `dtaEstCivil`  DATE              NULL DEFAULT NULL,
    `civil`        INT UNSIGNED      NULL DEFAULT NULL,
    `atividade`    INT UNSIGNED      NULL DEFAULT 5,
    `perdesc`      DECIMAL(5,2)      NULL DEFAULT 0.00,
    `CT`           VARCHAR(20)       NULL DEFAULT '',
    `status`       CHAR(1)           NOT NULL DEFAULT 'A',
    `obs`          VARCHAR(300)      NULL DEFAULT '',
    `cod`          CHAR(4)           NOT NULL,
    `tipoSocio`    TINYINT UNSIGNED  NOT NULL DEFAULT 0,
    `cadastro`     DATETIME          NULL DEFAULT CURRENT_TIMESTAMP,
    `modificacao`  DATETIME          NULL DEFAULT NULL,
    `inadimplente` INT               NOT NULL DEFAULT 0,
    `pEmail`       INT               NULL DEFAULT 0,
    `senha`        VARCHAR(100)      NULL DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `ix_dados_cod_status_nome` (`cod`, `status`, `nome`),
    KEY `ix_dados_cod_cpf` (`cod`, `cpf`),
    KEY `ix_dados_cod_matricula` (`cod`, `matricula`),
    KEY `ix_dados_cod_tipo` (`cod`, `tipoSocio`),
    -- some statements compare the union code with a bare number, which
    -- cannot use the (cod, ...) keys
    KEY `ix_dados_cpf` (`cpf`),
    KEY `ix_dados_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The spouse, at most one per member. Its columns reach the member form
-- through "select * from DADOS D left join CONJUGE C", so it holds exactly
-- these.
CREATE TABLE IF NOT EXISTS SOCIOS2.`CONJUGE` (
    `id`         INT          NOT NULL AUTO_INCREMENT,
    `idSocio`    INT UNSIGNED NOT NULL,
    `nome`       VARCHAR(45)  NULL DEFAULT '',
    `ci`         VARCHAR(11)  NULL DEFAULT '',
    `cpf`        VARCHAR(14)  NULL DEFAULT '',
    `nascimento` DATE         NULL DEFAULT NULL,
    `atividade`  VARCHAR(20)  NULL DEFAULT '',
    `dependente` TINYINT(1)   NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_conjuge_socio` (`idSocio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Dependents (soft-deleted). ci is one character wider than the dependent
-- form asks for: the spouse's document (11 characters) is copied here when
-- the spouse is also a dependent, and strict mode would refuse it.
CREATE TABLE IF NOT EXISTS SOCIOS2.`DEPENDENTES` (
    `id`         INT              NOT NULL AUTO_INCREMENT,
    `idSocio`    INT UNSIGNED     NOT NULL,
    `nome`       VARCHAR(45)      NULL DEFAULT '',
    `parentesco` VARCHAR(11)      NULL DEFAULT '',
    `ci`         VARCHAR(11)      NULL DEFAULT '',
    `cpf`        VARCHAR(14)      NULL DEFAULT '',
    `sexo`       TINYINT UNSIGNED NULL DEFAULT 0,
    `nascimento` DATE             NULL DEFAULT NULL,
    `status`     INT              NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_dependentes_socio` (`idSocio`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`PROPRIEDADES` (
    `id`        INT          NOT NULL AUTO_INCREMENT,
    `idSocio`   INT UNSIGNED NOT NULL,
    `itr`       VARCHAR(10)  NULL DEFAULT '',
    `incra`     VARCHAR(15)  NULL DEFAULT '',
    `tipo`      VARCHAR(10)  NULL DEFAULT '',
    `ha`        DECIMAL(5,2) NULL DEFAULT 0.00,
    `matricula` VARCHAR(15)  NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_propriedades_socio` (`idSocio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Crops of a property. safra -1 means "no harvest chosen", so a crop saved
-- without one counts in neither harvest's total.
CREATE TABLE IF NOT EXISTS SOCIOS2.`CULTURAS` (
    `id`     INT          NOT NULL AUTO_INCREMENT,
    `idProp` INT UNSIGNED NOT NULL,
    `tipo`   VARCHAR(20)  NULL DEFAULT '',
    `ha`     DECIMAL(5,2) NULL DEFAULT 0.00,
    `safra`  TINYINT      NULL DEFAULT -1,
    PRIMARY KEY (`id`),
    KEY `ix_culturas_prop` (`idProp`, `safra`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`POSSES` (
    `id`         INT               NOT NULL AUTO_INCREMENT,
    `idSocio`    INT UNSIGNED      NOT NULL,
    `tipo`       VARCHAR(25)       NULL DEFAULT '',
    `descricao`  VARCHAR(30)       NULL DEFAULT '',
    `quantidade` SMALLINT UNSIGNED NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_posses_socio` (`idSocio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`CRIACOES` (
    `id`         INT               NOT NULL AUTO_INCREMENT,
    `idSocio`    INT UNSIGNED      NOT NULL,
    `tipo`       VARCHAR(25)       NULL DEFAULT '',
    `quantidade` SMALLINT UNSIGNED NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_criacoes_socio` (`idSocio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- A member's activities, rewritten as a whole on every save. The id is only
-- InnoDB's row key; nothing reads it.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Atividades` (
    `id`        INT NOT NULL AUTO_INCREMENT,
    `id_Socio`  INT NOT NULL,
    `Atividade` INT NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_atividades_socio` (`id_Socio`, `Atividade`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The member's photo (foto=1) and attached documents (foto 2..6).
CREATE TABLE IF NOT EXISTS SOCIOS2.`ANEXOS` (
    `id`        INT          NOT NULL AUTO_INCREMENT,
    `idSocio`   INT UNSIGNED NOT NULL,
    `anexo`     LONGBLOB     NULL DEFAULT NULL,
    `foto`      TINYINT      NOT NULL DEFAULT 0,
    `descricao` VARCHAR(150) NULL DEFAULT '',
    `arquivo`   VARCHAR(100) NULL DEFAULT '',
    `termo`     TINYINT      NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_anexos_socio_foto` (`idSocio`, `foto`),
    KEY `ix_anexos_socio_termo` (`idSocio`, `termo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Photos of people other than members (tipo 0: dependents), one per person.
CREATE TABLE IF NOT EXISTS SOCIOS2.`AnexosG` (
    `id`    INT      NOT NULL AUTO_INCREMENT,
    `idG`   INT      NOT NULL,
    `tipo`  INT      NOT NULL DEFAULT 0,
    `anexo` LONGBLOB NULL DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_anexosg_tipo_idg` (`tipo`, `idG`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`Servicos` (
    `id`        INT          NOT NULL AUTO_INCREMENT,
    `idSocio`   INT          NOT NULL,
    `idServico` INT          NULL DEFAULT 0,
    `data`      DATETIME     NULL DEFAULT NULL,
    `obs`       VARCHAR(200) NULL DEFAULT '',
    `codStr`    CHAR(4)      NOT NULL,
    PRIMARY KEY (`id`),
    KEY `ix_servicos_socio` (`idSocio`, `codStr`),
    KEY `ix_servicos_str` (`codStr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Service catalogue shared by all unions.
CREATE TABLE IF NOT EXISTS SOCIOS2.`TipoServicos` (
    `id`      INT         NOT NULL AUTO_INCREMENT,
    `servico` VARCHAR(50) NULL DEFAULT '',
    `status`  INT         NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_tiposervicos_status` (`status`, `servico`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- Dues (SOCIOS2)
-- =====================================================================

-- One row per paid month; the months of one receipt share agrupador.
-- str is the union of the session that wrote the row.
CREATE TABLE IF NOT EXISTS SOCIOS2.`FINANCEIRO` (
    `id`          INT               NOT NULL AUTO_INCREMENT,
    `idSocio`     INT UNSIGNED      NOT NULL,
    `ano`         SMALLINT UNSIGNED NOT NULL DEFAULT 0,
    `mes`         SMALLINT UNSIGNED NOT NULL DEFAULT 0,
    `valor`       DECIMAL(12,2)     NULL DEFAULT 0.00,
    `data`        DATE              NULL DEFAULT NULL,
    `tipoPag`     INT               NULL DEFAULT 0,
    `conta`       INT               NULL DEFAULT NULL,
    `Total`       DECIMAL(12,2)     NULL DEFAULT 0.00,
    `PagManual`   TINYINT(1)        NOT NULL DEFAULT 0,
    `deletado`    TINYINT(1)        NOT NULL DEFAULT 0,
    `retificador` TINYINT(1)        NOT NULL DEFAULT 0,
    `agrupador`   INT               NOT NULL DEFAULT 0,
    `str`         CHAR(4)           NOT NULL,
    PRIMARY KEY (`id`),
    KEY `ix_financeiro_socio` (`idSocio`, `deletado`, `ano`, `mes`),
    KEY `ix_financeiro_str_agrupador` (`str`, `agrupador`),
    KEY `ix_financeiro_agrupador` (`agrupador`),
    KEY `ix_financeiro_data` (`data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per deleted receipt: tipo 0 dues, 1 exit, 2 entry.
CREATE TABLE IF NOT EXISTS SOCIOS2.`HistoricoDelete` (
    `id`     INT          NOT NULL AUTO_INCREMENT,
    `CodStr` CHAR(4)      NOT NULL,
    `tipo`   INT          NOT NULL DEFAULT 0,
    `recibo` INT          NULL DEFAULT 0,
    `data`   DATETIME     NULL DEFAULT NULL,
    `motivo` VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_historico_str_tipo_recibo` (`CodStr`, `tipo`, `recibo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- Cash book (SOCIOS2)
-- =====================================================================

-- Charts of entry and exit accounts: id 1 is the root, rows of '9999' are
-- shared by every union.
CREATE TABLE IF NOT EXISTS SOCIOS2.`RubricaE` (
    `id`        INT         NOT NULL AUTO_INCREMENT,
    `codstr`    CHAR(4)     NOT NULL,
    `pai`       INT         NOT NULL DEFAULT 0,
    `rubrica`   VARCHAR(12) NULL DEFAULT '',
    `descricao` VARCHAR(30) NULL DEFAULT '',
    `contabil`  VARCHAR(10) NULL DEFAULT '',
    `status`    TINYINT(1)  NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_rubricae_str` (`codstr`, `status`, `rubrica`),
    KEY `ix_rubricae_pai` (`pai`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`RubricaS` (
    `id`        INT         NOT NULL AUTO_INCREMENT,
    `codstr`    CHAR(4)     NOT NULL,
    `pai`       INT         NOT NULL DEFAULT 0,
    `rubrica`   VARCHAR(12) NULL DEFAULT '',
    `descricao` VARCHAR(30) NULL DEFAULT '',
    `contabil`  VARCHAR(10) NULL DEFAULT '',
    `status`    TINYINT(1)  NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_rubricas_str` (`codstr`, `status`, `rubrica`),
    KEY `ix_rubricas_pai` (`pai`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Receipt headers of every kind (S, E, C, Z, F). The kind letters have no
-- default: a receipt is always written with them.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Recibos` (
    `id`          INT           NOT NULL AUTO_INCREMENT,
    `codStr`      CHAR(4)       NOT NULL,
    `nRecibo`     INT UNSIGNED  NULL DEFAULT 0,
    `tipo`        CHAR(1)       NULL DEFAULT NULL,
    `nome`        CHAR(1)       NULL DEFAULT NULL,
    `idNome`      INT UNSIGNED  NULL DEFAULT 0,
    `pagamento`   CHAR(1)       NULL DEFAULT NULL,
    `idPagamento` INT UNSIGNED  NULL DEFAULT 0,
    `data`        DATETIME      NULL DEFAULT NULL,
    `valor`       DECIMAL(10,2) NULL DEFAULT 0.00,
    `status`      INT           NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_recibos_str_tipo_status` (`codStr`, `tipo`, `status`),
    KEY `ix_recibos_str_nrecibo` (`codStr`, `nRecibo`),
    KEY `ix_recibos_str_data` (`codStr`, `data`),
    KEY `ix_recibos_pagamento` (`pagamento`, `idPagamento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Receipt items.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Produtos` (
    `id`          INT          NOT NULL AUTO_INCREMENT,
    `idRec`       INT UNSIGNED NOT NULL,
    `quantidade`  INT UNSIGNED NULL DEFAULT 1,
    `valor`       DECIMAL(9,2) NULL DEFAULT 0.00,
    `idRubrica`   INT UNSIGNED NULL DEFAULT 0,
    `obsContabil` VARCHAR(22)  NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_produtos_rec` (`idRec`),
    KEY `ix_produtos_rubrica` (`idRubrica`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Extra data of one receipt item.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Adicional` (
    `id`        INT         NOT NULL AUTO_INCREMENT,
    `codstr`    CHAR(4)     NOT NULL,
    `idProduto` INT         NOT NULL,
    `dRecibo`   VARCHAR(50) NULL DEFAULT '',
    `dContabil` VARCHAR(50) NULL DEFAULT '',
    `Tipo`      CHAR(1)     NULL DEFAULT '',
    `idEmpresa` INT         NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_adicional_produto` (`idProduto`),
    KEY `ix_adicional_str` (`codstr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Bills to pay. A bill being written exists with only codStr and status;
-- pagamento stays NULL until it is saved, which keeps it out of the lists
-- ("pagamento<>'A'" is not true for NULL).
CREATE TABLE IF NOT EXISTS SOCIOS2.`Notas` (
    `id`          INT           NOT NULL AUTO_INCREMENT,
    `codStr`      CHAR(4)       NOT NULL,
    `tipoNota`    INT UNSIGNED  NULL DEFAULT 0,
    `idEmpresa`   INT UNSIGNED  NULL DEFAULT 0,
    `pagamento`   CHAR(1)       NULL DEFAULT NULL,
    `idPagamento` INT UNSIGNED  NULL DEFAULT 0,
    `data`        DATETIME      NULL DEFAULT NULL,
    `valor`       DECIMAL(10,2) NULL DEFAULT 0.00,
    `nDoc`        VARCHAR(20)   NULL DEFAULT '',
    `Obs`         VARCHAR(150)  NULL DEFAULT '',
    `status`      INT           NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_notas_str_status` (`codStr`, `status`, `pagamento`),
    KEY `ix_notas_str_data` (`codStr`, `data`),
    KEY `ix_notas_pagamento` (`pagamento`, `idPagamento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Bill items.
CREATE TABLE IF NOT EXISTS SOCIOS2.`ProdutosN` (
    `id`         INT          NOT NULL AUTO_INCREMENT,
    `idNota`     INT UNSIGNED NOT NULL,
    `quantidade` INT UNSIGNED NULL DEFAULT 1,
    `valor`      DECIMAL(9,2) NULL DEFAULT 0.00,
    `idRubrica`  INT UNSIGNED NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_produtosn_nota` (`idNota`),
    KEY `ix_produtosn_rubrica` (`idRubrica`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The union's bank accounts.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Contas` (
    `id`      INT         NOT NULL AUTO_INCREMENT,
    `codStr`  CHAR(4)     NOT NULL,
    `conta`   VARCHAR(12) NULL DEFAULT '',
    `ag`      VARCHAR(6)  NULL DEFAULT '',
    `banco`   VARCHAR(20) NULL DEFAULT '',
    `rubrica` INT         NULL DEFAULT 0,
    `status`  INT         NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_contas_str` (`codStr`, `status`, `conta`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`Cheques` (
    `id`      INT     NOT NULL AUTO_INCREMENT,
    `codStr`  CHAR(4) NOT NULL,
    `idConta` INT     NULL DEFAULT 0,
    `numero`  BIGINT  NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_cheques_conta_numero` (`idConta`, `numero`),
    KEY `ix_cheques_str` (`codStr`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Deposit that settled accumulated receipts or bills.
CREATE TABLE IF NOT EXISTS SOCIOS2.`TransAcu` (
    `id`      INT NOT NULL AUTO_INCREMENT,
    `idConta` INT NULL DEFAULT 0,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Split payment; a part not used keeps its zero defaults.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Divide` (
    `id`          INT           NOT NULL AUTO_INCREMENT,
    `dinheiro`    DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    `idCheque`    INT           NOT NULL DEFAULT 0,
    `valorCheque` DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    `valorConta`  DECIMAL(12,2) NOT NULL DEFAULT 0.00,
    `idConta`     INT           NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Money moved between the till and the bank (tipo 0, 1, 2) or between two
-- accounts (5); the side a movement does not name stays 0.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Movimentacao` (
    `id`     INT          NOT NULL AUTO_INCREMENT,
    `codstr` CHAR(4)      NOT NULL,
    `tipo`   INT          NOT NULL DEFAULT 0,
    `contaO` INT          NULL DEFAULT 0,
    `contaD` INT          NULL DEFAULT 0,
    `data`   DATE         NULL DEFAULT NULL,
    `valor`  DECIMAL(9,2) NULL DEFAULT 0.00,
    `cheque` INT          NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_movimentacao_str` (`codstr`, `tipo`, `data`),
    KEY `ix_movimentacao_str_data` (`codstr`, `data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Till balance at the end of each day, one row per union and day. Two
-- workstations filling the missing days at once must not double a day: the
-- second insert of the same day is refused, so the start-up fill inserts
-- with IGNORE.
CREATE TABLE IF NOT EXISTS SOCIOS2.`vCaixa` (
    `id`     INT           NOT NULL AUTO_INCREMENT,
    `codstr` CHAR(4)       NOT NULL,
    `data`   DATE          NOT NULL,
    `caixa`  DECIMAL(10,2) NOT NULL DEFAULT 0.00,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_vcaixa_str_data` (`codstr`, `data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Work table of the cash-flow report, rebuilt per union on every run. It has
-- no key of its own: "ID" is the report's line-group number and a column
-- named id would clash with it. Rubrica and ChequeDoc are wider than the
-- report prints: offers' descriptions and "Nº Nota/Doc: " + document
-- number land here and strict mode refuses rather than cuts.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Fluxo` (
    `codStr`    CHAR(4)       NOT NULL,
    `Caixa`     VARCHAR(15)   NULL DEFAULT '',
    `ES`        INT           NULL DEFAULT 0,
    `Data`      DATE          NULL DEFAULT NULL,
    `ID`        INT           NULL DEFAULT 0,
    `Rubrica`   VARCHAR(150)  NULL DEFAULT '',
    `ChequeDoc` VARCHAR(60)   NULL DEFAULT '',
    `Nome`      VARCHAR(100)  NULL DEFAULT '',
    `Valor`     DECIMAL(10,2) NULL DEFAULT 0.00,
    KEY `ix_fluxo_str` (`codStr`, `Caixa`, `Data`, `ID`, `ES`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Work table of the accounting export, rebuilt per union and period.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Fluxo1` (
    `codStr`     CHAR(4)       NOT NULL,
    `ID`         INT           NULL DEFAULT 0,
    `data`       DATE          NULL DEFAULT NULL,
    `valor`      DECIMAL(12,2) NULL DEFAULT 0.00,
    `historico1` VARCHAR(255)  NULL DEFAULT '',
    `historico2` VARCHAR(255)  NULL DEFAULT '',
    `conta1`     BIGINT        NULL DEFAULT 0,
    `conta2`     BIGINT        NULL DEFAULT 0,
    KEY `ix_fluxo1_str` (`codStr`, `data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- People, payroll, orders, cards, raffle (SOCIOS2)
-- =====================================================================

CREATE TABLE IF NOT EXISTS SOCIOS2.`Pessoas` (
    `id`         INT         NOT NULL AUTO_INCREMENT,
    `codStr`     CHAR(4)     NOT NULL,
    `nome`       VARCHAR(50) NULL DEFAULT '',
    `abrev`      VARCHAR(20) NULL DEFAULT '',
    `cpf`        VARCHAR(14) NULL DEFAULT '',
    `nascimento` DATE        NULL DEFAULT NULL,
    `fone`       VARCHAR(14) NULL DEFAULT '',
    `sindicato`  TINYINT(1)  NOT NULL DEFAULT 0,
    `status`     TINYINT(1)  NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_pessoas_str` (`codStr`, `status`, `nome`),
    KEY `ix_pessoas_str_cpf` (`codStr`, `cpf`),
    KEY `ix_pessoas_cpf` (`cpf`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`Empresas` (
    `id`     INT         NOT NULL AUTO_INCREMENT,
    `codStr` CHAR(4)     NOT NULL,
    `nome`   VARCHAR(50) NULL DEFAULT '',
    `abrev`  VARCHAR(20) NULL DEFAULT '',
    `cnpj`   VARCHAR(20) NULL DEFAULT '',
    `fone`   VARCHAR(14) NULL DEFAULT '',
    `status` INT         NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_empresas_str` (`codStr`, `status`, `nome`),
    KEY `ix_empresas_cnpj` (`cnpj`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Payroll: at most one row per person of a union. Salaries not given stay
-- NULL ("empty"), not 0.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Folha` (
    `id`       INT          NOT NULL AUTO_INCREMENT,
    `codStr`   CHAR(4)      NOT NULL,
    `pessoa`   INT          NOT NULL,
    `nome`     VARCHAR(50)  NULL DEFAULT '',
    `salario1` DECIMAL(8,2) NULL DEFAULT NULL,
    `salario2` DECIMAL(8,2) NULL DEFAULT NULL,
    `sel`      TINYINT(1)   NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_folha_str_pessoa` (`codStr`, `pessoa`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Salaries paid; nome holds the person's id.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Salarios` (
    `id`          INT          NOT NULL AUTO_INCREMENT,
    `codStr`      CHAR(4)      NOT NULL,
    `nome`        INT          NOT NULL,
    `salario`     DECIMAL(9,2) NULL DEFAULT 0.00,
    `tipoSal`     INT          NULL DEFAULT 0,
    `mes`         INT          NULL DEFAULT 0,
    `ano`         INT          NULL DEFAULT 0,
    `data`        DATE         NULL DEFAULT NULL,
    `pagamento`   CHAR(1)      NULL DEFAULT NULL,
    `idPagamento` INT          NULL DEFAULT 0,
    `rubrica`     INT          NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_salarios_str_data` (`codStr`, `data`),
    KEY `ix_salarios_nome` (`nome`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Species of the products offered (one list for every union). It has only
-- these two columns: the offers list joins it without table prefixes.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Especies` (
    `Id`   INT         NOT NULL AUTO_INCREMENT,
    `Nome` VARCHAR(50) NULL DEFAULT '',
    PRIMARY KEY (`Id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Product offers. An offer without due date carries 2100-12-30.
CREATE TABLE IF NOT EXISTS SOCIOS2.`PedidosS` (
    `id`         INT          NOT NULL AUTO_INCREMENT,
    `CodStr`     CHAR(4)      NOT NULL,
    `Descricao`  VARCHAR(150) NULL DEFAULT '',
    `Valor`      DECIMAL(9,2) NULL DEFAULT 0.00,
    `Qtde`       DECIMAL(7,2) NULL DEFAULT 0.00,
    `Especie`    INT          NULL DEFAULT 0,
    `Medida`     INT          NULL DEFAULT 0,
    `Vencimento` DATE         NULL DEFAULT '2100-12-30',
    `Safra`      INT          NULL DEFAULT 0,
    `rContabil`  VARCHAR(10)  NULL DEFAULT '',
    `Status`     INT          NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_pedidoss_str` (`CodStr`, `Status`, `Vencimento`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Members' orders: Status 0 open, 1 closed, 5 cancelled.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Pedidos` (
    `id`         INT          NOT NULL AUTO_INCREMENT,
    `codStr`     CHAR(4)      NOT NULL,
    `idPedidoS`  INT          NOT NULL,
    `idSocio`    INT          NOT NULL,
    `Valor`      DECIMAL(9,2) NULL DEFAULT 0.00,
    `Qtde`       DECIMAL(7,2) NULL DEFAULT 0.00,
    `Data`       DATE         NULL DEFAULT NULL,
    `vencimento` DATE         NULL DEFAULT NULL,
    `Status`     INT          NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    KEY `ix_pedidos_str_status` (`codStr`, `Status`),
    KEY `ix_pedidos_oferta` (`idPedidoS`, `Status`),
    KEY `ix_pedidos_socio` (`idSocio`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Payments of an order; idRecibo 0 marks a settlement by agreement.
CREATE TABLE IF NOT EXISTS SOCIOS2.`PagPedidos` (
    `id`        INT           NOT NULL AUTO_INCREMENT,
    `idPedidos` INT           NOT NULL,
    `valor`     DECIMAL(12,2) NULL DEFAULT 0.00,
    `data`      DATE          NULL DEFAULT NULL,
    `idRecibo`  INT           NULL DEFAULT 0,
    `acordo`    VARCHAR(200)  NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_pagpedidos_pedido` (`idPedidos`, `idRecibo`),
    KEY `ix_pagpedidos_recibo` (`idRecibo`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Card requests: one row per holder, reused by every new request. The
-- program writes the union code of the card tables as a bare number, so it
-- is stored as one: a text column would keep '123' for union 0123 and would
-- not use its index when compared with a number.
CREATE TABLE IF NOT EXISTS SOCIOS2.`Cartoes` (
    `id`      INT      NOT NULL AUTO_INCREMENT,
    `codStr`  INT      NOT NULL,
    `idSocio` INT      NOT NULL,
    `data`    DATETIME NULL DEFAULT NULL,
    `status`  INT      NOT NULL DEFAULT 0,
    `tipo`    INT      NOT NULL DEFAULT 1,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_cartoes_socio` (`idSocio`),
    KEY `ix_cartoes_str_status` (`codStr`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS SOCIOS2.`CartoesDep` (
    `id`     INT      NOT NULL AUTO_INCREMENT,
    `codStr` INT      NOT NULL,
    `idDep`  INT      NOT NULL,
    `data`   DATETIME NULL DEFAULT NULL,
    `status` INT      NOT NULL DEFAULT 0,
    `tipo`   INT      NOT NULL DEFAULT 1,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_cartoesdep_dep` (`idDep`),
    KEY `ix_cartoesdep_str_status` (`codStr`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Raffle cards: the id is the card number, one sequence for all unions.
-- A holder has at most one card of each kind; cancelling and issuing again
-- reuse the row and its number.
CREATE TABLE IF NOT EXISTS SOCIOS2.`INCSORTEIO` (
    `id`      INT NOT NULL AUTO_INCREMENT,
    `idSocio` INT NOT NULL,
    `tipo`    INT NOT NULL DEFAULT 0,
    `status`  INT NOT NULL DEFAULT 0,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_incsorteio_socio_tipo` (`idSocio`, `tipo`),
    KEY `ix_incsorteio_tipo_status` (`tipo`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- =====================================================================
-- Portal (shared with the federation's web portal and card service)
-- =====================================================================

-- The union's collaborators. inadimplente and senha belong to the portal.
CREATE TABLE IF NOT EXISTS Portal.`Funcionarios` (
    `id`           INT          NOT NULL AUTO_INCREMENT,
    `CodStr`       CHAR(4)      NOT NULL,
    `Nome`         VARCHAR(100) NULL DEFAULT '',
    `Endereco`     VARCHAR(150) NULL DEFAULT '',
    `Nascimento`   DATE         NULL DEFAULT NULL,
    `RG`           VARCHAR(20)  NULL DEFAULT '',
    `CPF`          VARCHAR(20)  NULL DEFAULT '',
    `Civil`        VARCHAR(20)  NULL DEFAULT '',
    `Email`        VARCHAR(100) NULL DEFAULT '',
    `Telefone`     VARCHAR(20)  NULL DEFAULT '',
    `Escolaridade` VARCHAR(20)  NULL DEFAULT '',
    `Profissional` VARCHAR(50)  NULL DEFAULT '',
    `Admissao`     DATE         NULL DEFAULT NULL,
    `Funcao`       VARCHAR(80)  NULL DEFAULT '',
    `Sexo`         INT          NULL DEFAULT 0,
    `Municipio`    VARCHAR(80)  NULL DEFAULT '',
    `Status`       INT          NOT NULL DEFAULT 0,
    `Foto`         LONGBLOB     NULL DEFAULT NULL,
    `assessor`     INT          NULL DEFAULT 0,
    `inadimplente` INT          NULL DEFAULT 0,
    `senha`        VARCHAR(100) NULL DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `ix_funcionarios_str` (`CodStr`, `Status`, `Nome`),
    KEY `ix_funcionarios_cpf` (`CPF`, `Status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Collaborators' card requests, one row per collaborator.
CREATE TABLE IF NOT EXISTS Portal.`Cartoes` (
    `id`     INT      NOT NULL AUTO_INCREMENT,
    `codStr` INT      NOT NULL,
    `idFunc` INT      NOT NULL,
    `data`   DATETIME NULL DEFAULT NULL,
    `status` INT      NOT NULL DEFAULT 0,
    `tipo`   INT      NOT NULL DEFAULT 1,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_portal_cartoes_func` (`idFunc`),
    KEY `ix_portal_cartoes_str_status` (`codStr`, `status`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Collaborators' attached documents.
CREATE TABLE IF NOT EXISTS Portal.`ANEXOS` (
    `id`        INT          NOT NULL AUTO_INCREMENT,
    `idFunc`    INT UNSIGNED NOT NULL,
    `anexo`     LONGBLOB     NULL DEFAULT NULL,
    `tipo`      SMALLINT     NULL DEFAULT 0,
    `descricao` VARCHAR(150) NULL DEFAULT '',
    `arquivo`   VARCHAR(100) NULL DEFAULT '',
    PRIMARY KEY (`id`),
    KEY `ix_portal_anexos_func` (`idFunc`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
