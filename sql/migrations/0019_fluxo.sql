-- The cash-flow report.
--
-- It reads a union's dues paid in a period: the union's code and the
-- payment date in one index keep that read within the union, however many
-- dues rows the federation holds.
--
-- Its lines are printed in the order Caixa, Data, ID, ES, Nome; lines
-- equal in all five (the bank parts of one split, two items of one bill
-- for one company) keep the order in which they were worked out, which
-- Ordem records.
--
-- Safe to run again.

USE SOCIOS2;

ALTER TABLE FINANCEIRO
    ADD INDEX IF NOT EXISTS ix_financeiro_str_data (`str`, `data`);

ALTER TABLE Fluxo
    ADD COLUMN IF NOT EXISTS `Ordem` INT NOT NULL DEFAULT 0;
